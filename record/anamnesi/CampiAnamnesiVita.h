#pragma once
#include <QString>
#include <QVariant>

class QComboBox;
class QLineEdit;
class QWidget;

// Controls the lifestyle and family windows build their pages from.
namespace CampiAnamnesiVita {

// A fixed drop-down of a lookup list, named for the tests, that follows the
// list's edits (CaricaComboLookup).
QComboBox *creaCombo(QWidget *genitore, const char *nome, const QString &tabella);

// A whole number of at most three digits (counts, kilograms, centimetres).
QLineEdit *creaNumero(QWidget *genitore, const char *nome);
void mostraNumero(QLineEdit *campo, const QVariant &valore);
// The number typed, a null QVariant for an empty field.
QVariant numero(const QLineEdit *campo);

// A masked date field named for the tests.
QLineEdit *creaData(QWidget *genitore, const char *nome);
// A stored date ("yyyy-MM-dd", maybe with a time) shown as "dd/mm/yyyy".
void mostraData(QLineEdit *campo, const QVariant &valore);

} // namespace CampiAnamnesiVita
