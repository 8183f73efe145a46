#pragma once
#include <QSqlDatabase>

#include <functional>

class QWidget;

// The dialogs of the exam outcomes, opened through hooks so that their
// callers do not depend on the windows themselves. Until a dialog is
// registered, opening it says "La funzione non è ancora disponibile." and
// returns false.

// Lets the user choose the services of the request; true when confirmed.
using SelettorePrestazioni = std::function<bool(QWidget *, const QSqlDatabase &, int idRichiesta)>;
void RegistraSelettorePrestazioni(SelettorePrestazioni s);
bool SelezionaPrestazioni(QWidget *genitore, const QSqlDatabase &db, int idRichiesta);

// Opens the outcome's editor; true when saved.
using EditorEsito = std::function<bool(QWidget *, const QSqlDatabase &, int idEsitoGen)>;
void RegistraEditorEsito(EditorEsito e);
bool ApriEditorEsito(QWidget *genitore, const QSqlDatabase &db, int idEsitoGen);
