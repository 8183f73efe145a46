/*
 * Reads and writes a patient's visits together with what depends on them: the exams, the diary
 * rows and the registry's date of last visit. A visit is edited through the RigaLetta that
 * LeggiVisita fills, which then goes to SalvaVisita or EliminaVisita; both work in a transaction
 * and report through altrove a row modified elsewhere. AggiornaDatiVisite is a separate step that
 * saving does not trigger, so the caller runs it after its changes. The exams due for a role are
 * worked out from its risks and added to a visit without repeating those already there. Functions
 * that use the database return false on failure.
 */
#include "record/visite/Visite.h"
#include "core/archivi/QueryFallita.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/Transazione.h"
#include "core/diario/DiarioClinico.h"
#include "core/pazienti/InfoPaziente.h"
#include "record/esiti/Esiti.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// A whole number as the visit window reads its measurements: digits only,
// with an optional sign; anything else is no number.
bool leggiIntero(const QString &testo, int &valore)
{
    // Spaces around the number are accepted. "70,5" is refused and leaves valore at 0.
    bool ok = false;
    valore = testo.trimmed().toInt(&ok);
    return ok;
}

// Plain numbers with the decimal comma, as many decimals as they need.
QString numeroSemplice(double valore)
{
    // Format 'g' drops trailing zeros: 68.75 becomes "68,75" and 75 becomes "75". The 15 digits
    // are few enough to hide the tail of binary fractions.
    return QString::number(valore, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString descrizioneVisita(const QVariant &data)
{
    const QDate giorno = LeggiDataSql(data);
    // A visit with a missing or unreadable date is still named, just without the day.
    return giorno.isValid() ? QStringLiteral("la visita del ") + FormattaData(giorno) : QStringLiteral("la visita");
}

} // namespace

PesiCalcolati CalcolaPesi(bool maschio, const QString &altezza, const QString &peso)
{
    PesiCalcolati pesi;
    int h = 0;
    int p = 0;
    // Both measurements must be whole and above 0; otherwise the result goes back as it was built,
    // with no figure filled in. The test also keeps a height of 0 out of the division below.
    if (altezza.trimmed().isEmpty() || peso.trimmed().isEmpty() || !leggiIntero(altezza, h) || !leggiIntero(peso, p)
        || h <= 0 || p <= 0)
        return pesi;
    // Centimetres squared over 10000 are square metres: 70 kg at 175 cm gives 70 / 3.0625, shown
    // as "22,86".
    const double bmi = double(p) / (double(h) * double(h) / 10000.0);
    pesi.BMI = QString::number(bmi, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
    // Single precision with real division, as the figure has always been
    // computed: (175 - 150) / 4 is 6.25, not 6.
    const float lorentz = maschio ? float(h - 100) - float(h - 150) / 4.0f : float(h - 100) - float(h - 150) / 2.0f;
    pesi.PesoLorentz = numeroSemplice(double(lorentz));
    // Actual weight less ideal weight, so it is negative below the ideal: a man of 175 cm and 70
    // kg has 70 - 68.75, shown as "1,25".
    pesi.Scostamento = numeroSemplice(double(float(p) - lorentz));
    return pesi;
}

// The columns LeggiVisita loads into a RigaLetta. IDVisita is not among them because it is passed
// separately as the key. A new column of Visite has to be added here before it can be read through
// that row.
const QStringList kColonneVisita = {
    QStringLiteral("IDPaziente"),           QStringLiteral("DataVisita"),
    QStringLiteral("IDPeriodicitaVisita"),  QStringLiteral("Sintomi"),
    QStringLiteral("Conclusioni"),          QStringLiteral("IDCodiceCIM"),
    QStringLiteral("Peso"),                 QStringLiteral("Altezza"),
    QStringLiteral("PressioneArteriosaMax"), QStringLiteral("PressioneArteriosaMin"),
    QStringLiteral("IDBraccio"),            QStringLiteral("IDPosizionePressione"),
    QStringLiteral("FrequenzaCardiaca"),    QStringLiteral("IDRitmoCardiaco"),
    QStringLiteral("EsameObiettivo"),       QStringLiteral("IDIdoneita"),
    QStringLiteral("IdoneitaPrescrizioni"), QStringLiteral("IDTipoVIsita"),
};

bool LeggiVisite(const QSqlDatabase &db, int idPaziente, QList<QSqlRecord> &righe, QString *errore)
{
    righe.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The left joins keep visits that have no periodicity or judgement, with an empty description.
    // AggiornaDatiVisite relies on the descending order to find the newest visit in the first row.
    // Dates are text as yyyy-MM-dd, so text order is date order, and rows with a NULL date come
    // last.
    q.prepare(QStringLiteral("SELECT V.*, P.Descrizione AS DescrizionePeriodicita, I.Descrizione AS DescrizioneIdoneita"
                             " FROM Visite AS V"
                             " LEFT JOIN PeriodicitaEsami AS P ON P.IDPeriodicita = V.IDPeriodicitaVisita"
                             " LEFT JOIN ListaIdoneita AS I ON I.ID = V.IDIdoneita"
                             " WHERE V.IDPaziente = ? ORDER BY V.DataVisita DESC, V.IDVisita DESC"));
    q.addBindValue(idPaziente);
    // The list was emptied above, so after a failed query the caller holds no rows from an earlier
    // patient.
    if (!q.exec())
        return QueryFallita(q, errore);
    while (q.next())
        righe.append(q.record());
    return true;
}

bool NuovaVisita(const QSqlDatabase &db, int idPaziente, const QDate &giorno, qint64 *idVisita, QString *errore)
{
    QSqlQuery q(db);
    // A new visit starts with the right arm, sitting position, judgement 1 (the one printed as
    // "Idoneo") and rhythm 1. The measurements and texts stay NULL, and IDTipoVIsita takes the
    // table's default of 0.
    q.prepare(QStringLiteral("INSERT INTO Visite (IDPaziente, DataVisita, IDBraccio, IDIdoneita, IDPosizionePressione,"
                             " IDRitmoCardiaco) VALUES (?, ?, 0, 1, 0, 1)"));
    q.addBindValue(idPaziente);
    // The year-first form has to be kept: LeggiVisite sorts this column as text.
    q.addBindValue(giorno.toString(QStringLiteral("yyyy-MM-dd")));
    // *idVisita is set only after the insert has succeeded, so it must not be used when the
    // function returns false.
    if (!EseguiScrittura(db, q, errore))
        return false;
    *idVisita = q.lastInsertId().toLongLong();
    return true;
}

bool LeggiVisita(const QSqlDatabase &db, qint64 idVisita, RigaLetta *riga, bool *trovata, QString *errore)
{
    if (!LeggiRiga(db, QStringLiteral("Visite"), QStringLiteral("IDVisita"), idVisita, kColonneVisita, riga, trovata,
                   errore))
        return false;
    // A visit that is not there does not make the function fail, so the caller has to check
    // *trovata as well as the result. The description is set only for a row that was found.
    if (*trovata)
        riga->descrizione = descrizioneVisita(riga->valore(QStringLiteral("DataVisita")));
    return true;
}

bool SalvaVisita(const QSqlDatabase &db, RigaLetta &riga, const QList<QPair<QString, QVariant>> &nuovi, bool *altrove,
                 QString *errore)
{
    *altrove = false;
    // Without a difference from the values read, nothing is written and no transaction is opened.
    // A change made elsewhere in the meantime is not looked for in that case.
    if (riga.contieneGia(nuovi))
        return true;
    Transazione t(db);
    if (!t.inizia(errore))
        return false;
    // When the update fails, *altrove tells the caller whether the cause was a row modified
    // elsewhere or some other error.
    if (!t.aggiornaRiga(riga, nuovi, errore)) {
        *altrove = t.modificataAltrove();
        return false;
    }
    if (!t.conferma(errore))
        return false;
    // Only after the commit does the row in memory take the new values. After a failure it still
    // holds those that were read, and the next save compares against them.
    riga.applica(nuovi);
    return true;
}

bool EliminaVisita(const QSqlDatabase &db, int idPaziente, const RigaLetta &visita, bool *altrove, QString *errore)
{
    *altrove = false;
    const qint64 idVisita = visita.chiave.toLongLong();
    Transazione t(db);
    if (!t.inizia(errore))
        return false;
    // The exams stay, but their diary rows would open nothing any more: the
    // outcomes are listed only under their visit.
    QList<qint64> esami;
    // The exams are looked up by visit because their diary rows are keyed by IDEsitoGen, not by
    // IDVisita.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT IDEsitoGen FROM \"Esiti Generici\" WHERE IDVisita = ?"));
    q.addBindValue(idVisita);
    if (!q.exec())
        return t.fallisci(q.lastError().text(), errore);
    while (q.next())
        esami.append(q.value(0).toLongLong());
    QString motivo;
    // Diary rows and visit are deleted in one transaction, so a failure at any step must not leave
    // the visit without its diary rows or the other way round. The visit's own diary row has the
    // IDVisita as its key.
    if (!CancellaEventiDiario(db, idPaziente, ceVisita, {idVisita}, &motivo)
        || !CancellaEventiDiario(db, idPaziente, ceEsito, esami, &motivo))
        return t.fallisci(motivo, errore);
    if (!t.cancellaRiga(visita, errore)) {
        *altrove = t.modificataAltrove();
        return false;
    }
    if (!t.conferma(errore))
        return false;
    // Reloaded only after the commit, so the trees are not rebuilt for a deletion that failed.
    RicaricaAlberiDiario();
    return true;
}

bool AggiornaDatiVisite(const QSqlDatabase &db, int idPaziente, QString *errore)
{
    QList<QSqlRecord> visite;
    if (!LeggiVisite(db, idPaziente, visite, errore))
        return false;
    // The diary reports its own failure; the date is written all the same,
    // unless the archives are no longer this program's: the user has been
    // told that already, and the date would be refused for the same reason.
    const EsitoDiario diario =
        AggiornaDiarioClinico(visite, QStringLiteral("IDVisita"), QStringLiteral("DataVisita"), false, ceVisita);
    // The case is recognised by how the message begins, so the diary's error has to keep that text
    // at its start. Any other diary failure does not stop the function, which can still return
    // true.
    if (!diario.riuscito && diario.errore.startsWith(TestoArchiviSostituiti())) {
        // False with an empty errore tells the caller that there is nothing more to show.
        if (errore)
            errore->clear();
        return false;
    }
    // The newest visit comes first; one without a date is never newest.
    if (!visite.isEmpty() && !visite.first().value(QStringLiteral("DataVisita")).toString().isEmpty()) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE Anagrafica SET DataUltimaVisita = ? WHERE IDPaziente = ?"));
        // The stored text is copied as it is, so the registry holds the date in the same form as
        // Visite.
        q.addBindValue(visite.first().value(QStringLiteral("DataVisita")).toString());
        q.addBindValue(idPaziente);
        if (!EseguiScrittura(db, q, errore))
            return false;
    }
    // The form may not exist, and it is refreshed only if the patient is the current one. This
    // happens even when no date was written above.
    if (frmDatiStile && idPaziente == IDPazienteCorrente())
        frmDatiStile->RiapriAnagrafica();
    return true;
}

bool LeggiEsamiVisita(const QSqlDatabase &db, qint64 idVisita, QList<EsameVisita> &esami, QString *errore)
{
    esami.clear();
    QSqlQuery q(db);
    // The inner join leaves out results whose code is not in Prestazioni. EsamiDaMansione joins
    // the same table, so such a code cannot be among the exams to add either. The order is that of
    // IDEsitoGen.
    q.prepare(QStringLiteral("SELECT EG.IDEsitoGen, EG.CodicePrestazione, P.Descrizione, EG.DataEsecuzione"
                             " FROM \"Esiti Generici\" AS EG"
                             " JOIN Prestazioni AS P ON P.CodicePrestazione = EG.CodicePrestazione"
                             " WHERE EG.IDVisita = ? ORDER BY EG.IDEsitoGen"));
    q.addBindValue(idVisita);
    if (!q.exec())
        return QueryFallita(q, errore);
    while (q.next())
        esami.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString(),
                      LeggiDataSql(q.value(3))});
    return true;
}

bool ListaPeriodicitaMansione(const QSqlDatabase &db, int idMansione, QList<VoceLookup> &voci, QString *errore)
{
    voci.clear();
    // Only the enabling rows of this role's own risks count: an exam enabled
    // for another role that shares the risk says nothing of this one.
    QSqlQuery q(db);
    // Several exams often share a periodicity; DISTINCT makes them one entry, so three exams with
    // periodicities 2, 2 and 4 give two entries.
    q.prepare(QStringLiteral("SELECT DISTINCT E.IDPeriodicita, P.Descrizione FROM RischiMansioni AS RM"
                             " JOIN AbilitazioneEsamiRischi AS A ON A.IDRischioMansione = RM.IDRischioMansione"
                             " JOIN EsamiRischi AS E ON E.IDEsameRischio = A.IDEsameRischio AND E.IDRischio = RM.IDRischio"
                             " JOIN PeriodicitaEsami AS P ON P.IDPeriodicita = E.IDPeriodicita"
                             " WHERE RM.IDMansione = ? AND A.Abilitato <> 0 ORDER BY E.IDPeriodicita"));
    q.addBindValue(idMansione);
    if (!q.exec())
        return QueryFallita(q, errore);
    while (q.next())
        voci.append({q.value(0).toInt(), q.value(1).toString()});
    return true;
}

bool EsamiDaMansione(const QSqlDatabase &db, int idMansione, int idPeriodicita, QList<EsameRichiesto> &esami,
                     QString *errore)
{
    esami.clear();
    QSqlQuery q(db);
    // The path runs from the role's risks to their enabling rows, then to the exams of that same
    // risk and their type. Only enabled exams with exactly the periodicity asked for are returned.
    q.prepare(QStringLiteral("SELECT E.CodicePrestazione, P.TipoPrestazione FROM RischiMansioni AS RM"
                             " JOIN AbilitazioneEsamiRischi AS A ON A.IDRischioMansione = RM.IDRischioMansione"
                             " JOIN EsamiRischi AS E ON E.IDEsameRischio = A.IDEsameRischio AND E.IDRischio = RM.IDRischio"
                             " JOIN Prestazioni AS P ON P.CodicePrestazione = E.CodicePrestazione"
                             " WHERE RM.IDMansione = ? AND A.Abilitato <> 0 AND E.IDPeriodicita = ?"
                             " ORDER BY RM.IDRischioMansione, E.IDEsameRischio"));
    q.addBindValue(idMansione);
    q.addBindValue(idPeriodicita);
    if (!q.exec())
        return QueryFallita(q, errore);
    // An exam required by two risks comes back twice. The first row wins, so codes 12, 15, 12 give
    // 12 and 15, in the order of the role's risks.
    QSet<qint64> visti;
    while (q.next()) {
        const qint64 codice = q.value(0).toLongLong();
        if (visti.contains(codice))
            continue;
        visti.insert(codice);
        // Only the exact text "C" gives true; another type or a NULL gives false.
        esami.append({codice, q.value(1).toString() == QLatin1String("C")});
    }
    return true;
}

bool AggiungiEsamiDaMansione(const QSqlDatabase &db, int idPaziente, qint64 idVisita, int idMansione,
                             int idPeriodicita, int *aggiunti, QString *errore)
{
    // Zeroed at the start and set again only after the commit, so a failed run never reports exams
    // that were not kept. The pointer may be null.
    if (aggiunti)
        *aggiunti = 0;
    QList<EsameRichiesto> richiesti;
    if (!EsamiDaMansione(db, idMansione, idPeriodicita, richiesti, errore))
        return false;
    Transazione t(db);
    if (!t.inizia(errore))
        return false;
    // Read inside the transaction: what another window added meanwhile
    // counts as already there.
    QList<EsameVisita> presenti;
    QString motivo;
    if (!LeggiEsamiVisita(db, idVisita, presenti, &motivo))
        return t.fallisci(motivo, errore);
    // The comparison is by exam code alone: an exam already on the visit is not added again,
    // whether or not it has been carried out.
    QSet<qint64> codici;
    for (const EsameVisita &e : std::as_const(presenti))
        codici.insert(e.CodicePrestazione);
    int n = 0;
    for (const EsameRichiesto &e : std::as_const(richiesti)) {
        if (codici.contains(e.CodicePrestazione))
            continue;
        // The first failure ends the whole run through fallisci, so the exams are meant to be
        // added all together or not at all.
        if (!AggiungiEsito(db, idPaziente, e.CodicePrestazione, QVariant(), e.Composta, idVisita, nullptr, &motivo))
            return t.fallisci(motivo, errore);
        // Keeps the set in step with what was just added. With 12, 15 and 20 required and 15
        // already there, n ends at 2.
        codici.insert(e.CodicePrestazione);
        ++n;
    }
    if (!t.conferma(errore))
        return false;
    if (aggiunti)
        *aggiunti = n;
    return true;
}
