/*
 * Reads and writes the departments of a company, their job roles, the risks of each job role and
 * the exams those risks bring. Lists are loaded with plain queries, while changes that touch
 * several tables run in one Transazione. Updates and deletions start from a RigaLetta, the row as
 * the user saw it, and report through modificataAltrove when someone else has changed it. Within a
 * job role a service should be enabled on one exam row only: adding a risk disables the repeats
 * and marks them with DisabilitatoDoppio, and removing a risk uses that mark to enable a copy
 * again.
 */
#include "practice/aziende/RepartiMansioni.h"
#include "core/archivi/QueryFallita.h"
#include "core/archivi/Transazione.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Runs each statement with the one id bound to every placeholder.
bool eseguiTutte(QSqlQuery &q, const QStringList &istruzioni, const QVariant &id, QString *errore)
{
    // Stops at the first failure and undoes nothing itself: callers run it inside a transaction,
    // which they then abandon.
    for (const QString &sql : istruzioni) {
        if (!QueryPreparata(q, sql, errore))
            return false;
        // Counts the question marks in the SQL text, so a statement passed here may use them only
        // as placeholders.
        for (int i = 0; i < sql.count(QLatin1Char('?')); ++i)
            q.addBindValue(id);
        if (!QueryEseguita(q, errore))
            return false;
    }
    return true;
}

// The SQL must have one placeholder and select the id first and the text second. The list is
// emptied before the query is prepared, so a failure does not leave old entries in it.
bool caricaVoci(const QSqlDatabase &db, const QString &sql, int id, QList<VoceReparto> *voci, QString *errore)
{
    voci->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!QueryPreparata(q, sql, errore))
        return false;
    q.addBindValue(id);
    if (!QueryEseguita(q, errore))
        return false;
    while (q.next())
        voci->append({q.value(0).toInt(), q.value(1).toString()});
    return true;
}

// The SQL takes the parent's id as its one value. The new id is written only after a successful
// insert; on failure the caller's variable keeps its value.
bool inserisci(const QSqlDatabase &db, const QString &sql, int padre, int *id, QString *errore)
{
    QSqlQuery q(db);
    if (!QueryPreparata(q, sql, errore))
        return false;
    q.addBindValue(padre);
    if (!EseguiScrittura(db, q, errore))
        return false;
    *id = q.lastInsertId().toInt();
    return true;
}

// Reads a row with its parent id and name, and builds the wording that messages use for it: cosa
// alone when the name is blank, otherwise for example la mansione "Saldatore". A true result means
// only that the read worked; the caller must still look at trovata.
bool leggi(const QSqlDatabase &db, const QString &tabella, const QString &chiave, const QString &padre, int id,
           const QString &cosa, RigaLetta *riga, bool *trovata, QString *errore)
{
    if (!LeggiRiga(db, tabella, chiave, id, {padre, QStringLiteral("Descrizione")}, riga, trovata, errore))
        return false;
    const QString nome = riga->valore(QStringLiteral("Descrizione")).toString().trimmed();
    riga->descrizione = nome.isEmpty() ? cosa : cosa + QStringLiteral(" \"%1\"").arg(nome);
    return true;
}

// Deletes the dependent rows and then the row itself in one transaction, so the deletion is stored
// whole or not at all. dipendenti must go from the deepest table upwards, as each statement finds
// its rows through tables that a later one empties.
bool eliminaCon(const QSqlDatabase &db, const RigaLetta &riga, const QStringList &dipendenti, QString *errore,
                bool *modificataAltrove)
{
    *modificataAltrove = false;
    Transazione t(db);
    if (!t.inizia(errore))
        return false;
    QSqlQuery q(db);
    if (!eseguiTutte(q, dipendenti, riga.chiave, errore))
        return t.fallisci(*errore, errore);
    // If the row no longer matches what was read, the deletion is refused. The flag lets the
    // caller tell this from a database error and choose its message.
    if (!t.cancellaRiga(riga, errore)) {
        *modificataAltrove = t.modificataAltrove();
        return false;
    }
    return t.conferma(errore);
}

// Leaves each service enabled on one row of the job role, the one with the lowest ID. With enabled
// rows 4 and 9 for service 100 and 12 for service 200, row 9 is disabled and rows 4 and 12 stay.
// It opens no transaction, so the caller must hold one.
bool disabilitaDoppi(QSqlQuery &q, int idMansione, QString *errore)
{
    if (!QueryPreparata(q,
                 QStringLiteral("SELECT a.ID, a.Abilitato, e.CodicePrestazione FROM AbilitazioneEsamiRischi a"
                                " JOIN RischiMansioni rm ON rm.IDRischioMansione = a.IDRischioMansione"
                                " LEFT JOIN EsamiRischi e ON e.IDEsameRischio = a.IDEsameRischio"
                                " WHERE rm.IDMansione = ? ORDER BY a.ID"),
                 errore))
        return false;
    q.addBindValue(idMansione);
    if (!QueryEseguita(q, errore))
        return false;
    QSet<qlonglong> abilitati;
    QList<int> daDisabilitare;
    while (q.next()) {
        // A row without a service is no exam: it repeats nothing.
        if (q.value(2).isNull())
            continue;
        const qlonglong codice = q.value(2).toLongLong();
        // A disabled row does not claim its service: if row 4 is disabled and row 9 enabled, row 9
        // is the first copy and stays enabled.
        if (!q.value(1).toBool())
            continue;
        if (abilitati.contains(codice))
            daDisabilitare << q.value(0).toInt();
        else
            abilitati.insert(codice);
    }
    // The IDs are collected first because the updates prepare the same q again, which discards the
    // SELECT's results. DisabilitatoDoppio = 1 tells these rows from those the user disabled, and
    // riabilitaCopie relies on it.
    for (int id : std::as_const(daDisabilitare)) {
        if (!QueryPreparata(q, QStringLiteral("UPDATE AbilitazioneEsamiRischi SET Abilitato = 0, DisabilitatoDoppio = 1 WHERE ID = ?"),
                     errore))
            return false;
        q.addBindValue(id);
        if (!QueryEseguita(q, errore))
            return false;
    }
    return true;
}

// After a risk has left the job role: each service that the risk held
// enabled, and that no other row of the job role has enabled now, is enabled
// again on its first copy that was disabled as a duplicate of it. Copies the
// user disabled stay as they are.
bool riabilitaCopie(QSqlQuery &q, int idMansione, const QList<qlonglong> &servizi, QString *errore)
{
    // The removed risk's own exam rows must be gone by now, or its enabled ones would count as
    // still covering the service.
    for (qlonglong codice : servizi) {
        if (!QueryPreparata(q,
                     QStringLiteral("SELECT a.ID, a.Abilitato, a.DisabilitatoDoppio FROM AbilitazioneEsamiRischi a"
                                    " JOIN RischiMansioni rm ON rm.IDRischioMansione = a.IDRischioMansione"
                                    " JOIN EsamiRischi e ON e.IDEsameRischio = a.IDEsameRischio"
                                    " WHERE rm.IDMansione = ? AND e.CodicePrestazione = ? ORDER BY a.ID"),
                     errore))
            return false;
        q.addBindValue(idMansione);
        q.addBindValue(codice);
        if (!QueryEseguita(q, errore))
            return false;
        int daRiabilitare = 0;
        bool giaAbilitato = false;
        // Looks for an enabled row, which makes any change needless, and remembers the first
        // marked copy on the way. With row 5 disabled by the user and rows 8 and 11 disabled as
        // duplicates, row 8 is chosen; if a later row 14 is enabled, nothing changes.
        while (q.next() && !giaAbilitato) {
            giaAbilitato = q.value(1).toInt() != 0;
            if (daRiabilitare == 0 && !giaAbilitato && q.value(2).toInt() != 0)
                daRiabilitare = q.value(0).toInt();
        }
        // Nothing to do either when the only copies left were disabled by the user, or when no
        // copy is left.
        if (giaAbilitato || daRiabilitare == 0)
            continue;
        // The mark is cleared with the change, as an enabled row is no longer a disabled
        // duplicate.
        if (!QueryPreparata(q,
                     QStringLiteral("UPDATE AbilitazioneEsamiRischi SET Abilitato = 1, DisabilitatoDoppio = 0 WHERE ID = ?"),
                     errore))
            return false;
        q.addBindValue(daRiabilitare);
        if (!QueryEseguita(q, errore))
            return false;
    }
    return true;
}

} // namespace

bool CaricaReparti(const QSqlDatabase &db, int idAzienda, QList<VoceReparto> *reparti, QString *errore)
{
    return caricaVoci(db, QStringLiteral("SELECT IDReparto, Descrizione FROM Reparti WHERE IDAzienda = ? ORDER BY IDReparto"),
                      idAzienda, reparti, errore);
}

bool CaricaMansioni(const QSqlDatabase &db, int idReparto, QList<VoceReparto> *mansioni, QString *errore)
{
    return caricaVoci(db,
                      QStringLiteral("SELECT IDMansione, Descrizione FROM MansioniReparti WHERE IDReparto = ? ORDER BY IDMansione"),
                      idReparto, mansioni, errore);
}

// The department is stored with an empty name, so that it has an id to which job roles can be
// attached before the name is given through SalvaDescrizione.
bool NuovoReparto(const QSqlDatabase &db, int idAzienda, int *idReparto, QString *errore)
{
    return inserisci(db, QStringLiteral("INSERT INTO Reparti (IDAzienda, Descrizione) VALUES (?, '')"), idAzienda, idReparto,
                     errore);
}

// Like a department, a job role starts with an empty name and gets its id at once.
bool NuovaMansione(const QSqlDatabase &db, int idReparto, int *idMansione, QString *errore)
{
    return inserisci(db, QStringLiteral("INSERT INTO MansioniReparti (IDReparto, Descrizione) VALUES (?, '')"), idReparto,
                     idMansione, errore);
}

bool LeggiRigaReparto(const QSqlDatabase &db, int idReparto, RigaLetta *riga, bool *trovata, QString *errore)
{
    return leggi(db, QStringLiteral("Reparti"), QStringLiteral("IDReparto"), QStringLiteral("IDAzienda"), idReparto,
                 QStringLiteral("il reparto"), riga, trovata, errore);
}

bool LeggiRigaMansione(const QSqlDatabase &db, int idMansione, RigaLetta *riga, bool *trovata, QString *errore)
{
    return leggi(db, QStringLiteral("MansioniReparti"), QStringLiteral("IDMansione"), QStringLiteral("IDReparto"), idMansione,
                 QStringLiteral("la mansione"), riga, trovata, errore);
}

// Writes the name only if it differs from the one in riga, and refuses when the stored row has
// changed since it was read. On success riga is brought up to date, so the same object can be used
// for the next save.
bool SalvaDescrizione(const QSqlDatabase &db, RigaLetta &riga, const QString &descrizione, QString *errore,
                      bool *modificataAltrove)
{
    *modificataAltrove = false;
    const QList<QPair<QString, QVariant>> nuovi{{QStringLiteral("Descrizione"), descrizione}};
    // An unchanged name counts as saved without opening a transaction, so closing a window without
    // edits does not run into someone else's change.
    if (riga.contieneGia(nuovi))
        return true;
    Transazione t(db);
    if (!t.inizia(errore))
        return false;
    if (!t.aggiornaRiga(riga, nuovi, errore)) {
        *modificataAltrove = t.modificataAltrove();
        return false;
    }
    if (!t.conferma(errore))
        return false;
    // Only after the commit: applied earlier, a failure would leave riga holding a name that was
    // never stored, and the next save would compare against it.
    riga.applica(nuovi);
    return true;
}

bool EliminaReparto(const QSqlDatabase &db, const RigaLetta &reparto, QString *errore, bool *modificataAltrove)
{
    // Exam rows are found through the risks and the job roles, and risks through the job roles.
    // Deleting the job roles first would leave the other two statements with nothing to match, and
    // their rows orphaned.
    return eliminaCon(db, reparto,
                      {QStringLiteral("DELETE FROM AbilitazioneEsamiRischi WHERE IDRischioMansione IN"
                                      " (SELECT rm.IDRischioMansione FROM RischiMansioni rm JOIN MansioniReparti m"
                                      " ON m.IDMansione = rm.IDMansione WHERE m.IDReparto = ?)"),
                       QStringLiteral("DELETE FROM RischiMansioni WHERE IDMansione IN"
                                      " (SELECT IDMansione FROM MansioniReparti WHERE IDReparto = ?)"),
                       QStringLiteral("DELETE FROM MansioniReparti WHERE IDReparto = ?")},
                      errore, modificataAltrove);
}

bool EliminaMansione(const QSqlDatabase &db, const RigaLetta &mansione, QString *errore, bool *modificataAltrove)
{
    // The exam rows go first here too, as the risk rows are what ties them to the job role.
    return eliminaCon(db, mansione,
                      {QStringLiteral("DELETE FROM AbilitazioneEsamiRischi WHERE IDRischioMansione IN"
                                      " (SELECT IDRischioMansione FROM RischiMansioni WHERE IDMansione = ?)"),
                       QStringLiteral("DELETE FROM RischiMansioni WHERE IDMansione = ?")},
                      errore, modificataAltrove);
}

// The LEFT JOIN keeps a risk of the job role whose entry in Rischi is gone: it is listed with an
// empty description and can still be chosen for removal.
bool CaricaRischiMansione(const QSqlDatabase &db, int idMansione, QList<RischioDellaMansione> *rischi, QString *errore)
{
    rischi->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!QueryPreparata(q,
                 QStringLiteral("SELECT rm.IDRischioMansione, rm.IDRischio, r.Descrizione FROM RischiMansioni rm"
                                " LEFT JOIN Rischi r ON r.IDRischio = rm.IDRischio WHERE rm.IDMansione = ?"
                                " ORDER BY rm.IDRischioMansione"),
                 errore))
        return false;
    q.addBindValue(idMansione);
    if (!QueryEseguita(q, errore))
        return false;
    while (q.next())
        rischi->append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString()});
    return true;
}

bool LeggiRigaRischioMansione(const QSqlDatabase &db, int idRischioMansione, RigaLetta *riga, bool *trovata,
                              QString *errore)
{
    // IDMansione is read along with the row because EliminaRischioMansione needs it after the row
    // has been deleted.
    if (!LeggiRiga(db, QStringLiteral("RischiMansioni"), QStringLiteral("IDRischioMansione"), idRischioMansione,
                   {QStringLiteral("IDMansione"), QStringLiteral("IDRischio")}, riga, trovata, errore))
        return false;
    riga->descrizione = QStringLiteral("il rischio della mansione");
    return true;
}

// Removes a risk from a job role together with its exam rows, then hands the services it covered
// to copies under other risks. Only services it had enabled are collected, since one that was
// disabled here was not covered by this risk. If any step fails, the removal is not committed.
bool EliminaRischioMansione(const QSqlDatabase &db, const RigaLetta &rischio, QString *errore, bool *modificataAltrove)
{
    *modificataAltrove = false;
    Transazione t(db);
    if (!t.inizia(errore))
        return false;
    QSqlQuery q(db);
    // The services the risk held for the job role, read before they go.
    if (!QueryPreparata(q,
                 QStringLiteral("SELECT DISTINCT e.CodicePrestazione FROM AbilitazioneEsamiRischi a"
                                " JOIN EsamiRischi e ON e.IDEsameRischio = a.IDEsameRischio"
                                " WHERE a.IDRischioMansione = ? AND a.Abilitato <> 0 AND e.CodicePrestazione IS NOT NULL"
                                " ORDER BY e.CodicePrestazione"),
                 errore))
        return t.fallisci(*errore, errore);
    q.addBindValue(rischio.chiave);
    if (!QueryEseguita(q, errore))
        return t.fallisci(*errore, errore);
    QList<qlonglong> servizi;
    while (q.next())
        servizi << q.value(0).toLongLong();
    if (!eseguiTutte(q, {QStringLiteral("DELETE FROM AbilitazioneEsamiRischi WHERE IDRischioMansione = ?")}, rischio.chiave,
                     errore))
        return t.fallisci(*errore, errore);
    // The exam rows have been deleted above but not committed, so a refusal here leaves the whole
    // removal unconfirmed.
    if (!t.cancellaRiga(rischio, errore)) {
        *modificataAltrove = t.modificataAltrove();
        return false;
    }
    // Runs after both deletions, so that the check for an enabled row sees only the risks that
    // remain. The job role's id comes from the row read earlier, as the stored one no longer
    // exists.
    if (!riabilitaCopie(q, rischio.valore(QStringLiteral("IDMansione")).toInt(), servizi, errore))
        return t.fallisci(*errore, errore);
    return t.conferma(errore);
}

// One entry for each exam row of the job role's risks, enabled or not. The LEFT JOINs keep rows
// whose exam, service or interval is missing, with empty texts in their place.
bool CaricaEsamiMansione(const QSqlDatabase &db, int idMansione, QList<EsameDellaMansione> *esami, QString *errore)
{
    esami->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!QueryPreparata(q,
                 QStringLiteral("SELECT a.ID, a.IDRischioMansione, a.IDEsameRischio, e.CodicePrestazione, p.Descrizione,"
                                " pe.Descrizione, a.Abilitato FROM AbilitazioneEsamiRischi a"
                                " JOIN RischiMansioni rm ON rm.IDRischioMansione = a.IDRischioMansione"
                                " LEFT JOIN EsamiRischi e ON e.IDEsameRischio = a.IDEsameRischio"
                                " LEFT JOIN Prestazioni p ON p.CodicePrestazione = e.CodicePrestazione"
                                " LEFT JOIN PeriodicitaEsami pe ON pe.IDPeriodicita = e.IDPeriodicita"
                                " WHERE rm.IDMansione = ? ORDER BY a.ID"),
                 errore))
        return false;
    q.addBindValue(idMansione);
    if (!QueryEseguita(q, errore))
        return false;
    while (q.next()) {
        EsameDellaMansione e;
        e.id = q.value(0).toInt();
        e.idRischioMansione = q.value(1).toInt();
        e.idEsameRischio = q.value(2).toInt();
        // Kept as a QVariant, so a row without a service stays null and is not mistaken for code
        // 0.
        e.codicePrestazione = q.value(3);
        e.esame = q.value(4).toString();
        e.periodicita = q.value(5).toString();
        e.abilitato = q.value(6).toBool();
        esami->append(e);
    }
    return true;
}

// Stores the risk, copies its exams as enabled and disables those that repeat a service of the job
// role, all in one transaction. A risk without exams adds only its own row.
bool AggiungiRischioMansione(const QSqlDatabase &db, int idMansione, int idRischio, int *idRischioMansione,
                             QString *errore)
{
    Transazione t(db);
    if (!t.inizia(errore))
        return false;
    QSqlQuery q(db);
    if (!QueryPreparata(q, QStringLiteral("INSERT INTO RischiMansioni (IDMansione, IDRischio) VALUES (?, ?)"), errore))
        return t.fallisci(*errore, errore);
    q.addBindValue(idMansione);
    q.addBindValue(idRischio);
    if (!QueryEseguita(q, errore))
        return t.fallisci(*errore, errore);
    // Must be read before q is prepared again, which would lose the id of this insert. The exam
    // rows below are tied to it.
    const int id = q.lastInsertId().toInt();
    // A copy of the risk's exams as they are now: exams given to the risk
    // later do not reach job roles that have it already.
    if (!QueryPreparata(q,
                 QStringLiteral("INSERT INTO AbilitazioneEsamiRischi (IDRischioMansione, IDEsameRischio, Abilitato)"
                                " SELECT ?, IDEsameRischio, 1 FROM EsamiRischi WHERE IDRischio = ? ORDER BY IDEsameRischio"),
                 errore))
        return t.fallisci(*errore, errore);
    q.addBindValue(id);
    q.addBindValue(idRischio);
    // The check covers the whole job role, not just the new rows, so an older repeated row that is
    // enabled is disabled as well.
    if (!QueryEseguita(q, errore) || !disabilitaDoppi(q, idMansione, errore))
        return t.fallisci(*errore, errore);
    // The caller's id is set only after the commit, so it does not point to a row that was not
    // kept.
    if (!t.conferma(errore))
        return false;
    *idRischioMansione = id;
    return true;
}

// The duplicate step on its own, in its own transaction, for callers that add no risk. Running it
// again with no change in between alters nothing, since one enabled row per service is left.
bool DisabilitaEsamiDoppi(const QSqlDatabase &db, int idMansione, QString *errore)
{
    Transazione t(db);
    if (!t.inizia(errore))
        return false;
    QSqlQuery q(db);
    if (!disabilitaDoppi(q, idMansione, errore))
        return t.fallisci(*errore, errore);
    return t.conferma(errore);
}

// Stores the user's choice for one exam row. mostrato is the state on screen before the click and
// abilitato the one wanted.
bool ImpostaAbilitato(const QSqlDatabase &db, int idAbilitazione, bool mostrato, bool abilitato, QString *errore,
                      bool *modificataAltrove)
{
    *modificataAltrove = false;
    // The row is built by hand from what the screen showed, without a fresh read, so that the
    // update is checked against what the user saw and not against a newer value.
    RigaLetta riga;
    riga.tabella = QStringLiteral("AbilitazioneEsamiRischi");
    riga.colonnaChiave = QStringLiteral("ID");
    riga.chiave = idAbilitazione;
    riga.valori = {{QStringLiteral("Abilitato"), mostrato ? 1 : 0}};
    riga.descrizione = QStringLiteral("l'esame della mansione");
    Transazione t(db);
    if (!t.inizia(errore))
        return false;
    // From now on the user's choice, whatever the duplicate step did.
    if (!t.aggiornaRiga(riga, {{QStringLiteral("Abilitato"), abilitato ? 1 : 0}, {QStringLiteral("DisabilitatoDoppio"), 0}},
                        errore)) {
        *modificataAltrove = t.modificataAltrove();
        return false;
    }
    return t.conferma(errore);
}
