#pragma once
#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

// A text field of an editor, named for the tests and the saved layouts,
// holding at most as many characters as its column.
QLineEdit *creaEdit(QWidget *genitore, const char *nome, int lunghezzaMassima = 255);

// The caption of a field; its mnemonic takes the focus to the field.
QLabel *etichetta(const QString &testo, QWidget *compagno, QWidget *genitore);
