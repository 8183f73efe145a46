#pragma once
#include "record/prestazioni/Prestazioni.h"

#include <QList>
#include <QSqlDatabase>
#include <functional>

class QWidget;

// The editor of one reference value of an exam, opened modally by the
// service editor. It works on the service editor's pending list: riga is
// the value to change, -1 for a new one, which it appends; esame is the
// service as edited now (kind of result, unit, group). It returns whether
// the user confirmed. Nothing reaches the archive until the service is
// saved. The editor registers itself when it is built; until it does,
// opening it says the function is not available yet.
using EditorValoreRiferimento = std::function<bool(QWidget *genitore, const QSqlDatabase &db, const Prestazione &esame,
                                                   QList<ValoreRiferimento> &valori, int riga)>;
void RegistraEditorValoreRiferimento(EditorValoreRiferimento editor);
// False (after the message) when no editor is registered.
bool ApriEditorValoreRiferimento(QWidget *genitore, const QSqlDatabase &db, const Prestazione &esame,
                                 QList<ValoreRiferimento> &valori, int riga);
