/*
 * Measures widgets as they are currently laid out and describes in Italian what is cut off,
 * covered or left empty; an empty result means that no defect was found. The checks for tables and
 * lists compare the pixels that the contents need with those available, sharing the helpers for
 * text, check boxes and icons, and the table check adds the placement check of DifettiPosto. The
 * check for a line edit instead moves its cursor and reads where it is painted. Geometry must be
 * final before a call, so the window should be shown first.
 */
#include "ControlloLarghezze.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QStyle>
#include <QTableView>

namespace {

// Room a view item keeps between the cell's edge and its text, on either
// side.
int margineTesto(const QAbstractItemView *vista)
{
    // Qt's common style pads item text by the focus frame margin plus one pixel, so the same sum
    // is used here.
    return vista->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, vista) + 1;
}

// A font supplied by the model for the cell, such as a bold one, wins over the view's font, since
// it changes the width.
int larghezzaTesto(const QAbstractItemView *vista, const QModelIndex &indice)
{
    const QVariant carattere = indice.data(Qt::FontRole);
    const QFont font = carattere.canConvert<QFont>() ? carattere.value<QFont>() : vista->font();
    return QFontMetrics(font).horizontalAdvance(indice.data(Qt::DisplayRole).toString());
}

// What the cell shows beside its text: a check box, an icon.
int larghezzaAccessori(const QAbstractItemView *vista, const QModelIndex &indice)
{
    // Each accessory brings its own pair of margins: a 16 px icon with a margin of 3 adds 16 + 6 =
    // 22. A null icon adds nothing, and a view without an icon size of its own falls back to the
    // style's small icon.
    int accessori = 0;
    if (indice.data(Qt::CheckStateRole).isValid())
        accessori += vista->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, vista) + 2 * margineTesto(vista);
    if (indice.data(Qt::DecorationRole).canConvert<QIcon>() && !indice.data(Qt::DecorationRole).value<QIcon>().isNull()) {
        const int icona = vista->iconSize().isValid() ? vista->iconSize().width()
                                                      : vista->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, vista);
        accessori += icona + 2 * margineTesto(vista);
    }
    return accessori;
}

// Compares widths only, not positions, against the part of the screen left free by the system's
// bars. The result is empty when the window fits or has no screen.
QString finestraFuoriSchermo(const QWidget *w)
{
    const QWidget *finestra = w->window();
    const QScreen *schermo = finestra->screen();
    if (schermo && finestra->width() > schermo->availableGeometry().width())
        return QStringLiteral("la finestra (%1 px) è più larga dello schermo (%2 px)")
            .arg(finestra->width())
            .arg(schermo->availableGeometry().width());
    return QString();
}

// Names a widget by class and caption, falling back to the object name when there is no caption,
// as for a line edit or a frame.
QString nomeControllo(const QWidget *w)
{
    QString testo;
    if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        testo = b->text();
    else if (const auto *l = qobject_cast<const QLabel *>(w))
        testo = l->text();
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(w->metaObject()->className()),
                                           testo.isEmpty() ? w->objectName() : testo);
}

} // namespace

// Looks for two kinds of trouble: an ancestor too small to hold the list, and another control that
// overlaps it.
QStringList DifettiPosto(const QWidget *vista)
{
    QStringList difetti;
    // Cut by what holds it: the window, its frame, a page.
    for (const QWidget *a = vista->parentWidget(); a; a = a->parentWidget()) {
        // The test comes before the measurement, so neither the viewport nor anything above it is
        // checked.
        if (qobject_cast<const QAbstractScrollArea *>(a->parentWidget())
            && static_cast<const QAbstractScrollArea *>(a->parentWidget())->viewport() == a)
            break;  // scrolled content may lie beyond its view
        // The list's rectangle is translated into the ancestor's coordinates. At x 10 with a width
        // of 295 it ends at 305 and leaves a parent 300 wide. Height is tested too, although the
        // message quotes widths.
        const QRect dentro(vista->mapTo(a, QPoint(0, 0)), vista->size());
        if (!a->rect().contains(dentro))
            difetti << QStringLiteral("la lista (%1 px da %2) esce da %3 (%4 px)")
                           .arg(vista->width())
                           .arg(dentro.x())
                           .arg(nomeControllo(a))
                           .arg(a->width());
        // The frame that holds the list is itself checked, then the climb ends; an MDI child may
        // lie partly outside its area.
        if (a->isWindow() || qobject_cast<const QMdiSubWindow *>(a))
            break;
    }
    // Running under the window's other controls.
    const QWidget *radice = vista->window();
    // Inside an MDI child the search is limited to that child, because its siblings may overlap it
    // freely.
    for (const QWidget *a = vista->parentWidget(); a; a = a->parentWidget())
        if (qobject_cast<const QMdiSubWindow *>(a)) {
            radice = a;
            break;
        }
    // Global coordinates make widgets with different parents comparable.
    const QRect area(vista->mapToGlobal(QPoint(0, 0)), vista->size());
    const auto controlli = radice->findChildren<QWidget *>();
    for (const QWidget *w : controlli) {
        // Ancestors and the list's own parts, such as its headers, overlap it by nature. Hidden
        // widgets are passed over, so in a window not yet shown this loop reports nothing.
        if (w == vista || !w->isVisible() || w->window() != vista->window() || w->isAncestorOf(vista)
            || vista->isAncestorOf(w))
            continue;
        // Plain containers and labels without text are ignored, as they may share the space
        // without hiding anything readable.
        const bool controllo = qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w)
                               || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
                               || (qobject_cast<const QLabel *>(w) && !static_cast<const QLabel *>(w)->text().isEmpty());
        if (controllo && area.intersects(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())))
            difetti << QStringLiteral("la lista passa sotto a %1").arg(nomeControllo(w));
    }
    return difetti;
}

// Checks each visible column against its title and its widest cell, then the columns together
// against the viewport. The view must have a model. testiLunghi lists the columns whose texts may
// be cut, for which the required width is capped.
QStringList DifettiColonne(const QTableView *vista, const QList<int> &testiLunghi)
{
    QStringList difetti;
    const QAbstractItemModel *modello = vista->model();
    const QHeaderView *intestazione = vista->horizontalHeader();
    const int margine = margineTesto(vista);
    const int griglia = vista->showGrid() ? 1 : 0;
    const int margineIntestazione = intestazione->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, intestazione);
    // Qt draws the title of a highlighted section in bold, so the wider bold font is the one to
    // measure.
    QFont grassetto = intestazione->font();
    grassetto.setBold(true);
    const QFontMetrics metricheIntestazione(grassetto);
    const int carattereMedio = vista->fontMetrics().averageCharWidth();

    for (int colonna = 0; colonna < modello->columnCount(); ++colonna) {
        if (vista->isColumnHidden(colonna))
            continue;
        const int larghezza = intestazione->sectionSize(colonna);
        const QString titolo = modello->headerData(colonna, Qt::Horizontal, Qt::DisplayRole).toString();
        const int serveTitolo = metricheIntestazione.horizontalAdvance(titolo) + 2 * margineIntestazione;
        if (larghezza < serveTitolo)
            difetti << QStringLiteral("colonna %1 \"%2\": l'intestazione chiede %3 px, la colonna ne ha %4")
                           .arg(colonna)
                           .arg(titolo)
                           .arg(serveTitolo)
                           .arg(larghezza);

        int serveRighe = 0;
        QString rigaPiuLarga;
        for (int riga = 0; riga < modello->rowCount(); ++riga) {
            const QModelIndex indice = modello->index(riga, colonna);
            const int testo = larghezzaTesto(vista, indice);
            // With a text of 80 px, margin 3, a grid and no accessories, the cell needs 80 + 6 + 1
            // = 87. An empty text needs no margins.
            const int serve = testo + larghezzaAccessori(vista, indice) + (testo > 0 ? 2 * margine : 0) + griglia;
            if (serve > serveRighe) {
                serveRighe = serve;
                rigaPiuLarga = indice.data(Qt::DisplayRole).toString();
            }
        }
        // The cap only lowers the need, so a column of short texts must still show them whole.
        // With an average character of 7 px, margin 3 and a grid, it is kCaratteriTestoLungo * 7 +
        // 7. The title is not capped.
        if (testiLunghi.contains(colonna))
            serveRighe = qMin(serveRighe, kCaratteriTestoLungo * carattereMedio + 2 * margine + griglia);
        if (larghezza < serveRighe)
            difetti << QStringLiteral("colonna %1 \"%2\": \"%3\" chiede %4 px, la colonna ne ha %5")
                           .arg(colonna)
                           .arg(titolo, rigaPiuLarga)
                           .arg(serveRighe)
                           .arg(larghezza);
    }

    // Hidden columns count as zero here. The sum must equal the viewport's width exactly: one
    // pixel more or less is reported.
    const int occupata = intestazione->length();
    const int disponibile = vista->viewport()->width();
    if (occupata > disponibile)
        difetti << QStringLiteral("le colonne (%1 px) escono dalla lista (%2 px)").arg(occupata).arg(disponibile);
    else if (occupata < disponibile)
        difetti << QStringLiteral("le colonne (%1 px) lasciano vuota parte della lista (%2 px)").arg(occupata).arg(disponibile);
    if (const QString fuori = finestraFuoriSchermo(vista); !fuori.isEmpty())
        difetti << fuori;
    difetti << DifettiPosto(vista);
    return difetti;
}

// A list has no columns, so each entry is measured against the whole viewport. Placement among
// other controls is not checked here; a caller that needs it calls DifettiPosto.
QStringList DifettiVoci(const QListWidget *lista)
{
    QStringList difetti;
    const int disponibile = lista->viewport()->width();
    for (int i = 0; i < lista->count(); ++i) {
        const QModelIndex indice = lista->model()->index(i, 0);
        const int serve = larghezzaTesto(lista, indice) + larghezzaAccessori(lista, indice) + 2 * margineTesto(lista);
        if (serve > disponibile)
            difetti << QStringLiteral("\"%1\" chiede %2 px, la lista ne ha %3")
                           .arg(indice.data().toString())
                           .arg(serve)
                           .arg(disponibile);
    }
    if (const QString fuori = finestraFuoriSchermo(lista); !fuori.isEmpty())
        difetti << fuori;
    return difetti;
}

// Returns the first defect found, or an empty string. The start of the text must be visible; with
// intero the whole text must fit. The cursor is put back at the end, but a selection is lost,
// since setting the cursor clears it.
QString DifettoCampo(QLineEdit *campo, bool intero)
{
    const QString testo = campo->text();
    if (testo.isEmpty())
        return QStringLiteral("il campo è vuoto");
    // The editor scrolls its text while painting; grab() paints it.
    const auto xCursore = [campo](int posizione) {
        campo->setCursorPosition(posizione);
        campo->grab();
        return campo->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    };
    const int posizione = campo->cursorPosition();
    // The current position is read first, because moving the cursor to either end can change the
    // scrolling that is to be detected.
    const int xCorrente = xCursore(posizione);
    const int xInizio = xCursore(0);
    const int xFine = xCursore(int(testo.size()));
    xCursore(posizione);

    const QFontMetrics metriche = campo->fontMetrics();
    // The cursor where it was stands after the letters before it, unless
    // the text was scrolled.
    const int atteso = xInizio + metriche.horizontalAdvance(testo.left(posizione));
    // If the text starts at 4 and the letters before the cursor take 50 px, the cursor belongs at
    // 54; found at 30, the text is scrolled by 24. One pixel is allowed for rounding.
    if (xCorrente < atteso - 1)
        return QStringLiteral("\"%1\" è scorso di %2 px: l'inizio non si vede").arg(testo).arg(atteso - xCorrente);
    // When the text fits, the two ends are as far apart as the text is wide. When it does not, the
    // field scrolls and the end stays at its right edge: a text of 200 px in 150 px of room gives
    // about 150, below 199.
    if (intero && xFine - xInizio < metriche.horizontalAdvance(testo) - 1)
        return QStringLiteral("\"%1\" chiede %2 px, il campo ne mostra %3")
            .arg(testo)
            .arg(metriche.horizontalAdvance(testo))
            .arg(xFine - xInizio);
    return QString();
}
