#include "record/esiti/AperturaEsiti.h"
#include "platform/Messaggi.h"

namespace {

SelettorePrestazioni &selettore()
{
    static SelettorePrestazioni s;
    return s;
}

EditorEsito &editor()
{
    static EditorEsito e;
    return e;
}

bool nonDisponibile()
{
    MessaggioDlg(QStringLiteral("La funzione non è ancora disponibile."), mtInformation, mbOK, 0);
    return false;
}

} // namespace

void RegistraSelettorePrestazioni(SelettorePrestazioni s)
{
    selettore() = std::move(s);
}

bool SelezionaPrestazioni(QWidget *genitore, const QSqlDatabase &db, int idRichiesta)
{
    if (!selettore())
        return nonDisponibile();
    return selettore()(genitore, db, idRichiesta);
}

void RegistraEditorEsito(EditorEsito e)
{
    editor() = std::move(e);
}

bool ApriEditorEsito(QWidget *genitore, const QSqlDatabase &db, int idEsitoGen)
{
    if (!editor())
        return nonDisponibile();
    return editor()(genitore, db, idEsitoGen);
}
