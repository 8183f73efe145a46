/*
 * Shows media elements as a fixed grid of thumbnails with captions and reports which one is
 * selected or double-clicked. Imposta puts each element's index, caption and image into the roles
 * of its cell, and the delegate paints from those roles alone. ElementoIn turns a cell back into
 * an index by the same row and column arithmetic, bounded by m_numero, so the count and the cells
 * have to change together.
 */
#include "record/esiti/GrigliaMM.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {
constexpr int kColonneGrigliaMM = 4;
constexpr int kLarghezzaGrigliaMM = 150;
constexpr int kAltezza = 163;
constexpr int kRuoloMiniatura = Qt::UserRole + 1;

class DelegatoMM : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &opzione, const QModelIndex &indice) const override
    {
        const QRect r = opzione.rect;
        p->save();
        p->fillRect(r, Qt::white);
        // Filler cells carry index -1 and no flags; they get only the white background and an
        // invisible white frame.
        const bool pieno = indice.data(Qt::UserRole).toInt() >= 0 && indice.flags() != Qt::NoItemFlags;
        if (pieno) {
            QFont f(QStringLiteral("Times New Roman"));
            f.setPointSize(8);
            p->setFont(f);
            p->setPen(Qt::black);
            const QString testo = indice.data(Qt::DisplayRole).toString();
            const QFontMetrics fm(f);
            const int alto = r.bottom() - fm.height() - 3;
            const int sinistra = r.left() + (r.width() - fm.horizontalAdvance(testo)) / 2;
            // drawText takes the baseline at this point, so the ascent is added to the top of the
            // text line.
            p->drawText(QPoint(sinistra, alto + fm.ascent()), testo);
            const QImage miniatura = indice.data(kRuoloMiniatura).value<QImage>();
            if (!miniatura.isNull())
                p->drawImage(QPoint(r.left() + 3, r.top() + 3), miniatura);
        }
        const bool scelta = pieno && (opzione.state & QStyle::State_Selected);
        // Drawn after the image so that the frame lies on top. The pen is 3 wide on a rectangle
        // inset by 2, so it stays one pixel inside the cell.
        QPen penna(scelta ? Qt::red : Qt::white, 3);
        penna.setJoinStyle(Qt::MiterJoin);
        p->setPen(penna);
        p->setBrush(Qt::NoBrush);
        p->drawRect(QRect(QPoint(r.left() + 2, r.top() + 2), QPoint(r.right() - 2, r.bottom() - 2)));
        p->restore();
    }
};
} // namespace

TGrigliaMM::TGrigliaMM(QWidget *parent)
    : QTableWidget(1, kColonneGrigliaMM, parent)
{
    setObjectName(QStringLiteral("DrawGridMM"));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultSectionSize(kLarghezzaGrigliaMM);
    verticalHeader()->setDefaultSectionSize(kAltezza);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new DelegatoMM(this));
    // The four columns take 600 pixels; the other 23 leave room for the border and the vertical
    // scroll bar.
    setFixedWidth(623);
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int riga, int colonna) {
        const int k = ElementoIn(riga, colonna);
        if (k >= 0)
            emit elementoAttivato(k);
    });
    Imposta({}, {});
}

void TGrigliaMM::Imposta(const QList<ElementoMM> &elenco, const QList<QImage> &miniature)
{
    // Read before clearContents, which drops the selection, and before m_numero changes, since
    // ElementoIn checks against it.
    const int prima = ElementoCorrente();
    clearContents();
    m_numero = int(elenco.size());
    // Rounds up: 9 elements give (9 + 3) / 4 = 3 rows, and none gives the minimum of one.
    setRowCount(std::max(1, (m_numero + kColonneGrigliaMM - 1) / kColonneGrigliaMM));
    for (int riga = 0; riga < rowCount(); ++riga) {
        for (int colonna = 0; colonna < kColonneGrigliaMM; ++colonna) {
            const int k = riga * kColonneGrigliaMM + colonna;
            auto *item = new QTableWidgetItem;
            if (k < m_numero) {
                item->setData(Qt::UserRole, k);
                item->setData(Qt::DisplayRole, elenco.at(k).Descrizione);
                // A list shorter than the elements yields a null image here, and the delegate then
                // paints the caption alone.
                item->setData(kRuoloMiniatura, miniature.value(k));
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            } else {
                item->setData(Qt::UserRole, -1);
                item->setFlags(Qt::NoItemFlags);
            }
            setItem(riga, colonna, item);
        }
    }
    if (m_numero > 0) {
        // Keeps the selected position across a rebuild: 5 with three elements left becomes 2, and
        // -1 becomes 0, so a filled grid starts on its first element.
        const int k = std::clamp(prima, 0, m_numero - 1);
        setCurrentCell(k / kColonneGrigliaMM, k % kColonneGrigliaMM);
    }
}

int TGrigliaMM::ElementoIn(int riga, int colonna) const
{
    // Without the column check, column 4 of row 0 would pass for element 4, which sits in row 1.
    // Rows past the end are caught by the comparison with m_numero.
    if (riga < 0 || colonna < 0 || colonna >= kColonneGrigliaMM)
        return -1;
    const int k = riga * kColonneGrigliaMM + colonna;
    return k < m_numero ? k : -1;
}

int TGrigliaMM::ElementoCorrente() const
{
    const QList<QTableWidgetItem *> scelti = selectedItems();
    if (scelti.isEmpty())
        return -1;
    return ElementoIn(scelti.first()->row(), scelti.first()->column());
}
