/*
 * Describes unconfirmed patients to the generic tidying of marked rows, and runs it. The
 * description combines the table flagged as registry in TabellePaziente, a test for rows that hold
 * nothing else, the photo cleanup and the user's messages; the removal function hands it over and
 * turns the list of removed ids into a count.
 */
#include "core/pazienti/PazientiNonConfermati.h"
#include "core/configurazione/Cartelle.h"
#include "core/pazienti/EliminazionePaziente.h"

namespace {
TabellaPaziente anagraficaPazienti()
{
    for (const TabellaPaziente &t : TabellePaziente())
        if (t.anagrafica)
            return t;
    return {};
}
} // namespace

RigheDaConfermare PazientiDaConfermare()
{
    const TabellaPaziente anagrafica = anagraficaPazienti();
    RigheDaConfermare tipo;
    tipo.tabella = anagrafica.tabella;
    tipo.colonnaChiave = anagrafica.colonna;
    // The return value only says whether the check could be made; the answer is in *vuota, which
    // stays untouched on failure.
    tipo.vuota = [](const QSqlDatabase &db, qint64 id, bool *vuota, QString *errore) {
        bool presenti = false;
        if (!RighePazientePresenti(db, int(id), &presenti, errore))
            return false;
        *vuota = !presenti;
        return true;
    };
    // As "Annulla" would have done: the photo taken in that registry goes
    // with its patient.
    tipo.dopo = [](qint64 id) { CancellaFotoAnagrafe(int(id)); };
    tipo.unaRimossa = QStringLiteral(
        "È stato rimosso un nuovo paziente mai confermato: la sua scheda anagrafica era stata aperta da un programma "
        "che non è più in esecuzione, e i dati inseriti non erano stati registrati.");
    tipo.piuRimosse = QStringLiteral(
        "Sono stati rimossi %1 nuovi pazienti mai confermati: le loro schede anagrafiche erano state aperte da "
        "programmi che non sono più in esecuzione, e i dati inseriti non erano stati registrati.");
    tipo.nonRimosse = QStringLiteral(
        "Impossibile rimuovere i nuovi pazienti rimasti senza conferma: restano nell'elenco dei pazienti senza dati.");
    return tipo;
}

bool RimuoviPazientiNonConfermati(const QSqlDatabase &db, const QDateTime &adesso, int *rimossi, QString *errore)
{
    *rimossi = 0;
    const RigheDaConfermare tipo = PazientiDaConfermare();
    // No table flagged anagrafica means nothing to tidy: that counts as success, with zero
    // removed.
    if (tipo.tabella.isEmpty())
        return true;
    QList<qint64> tolti;
    // On failure *rimossi keeps the 0 set at the start.
    if (!RimuoviRigheNonConfermate(db, tipo, adesso, &tolti, errore))
        return false;
    *rimossi = int(tolti.size());
    return true;
}
