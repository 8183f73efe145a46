#include "core/finestre/Larghezze.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionViewItem>
#include <QTableView>

namespace {

// QLineEdit keeps this much room between its frame and the text, on either
// side, beyond the text margins.
constexpr int kMargineTestoCampo = 2;

const ColonnaAdattata *opzioniDi(const QList<ColonnaAdattata> &colonne, int colonna)
{
    for (const ColonnaAdattata &c : colonne)
        if (c.colonna == colonna)
            return &c;
    return nullptr;
}

int ultimaVisibile(const QTableView *vista)
{
    const QHeaderView *intestazione = vista->horizontalHeader();
    for (int visuale = intestazione->count() - 1; visuale >= 0; --visuale) {
        const int colonna = intestazione->logicalIndex(visuale);
        if (!intestazione->isSectionHidden(colonna))
            return colonna;
    }
    return -1;
}

} // namespace

int LarghezzaCella(const QTableView *vista, const QString &testo)
{
    QStyleOptionViewItem opzione;
    opzione.initFrom(vista);
    opzione.font = vista->font();
    opzione.fontMetrics = vista->fontMetrics();
    opzione.features = QStyleOptionViewItem::HasDisplay;
    opzione.text = testo;
    opzione.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    opzione.textElideMode = vista->textElideMode();
    // Measured on one line, as the row shows it at its full width.
    opzione.rect = QRect();
    const QSize dimensione = vista->style()->sizeFromContents(QStyle::CT_ItemViewItem, &opzione, QSize(), vista);
    return dimensione.width() + (vista->showGrid() ? 1 : 0);
}

int LarghezzaCampo(const QLineEdit *campo, const QString &testo)
{
    const QMargins margini = campo->textMargins();
    const QMargins contenuto = campo->contentsMargins();
    // The text, the editor's own margins and the cursor after the last letter.
    const int interno = campo->fontMetrics().horizontalAdvance(testo) + 2 * kMargineTestoCampo + 1 + margini.left()
                        + margini.right() + contenuto.left() + contenuto.right();
    QStyleOptionFrame opzione;
    opzione.initFrom(campo);
    opzione.rect = QRect();
    opzione.lineWidth = campo->hasFrame() ? campo->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opzione, campo) : 0;
    opzione.midLineWidth = 0;
    opzione.state |= QStyle::State_Sunken;
    return campo->style()->sizeFromContents(QStyle::CT_LineEdit, &opzione, QSize(interno, campo->fontMetrics().height()), campo)
        .width();
}

void AdattaColonne(QTableView *vista, const QList<ColonnaAdattata> &colonne)
{
    const QAbstractItemModel *modello = vista->model();
    if (!modello)
        return;
    vista->ensurePolished();
    QHeaderView *intestazione = vista->horizontalHeader();
    intestazione->ensurePolished();

    bool elasticaIndicata = false;
    for (const ColonnaAdattata &c : colonne)
        elasticaIndicata = elasticaIndicata || (c.elastica && !vista->isColumnHidden(c.colonna));
    const int ultima = ultimaVisibile(vista);
    const int carattereMedio = vista->fontMetrics().averageCharWidth();
    const int margineCella = LarghezzaCella(vista, QString());

    // The stretching is ours: the header's own stretch of the last section
    // would also take a column that must only fit its contents.
    intestazione->setStretchLastSection(false);
    int totale = 0;
    for (int colonna = 0; colonna < modello->columnCount(); ++colonna) {
        if (vista->isColumnHidden(colonna))
            continue;
        const ColonnaAdattata *opzioni = opzioniDi(colonne, colonna);
        ColonnaAdattata predefinite;
        predefinite.colonna = colonna;
        const ColonnaAdattata &o = opzioni ? *opzioni : predefinite;
        const bool elastica = elasticaIndicata ? o.elastica : colonna == ultima;

        // The table's own measure of its rows (the header's contents
        // precision bounds how many), reached through the public base.
        const QAbstractItemView *righe = vista;
        int contenuto = !o.testoPiuLargo               ? righe->sizeHintForColumn(colonna)
                        : o.testoPiuLargo->isEmpty() ? 0
                                                     : LarghezzaCella(vista, *o.testoPiuLargo);
        if (o.caratteriMassimi > 0)
            contenuto = qMin(contenuto, margineCella + o.caratteriMassimi * carattereMedio);
        const int larghezza = qMax(qMax(contenuto, intestazione->sectionSizeHint(colonna)), o.larghezzaMinima);

        intestazione->setSectionResizeMode(colonna, elastica ? QHeaderView::Stretch : QHeaderView::Interactive);
        if (!elastica)
            intestazione->resizeSection(colonna, larghezza);
        totale += larghezza;
    }

    // Room for every column, the frame, and a vertical scroll bar, which
    // more rows may bring at any time.
    int richiesta = totale + 2 * vista->frameWidth();
    if (vista->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        richiesta += vista->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, vista->verticalScrollBar());
    if (const QScreen *schermo = vista->screen())
        richiesta = qMin(richiesta, schermo->availableGeometry().width() * 5 / 6);
    vista->setMinimumWidth(richiesta);
}
