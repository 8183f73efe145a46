#pragma once
#include <QSqlDatabase>
#include <functional>

class QWidget;

// The dialogs the outcome windows open register themselves when they are
// built; until they do, opening one says the function is not available yet
// and answers false.
using SelettorePrestazioni = std::function<bool(QWidget *, const QSqlDatabase &, int idRichiesta)>;
void RegistraSelettorePrestazioni(SelettorePrestazioni s);
bool SelezionaPrestazioni(QWidget *genitore, const QSqlDatabase &db, int idRichiesta);
using EditorEsito = std::function<bool(QWidget *, const QSqlDatabase &, int idEsitoGen)>;
void RegistraEditorEsito(EditorEsito e);
bool ApriEditorEsito(QWidget *genitore, const QSqlDatabase &db, int idEsitoGen);
