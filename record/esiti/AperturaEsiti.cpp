/*
 * Holds one replaceable function per dialog and forwards the calls to it, so callers need not link
 * the dialogs. A later registration replaces the earlier one.
 */
#include "record/esiti/AperturaEsiti.h"
#include "core/finestre/NonDisponibile.h"
#include "platform/Messaggi.h"

namespace {
SelettorePrestazioni &selettore()
{
    // A local static is built on first use, so registering works even during the start-up of other
    // units, whatever their order.
    static SelettorePrestazioni s;
    return s;
}

EditorEsito &editor()
{
    static EditorEsito e;
    return e;
}

}

void RegistraSelettorePrestazioni(SelettorePrestazioni s)
{
    selettore() = std::move(s);
}

bool SelezionaPrestazioni(QWidget *genitore, const QSqlDatabase &db, int idRichiesta)
{
    if (!selettore()) {
        FunzioneNonDisponibile();
        return false;
    }
    return selettore()(genitore, db, idRichiesta);
}

void RegistraEditorEsito(EditorEsito e)
{
    editor() = std::move(e);
}

bool ApriEditorEsito(QWidget *genitore, const QSqlDatabase &db, int idEsitoGen)
{
    if (!editor()) {
        FunzioneNonDisponibile();
        return false;
    }
    return editor()(genitore, db, idEsitoGen);
}
