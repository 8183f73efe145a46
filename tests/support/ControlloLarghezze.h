#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QTableView;

// What a shown list cuts, in words a failing test can print (empty when
// nothing): a visible column narrower than its header text (measured bold,
// as the header draws it while a row is selected) or than a row's text,
// columns running past the view or leaving part of it empty. The rows of the
// columns in testiLunghi (free text that stretches) may show only their
// start, but those columns still fit their header and at least
// kCaratteriTestoLungo average characters of their widest row.
// Also what DifettiPosto finds.
QStringList DifettiColonne(const QTableView *vista, const QList<int> &testiLunghi = {});

class QWidget;
// Where a shown list sits wrong, in words (empty when nothing): cut by its
// window, its MDI frame or the page that holds it, or running under one of
// the window's other controls (a button, a field, a label).
QStringList DifettiPosto(const QWidget *vista);
constexpr int kCaratteriTestoLungo = 30;

// The same for the entries of a one-column list.
QStringList DifettiVoci(const QListWidget *lista);

// What keeps the line editor from showing its text from the first letter
// (the text scrolled out of view) or, with intero, whole; empty when
// nothing. The editor's cursor is left where it was.
QString DifettoCampo(QLineEdit *campo, bool intero);
