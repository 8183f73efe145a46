/*
 * Lists a company's employees as a table and as cards, and prints whichever of the two is in
 * front. Both views stand on one sorting proxy over m_dati, so a sort made in the table also
 * reorders the cards and the printout. The first show event calls Apri, which reads the data,
 * fills the model and sets the order and the title. The cards are painted by a delegate that
 * gathers a whole row from the index of a single column.
 */
#include "practice/protocollo/FrmSituazioneDipendenti.h"
#include "core/archivi/DatiStile.h"
#include "core/routine/Common.h"
#include "core/stampa/ReportDatiStile.h"
#include "core/stampa/ReportWriter.h"
#include "platform/Messaggi.h"
#include "practice/protocollo/Protocollo.h"
#include "core/finestre/ElencoVuoto.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The delegate picks a label by column number, so the order here must follow the model's columns,
// with one label for each. The texts are UTF-8 and are converted as such when drawn.
const char *const kEtichetteScheda[] = {"Nominativo", "Reparto", "Mansione", "Ultima Visita",
                                        "Periodicità", "Giudizio", "Prossima Visita"};

// One employee as a card: the labels on the left, the values beside them.
class DelegatoScheda : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kLarghezza = 330;
    static constexpr int kMargine = 8;

    // One line for each column and one more for the verdict, which takes two. With seven columns
    // and a line spacing of 16 the height is 2 * 8 + 8 * 16 = 144. The index plays no part, so all
    // cards are equal, as the list's uniform sizes require.
    QSize sizeHint(const QStyleOptionViewItem &opzioni, const QModelIndex &) const override
    {
        const int riga = opzioni.fontMetrics.lineSpacing();
        return QSize(kLarghezza, 2 * kMargine + (TfrmSituazioneDipendenti::kNumeroColonne + 1) * riga);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &opzioni, const QModelIndex &indice) const override
    {
        // The view uses the same painter for the other cards, so the pen, brush and font set here
        // are put back at the end.
        p->save();
        const QRect scheda = opzioni.rect.adjusted(3, 3, -3, -3);
        const bool selezionata = opzioni.state & QStyle::State_Selected;
        p->setPen(opzioni.palette.color(QPalette::Mid));
        p->setBrush(selezionata ? opzioni.palette.color(QPalette::AlternateBase) : opzioni.palette.color(QPalette::Base));
        p->drawRect(scheda);
        const QFontMetrics fm = opzioni.fontMetrics;
        const int riga = fm.lineSpacing();
        QFont grassetto = opzioni.font;
        grassetto.setBold(true);
        // The labels are bold: the widest of them, as drawn, sets the values apart.
        const int colonnaValori =
            scheda.left() + kMargine + QFontMetrics(grassetto).horizontalAdvance(QStringLiteral("Prossima Visita")) + 10;
        int y = scheda.top() + kMargine;
        for (int c = 0; c < TfrmSituazioneDipendenti::kNumeroColonne; ++c) {
            // The list hands over only the index of its model column; the other values are reached
            // as siblings on the same row.
            const QString valore = indice.sibling(indice.row(), c).data().toString();
            // The verdict may run on two lines; the others take one.
            const int righe = c == TfrmSituazioneDipendenti::colGiudizio ? 2 : 1;
            p->setFont(grassetto);
            p->setPen(opzioni.palette.color(QPalette::Text));
            p->drawText(QRect(scheda.left() + kMargine, y, colonnaValori - scheda.left(), riga), Qt::AlignLeft | Qt::AlignTop,
                        QString::fromUtf8(kEtichetteScheda[c]));
            p->setFont(opzioni.font);
            // Values wrap between the label column and the right margin. What does not fit in the
            // one or two lines allowed is cut, so it cannot run into the next value.
            p->drawText(QRect(colonnaValori, y, scheda.right() - kMargine - colonnaValori, righe * riga),
                        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, valore);
            y += righe * riga;
        }
        p->restore();
    }
};

} // namespace

TfrmSituazioneDipendenti::TfrmSituazioneDipendenti(const QSqlDatabase &db, int idAzienda, QWidget *parent)
    : QDialog(parent)
    , IDAzienda(idAzienda)
    , m_db(db)
{
    setObjectName(QStringLiteral("frmSituazioneDipendenti"));
    setWindowTitle(SituazioneDipendenti::Titolo(QString()));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    m_dati = new ModelloDipendenti(this);
    // The sort is done here and not in m_dati, whose rows keep the order they were loaded in.
    m_ordinati = new QSortFilterProxyModel(this);
    m_ordinati->setSourceModel(m_dati);
    // Rows are compared by the values the model gives for this role, not by the text shown in the
    // cells.
    m_ordinati->setSortRole(ModelloDipendenti::kRuoloOrdine);

    ViewTabella = new QTableView(this);
    MostraTestoElencoVuoto(ViewTabella);
    ViewTabella->setObjectName(QStringLiteral("ViewTabella"));
    ViewTabella->setModel(m_ordinati);
    ViewTabella->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ViewTabella->setSelectionBehavior(QAbstractItemView::SelectRows);
    ViewTabella->setSelectionMode(QAbstractItemView::SingleSelection);
    ViewTabella->setWordWrap(true);
    ViewTabella->verticalHeader()->hide();
    // A row as tall as two lines, so that a verdict with prescriptions
    // shows its start on two; the whole of it is in its tooltip. Sizing
    // each row to its contents would cost more than the list itself.
    ViewTabella->verticalHeader()->setDefaultSectionSize(2 * fontMetrics().lineSpacing() + 6);
    // The verdict takes the width that the other columns, set below, leave free.
    ViewTabella->horizontalHeader()->setSectionResizeMode(colGiudizio, QHeaderView::Stretch);
    ViewTabella->setColumnWidth(colNome, 180);
    ViewTabella->setColumnWidth(colReparto, 130);
    ViewTabella->setColumnWidth(colMansione, 140);
    ViewTabella->setColumnWidth(colUltimaVisita, 90);
    ViewTabella->setColumnWidth(colPeriodicita, 110);
    ViewTabella->setColumnWidth(colProssimaVisita, 90);

    ViewSchede = new QListView(this);
    MostraTestoElencoVuoto(ViewSchede);
    ViewSchede->setObjectName(QStringLiteral("ViewSchede"));
    ViewSchede->setModel(m_ordinati);
    // A list view shows one column only. This one serves as the handle from which the delegate
    // reaches the rest of the row.
    ViewSchede->setModelColumn(colNome);
    ViewSchede->setViewMode(QListView::IconMode);
    ViewSchede->setFlow(QListView::LeftToRight);
    ViewSchede->setWrapping(true);
    // The cards are laid out again when the window changes width, so their number per line follows
    // it.
    ViewSchede->setResizeMode(QListView::Adjust);
    ViewSchede->setMovement(QListView::Static);
    ViewSchede->setUniformItemSizes(true);
    ViewSchede->setSpacing(4);
    ViewSchede->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ViewSchede->setItemDelegate(new DelegatoScheda(ViewSchede));

    Livelli = new QTabWidget(this);
    Livelli->setObjectName(QStringLiteral("Livelli"));
    // Disegna compares the current tab's index with pagSchede, so the order in which the tabs are
    // added has to agree with that constant.
    Livelli->addTab(ViewTabella, QStringLiteral("Report Tabellare"));
    Livelli->addTab(ViewSchede, QStringLiteral("Report a schede"));

    sbStampa = new QPushButton(QStringLiteral("Stampa"), this);
    sbStampa->setObjectName(QStringLiteral("sbStampa"));
    btChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    btChiudi->setObjectName(QStringLiteral("btChiudi"));
    // Keeps Enter from pressing one of the buttons, which a dialog would otherwise make
    // auto-default.
    for (QPushButton *b : {sbStampa, btChiudi})
        b->setAutoDefault(false);
    connect(sbStampa, &QPushButton::clicked, this, &TfrmSituazioneDipendenti::sbStampaClick);
    connect(btChiudi, &QPushButton::clicked, this, &QDialog::accept);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(sbStampa);
    pulsanti->addStretch();
    pulsanti->addWidget(btChiudi);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Livelli, 1);
    layout->addLayout(pulsanti);
    resize(1000, 600);
}

void TfrmSituazioneDipendenti::Apri()
{
    QString errore;
    AziendaProtocollo azienda;
    bool riuscita = true;
    {
        CursoreAttesa attesa;
        SituazioneDipendenti situazione;
        // If the company cannot be read the employees are not tried, so errore keeps the message
        // of the first step that failed.
        riuscita = CaricaAziendaProtocollo(m_db, IDAzienda, &azienda, &errore)
                   && situazione.Carica(m_db, IDAzienda, &errore);
        // The model is filled even after a failure, so both views show what was loaded, and the
        // message comes last.
        m_dati->imposta(situazione.dipendenti());
        // Already in this order: the indicator shows it and a click on a
        // heading sorts by another column.
        ViewTabella->sortByColumn(colProssimaVisita, Qt::DescendingOrder);
        // Switching sorting on sorts at once by the column the header indicates. That is why the
        // column and direction are set first.
        ViewTabella->setSortingEnabled(true);
    }
    setWindowTitle(SituazioneDipendenti::Titolo(azienda.ragioneSociale));
    if (!riuscita)
        MessaggioDlg(QStringLiteral("Impossibile leggere i dipendenti dell'azienda:\n%1").arg(errore), mtError, mbOK, 0);
}

// Returns the proxy, so row numbers are those on screen; an index from it has to be mapped before
// it is used on m_dati.
QAbstractItemModel *TfrmSituazioneDipendenti::modello() const
{
    return m_ordinati;
}

// Walks the rows in the order shown and maps each back to its place in the full list: if the first
// row on screen comes from source row 4, element 4 is copied first. The printout so follows the
// user's sort.
QList<DipendenteSituazione> TfrmSituazioneDipendenti::dipendentiMostrati() const
{
    QList<DipendenteSituazione> elenco;
    const QList<DipendenteSituazione> &tutti = m_dati->dipendenti();
    elenco.reserve(m_ordinati->rowCount());
    for (int r = 0; r < m_ordinati->rowCount(); ++r)
        elenco.append(tutti[m_ordinati->mapToSource(m_ordinati->index(r, 0)).row()]);
    return elenco;
}

// The open tab decides the layout, while both layouts receive the same employees in the same
// order.
void TfrmSituazioneDipendenti::Disegna(TReportWriter &writer) const
{
    if (Livelli->currentIndex() == pagSchede)
        DisegnaSchedeDipendenti(windowTitle(), dipendentiMostrati(), writer);
    else
        DisegnaTabellaDipendenti(windowTitle(), dipendentiMostrati(), writer);
}

void TfrmSituazioneDipendenti::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (evento->spontaneous() || m_mostrata)
        return;
    // Marked before Apri, which may open a message box and let other events run; a further show
    // event then does not load again.
    m_mostrata = true;
    Apri();
    CentraFinestra(this);
}

// The report is complete before the preview opens, and attesa lasts only while it is being drawn.
void TfrmSituazioneDipendenti::sbStampaClick()
{
    TReportWriter writer;
    {
        CursoreAttesa attesa;
        Disegna(writer);
    }
    AnteprimaReport(writer);
}

// Does nothing, without a message, when the patient archive is not connected. Otherwise it returns
// only after the window is closed.
void ApriSituazioneDipendenti(int idAzienda, QWidget *genitore)
{
    if (!frmDatiStile || !frmDatiStile->Connesso())
        return;
    TfrmSituazioneDipendenti finestra(frmDatiStile->cnCartellaClinica(), idAzienda, genitore);
    finestra.exec();
}
