#pragma once
#include <QList>
#include <QString>
#include <optional>

class QLineEdit;
class QTableView;

// Widths of the lists' columns and of short fields measured on what they
// show, with the font and style the user has, instead of pixel counts that
// only held for one font.

// How AdattaColonne sizes one column.
struct ColonnaAdattata {
    int colonna = 0;
    // Takes what the other columns leave of the view. Without any column
    // marked, the last visible one does.
    bool elastica = false;
    // Free text (descriptions, notes): the rows widen the column by at most
    // this many average characters, and a longer row shows its start. 0: the
    // widest row counts whole.
    int caratteriMassimi = 0;
    // At least this many pixels, whatever the texts.
    int larghezzaMinima = 0;
    // The column's widest text when the caller knows it without the rows
    // being measured one by one (a list of thousands): the rows are then
    // not measured. Empty: the header alone counts.
    std::optional<QString> testoPiuLargo;
};

// Sizes the visible columns of the list to their header and to the rows it
// holds now: none narrower than its header text or its widest row, the
// elastic one stretching over the rest of the view. The view's window
// opens, or grows, wide enough to show them all (FaiSpazioAllaVista). Call
// it again after the rows or the columns change.
void AdattaColonne(QTableView *vista, const QList<ColonnaAdattata> &colonne = {});

class QAbstractScrollArea;
// Gives the list richiesta pixels of width (capped at five sixths of its
// screen) by widening the window that holds it, within the MDI area for an
// MDI window. The list itself keeps no minimum of that size: where the
// window cannot grow, or the user narrows it, the list scrolls and never
// runs under the window's other controls.
void FaiSpazioAllaVista(QAbstractScrollArea *vista, int richiesta);

// The width a cell of the list needs to show testo whole.
int LarghezzaCella(const QTableView *vista, const QString &testo);

// The width a line editor needs to show testo whole, frame and margins
// included.
int LarghezzaCampo(const QLineEdit *campo, const QString &testo);
