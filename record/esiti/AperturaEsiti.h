#pragma once
#include <QSqlDatabase>
#include <QWidget>
#include <functional>

// The dialogs of the exam outcomes, opened from windows that must not depend
// on them. Each dialog registers itself when it is built; until one does, its
// opener says the function is not available yet and returns false.
using SelettorePrestazioni = std::function<bool(QWidget *, const QSqlDatabase &, int idRichiesta)>;
void RegistraSelettorePrestazioni(SelettorePrestazioni s);
bool SelezionaPrestazioni(QWidget *genitore, const QSqlDatabase &db, int idRichiesta);

using EditorEsito = std::function<bool(QWidget *, const QSqlDatabase &, int idEsitoGen)>;
void RegistraEditorEsito(EditorEsito e);
bool ApriEditorEsito(QWidget *genitore, const QSqlDatabase &db, int idEsitoGen);
