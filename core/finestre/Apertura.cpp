/*
 * Opens the windows that several areas share and hands back their result. The two pickers are
 * functions registered at run time: SelezionaPatologiaCIM and SelezionaProblema both go through
 * seleziona, which reports a missing one and writes the caller's values only after a confirmation.
 */
#include "core/finestre/Apertura.h"
#include "core/finestre/NonDisponibile.h"
#include "core/archivi/DatiStile.h"
#include "core/configurazione/FrmImpostazioni.h"
#include "platform/Messaggi.h"

namespace {
// A static inside a function is built at first use, so registering works even while other globals
// are still being initialised.
SelettoreCIM &selettorePatologiaCIM()
{
    static SelettoreCIM s;
    return s;
}

SelettoreCIM &selettoreProblema()
{
    static SelettoreCIM s;
    return s;
}

bool seleziona(const SelettoreCIM &selettore, int &id, QString &codice, QString &descrizione)
{
    if (!selettore) {
        FunzioneNonDisponibile();
        return false;
    }
    // The window works on copies: whatever it leaves behind when it is
    // cancelled never reaches the caller.
    int nuovoId = id;
    QString nuovoCodice = codice;
    QString nuovaDescrizione = descrizione;
    if (!selettore(nuovoId, nuovoCodice, nuovaDescrizione))
        return false;
    id = nuovoId;
    codice = nuovoCodice;
    descrizione = nuovaDescrizione;
    return true;
}
} // namespace

bool ApriPreferenze(TfrmDatiStile *dati)
{
    TfrmImpostazioni dialogo(dati);
    dialogo.exec();
    // Readable after exec() because the dialog lives on the stack until the return.
    return dialogo.Confermato;
}

void RegistraSelettorePatologiaCIM(SelettoreCIM selettore)
{
    selettorePatologiaCIM() = std::move(selettore);
}

void RegistraSelettoreProblema(SelettoreCIM selettore)
{
    selettoreProblema() = std::move(selettore);
}

bool SelezionaPatologiaCIM(int &idCodiceCim, QString &codice, QString &descrizione)
{
    return seleziona(selettorePatologiaCIM(), idCodiceCim, codice, descrizione);
}

bool SelezionaProblema(int &idCodiceCim, QString &codice, QString &descrizione)
{
    return seleziona(selettoreProblema(), idCodiceCim, codice, descrizione);
}

bool InfoPatologiaCIM(int idCodiceCim, QString &problema, QString &codice, QString &descrizione)
{
    // Cleared before any check, so each early return leaves them empty.
    problema.clear();
    codice.clear();
    descrizione.clear();
    if (idCodiceCim <= 0 || !frmDatiStile || !frmDatiStile->Connesso())
        return false;
    // Locals keep a half-filled answer of a failed lookup from reaching the caller.
    QString p, c, d;
    if (!frmDatiStile->PatologiaCIM(idCodiceCim, p, c, d))
        return false;
    problema = p;
    codice = c;
    descrizione = d;
    return true;
}
