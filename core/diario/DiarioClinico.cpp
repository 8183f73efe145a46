/*
 * Turns visits, outcomes and vaccine doses into dated one-line entries of the diary table and
 * keeps both sides in step. AggiornaDiarioClinico gets the text and the date of each source row
 * from TestoEventoDiario and DataEventoDiario, compares them with the stored entry and inserts,
 * updates or deletes within one transaction. CancellaEventoDiario deletes a single entry and
 * reloads the trees itself, while CancellaEventiDiario works inside the caller's transaction and
 * leaves both commit and reload to him. Most failures go through fallito, which tells the user and
 * builds the result; CancellaEventiDiario only hands the error text back.
 */
#include "core/diario/DiarioClinico.h"
#include "core/archivi/Transazione.h"
#include "core/routine/Common.h"
#include "core/archivi/DatiStile.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/InfoPaziente.h"
#include "platform/Messaggi.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidgetItem>
#include <cmath>

namespace {

// The double quotes belong to the SQL: the name holds a blank and would not parse without them.
// Only this name is pasted into the statements with arg(); the values are bound.
const QString kTabella = QStringLiteral("\"Diario Clinico\"");
const QChar kOrdinale(0x00BA);  // masculine ordinal sign: "3º dose"

// lround takes halves away from zero: 0.5 becomes 1 and passes the "> 0" tests of
// TestoVisitaDiario, 0.49 becomes 0 and does not.
int arrotonda(const QVariant &valore)
{
    if (valore.isNull())
        return 0;
    return int(std::lround(valore.toDouble()));
}

// What the diary holds of one event.
struct RigaDiario {
    // The stored text as it is, so that it compares directly with what DataEventoDiario returns.
    QString data;
    QString descrizione;
    int idCodiceCim = 0;
};

// Shows the error and returns it as a result, so callers can write "return fallito(...)".
// modificato keeps its default false.
EsitoDiario fallito(const QString &errore)
{
    MessaggioDlg(QStringLiteral("Impossibile aggiornare il diario clinico.\n") + errore, mtError, mbOK, 0);
    EsitoDiario esito;
    esito.riuscito = false;
    esito.errore = errore;
    return esito;
}

// Without a main window there are no trees to refresh, and the call does nothing.
void ricaricaAlberi()
{
    if (frmPrincipale) {
        frmPrincipale->CaricaDiarioClinico();
        frmPrincipale->CaricaProblemi();
    }
}

} // namespace

void ImpostaDatiNodo(QTreeWidgetItem *nodo, const TDatiNodo &dati)
{
    nodo->setData(0, kRuoloCodiceEvento, dati.CodiceEvento);
    nodo->setData(0, kRuoloIDRecord, dati.IDRecord);
}

// A null node, or one whose roles were never set, gives 0 and 0.
TDatiNodo DatiNodo(const QTreeWidgetItem *nodo)
{
    TDatiNodo dati;
    if (nodo) {
        dati.CodiceEvento = nodo->data(0, kRuoloCodiceEvento).toInt();
        dati.IDRecord = nodo->data(0, kRuoloIDRecord).toInt();
    }
    return dati;
}

// ---- Entry texts --------------------------------------------------------------

QString TestoVisitaDiario(double peso, double altezza, double pressioneMin, double pressioneMax,
                          double frequenzaCardiaca)
{
    QString parti;
    if (arrotonda(peso) > 0)
        parti += QStringLiteral("Peso, ");
    if (arrotonda(altezza) > 0)
        parti += QStringLiteral("Alt, ");
    // A pressure is a pair: half of it is no measurement.
    if (arrotonda(pressioneMin) > 0 && arrotonda(pressioneMax) > 0)
        parti += QStringLiteral("Press, ");
    if (arrotonda(frequenzaCardiaca) > 0)
        parti += QStringLiteral("f.c.");
    // With weight and both pressures but no heart rate, parti is "Peso, Press, ": trimming takes
    // the last blank, the chop below the last comma, and the entry reads "Visita : Peso, Press".
    parti = parti.trimmed();
    if (parti.isEmpty())
        return QString();
    if (parti.endsWith(QLatin1Char(',')))
        parti.chop(1);
    return QStringLiteral("Visita : ") + parti;
}

QString TestoNumeroDose(int idNumeroDose)
{
    if (idNumeroDose >= 1 && idNumeroDose <= 5)
        return QString::number(idNumeroDose) + kOrdinale + QStringLiteral(" dose");
    if (idNumeroDose == 6)
        return QStringLiteral("dose unica");
    if (idNumeroDose == 7)
        return QStringLiteral("Richiamo");
    return QString();
}

QString TestoEventoDiario(const QSqlRecord &riga, int codiceEvento)
{
    // A field the source does not have reads as an invalid value, which then counts as 0 or as
    // empty text.
    const auto campo = [&riga](const char *nome) { return riga.value(QLatin1String(nome)); };
    switch (codiceEvento) {
    case ceVisita:
        return TestoVisitaDiario(campo("Peso").toDouble(), campo("Altezza").toDouble(),
                                 campo("PressioneArteriosaMin").toDouble(), campo("PressioneArteriosaMax").toDouble(),
                                 campo("FrequenzaCardiaca").toDouble());
    case ceEsito:
        return QStringLiteral("Esito : ") + campo("DescrizionePrestazione").toString().trimmed();
    // The fixed words keep this text, like the outcome's, from ever being empty, even with blank
    // fields. Of the three kinds handled here only a visit can lose its entry for want of text.
    case ceSomministrazione:
        return QStringLiteral("Somm. ") + TestoNumeroDose(campo("IDNumeroDose").toInt()) + QStringLiteral(" Vacc. ")
            + campo("VaccinazioneStr").toString().trimmed();
    default:
        // Therapies, requests and free prescriptions are never written here.
        return QString();
    }
}

QString DataEventoDiario(const QVariant &valore)
{
    if (valore.isNull())
        return QString();
    QDate data;
    if (valore.typeId() == QMetaType::QDate)
        data = valore.toDate();
    else if (valore.typeId() == QMetaType::QDateTime)
        data = valore.toDateTime().date();
    else {
        const QString testo = valore.toString().trimmed();
        // The first ten characters drop a time that may follow: "2024-03-05 10:30:00" is read as
        // "2024-03-05". Text in another form gets a second chance with LeggiData.
        data = QDate::fromString(testo.left(10), QStringLiteral("yyyy-MM-dd"));
        if (!data.isValid())
            data = LeggiData(testo);
    }
    return data.isValid() ? data.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// ---- Writing ------------------------------------------------------------------

EsitoDiario AggiornaDiarioClinico(const QList<QSqlRecord> &sorgente, const QString &campoChiave,
                                  const QString &campoData, bool ricostruisci, int codiceEvento)
{
    EsitoDiario esito;
    // Without a patient the default result goes back: riuscito true, modificato false and no
    // message.
    const int idPaziente = IDPazienteCorrente();
    if (idPaziente <= 0)
        return esito;  // no patient, no diary
    if (!frmDatiStile || !frmDatiStile->Connesso())
        return fallito(QStringLiteral("Archivi non aperti."));

    QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    Transazione t(db);
    QString motivo;
    if (!t.inizia(&motivo))
        return fallito(motivo);
    // Common exit for a failed statement. The transaction is told of the failure before fallito
    // opens its dialog, and motivo carries the text from one to the other.
    const auto annulla = [&](const QSqlQuery &q) {
        t.fallisci(q.lastError().text(), &motivo);
        return fallito(motivo);
    };

    bool modificato = false;
    // The event id is enough as key, because patient and kind of event are fixed for the whole
    // call. In a rebuild the map starts empty, so the first datable row of an event is inserted.
    QHash<int, RigaDiario> esistenti;
    if (ricostruisci) {
        QSqlQuery cancella(db);
        cancella.prepare(QStringLiteral("DELETE FROM %1 WHERE IDPaziente = :paziente AND CodiceEvento = :codice").arg(kTabella));
        cancella.bindValue(QStringLiteral(":paziente"), idPaziente);
        cancella.bindValue(QStringLiteral(":codice"), codiceEvento);
        if (!cancella.exec())
            return annulla(cancella);
        // Set even when the DELETE matched no row: a rebuild that succeeds reloads the trees in
        // any case.
        modificato = true;
    } else {
        QSqlQuery leggi(db);
        leggi.prepare(QStringLiteral("SELECT IDRecordEvento, Data, Descrizione, IDCodiceCIM FROM %1 "
                                     "WHERE IDPaziente = :paziente AND CodiceEvento = :codice")
                          .arg(kTabella));
        leggi.bindValue(QStringLiteral(":paziente"), idPaziente);
        leggi.bindValue(QStringLiteral(":codice"), codiceEvento);
        if (!leggi.exec())
            return annulla(leggi);
        // Should the table hold two rows for one event, the last one read stands for both; the
        // UPDATE and the DELETE below match by event, so they reach both.
        while (leggi.next())
            esistenti.insert(leggi.value(0).toInt(),
                             {leggi.value(1).toString(), leggi.value(2).toString(), leggi.value(3).toInt()});
    }

    // The three statements are prepared once and run again with new values for each source row.
    QSqlQuery inserisci(db);
    inserisci.prepare(QStringLiteral("INSERT INTO %1 (IDPaziente, Data, Descrizione, CodiceEvento, IDRecordEvento, IDCodiceCIM) "
                                     "VALUES (:paziente, :data, :descrizione, :codice, :record, :cim)")
                          .arg(kTabella));
    QSqlQuery aggiorna(db);
    aggiorna.prepare(QStringLiteral("UPDATE %1 SET Data = :data, Descrizione = :descrizione, IDCodiceCIM = :cim "
                                    "WHERE IDPaziente = :paziente AND IDRecordEvento = :record AND CodiceEvento = :codice")
                         .arg(kTabella));
    QSqlQuery cancellaEvento(db);
    cancellaEvento.prepare(QStringLiteral("DELETE FROM %1 WHERE IDPaziente = :paziente AND IDRecordEvento = :record "
                                          "AND CodiceEvento = :codice")
                               .arg(kTabella));
    // Binds the three values that identify a diary row. The placeholders have the same names in
    // all three statements, so one helper serves them whatever their order in the SQL.
    const auto chiaveRiga = [&](QSqlQuery &q, int idRecord) {
        q.bindValue(QStringLiteral(":paziente"), idPaziente);
        q.bindValue(QStringLiteral(":record"), idRecord);
        q.bindValue(QStringLiteral(":codice"), codiceEvento);
    };

    for (const QSqlRecord &riga : sorgente) {
        const int idRecord = riga.value(campoChiave).toInt();
        if (idRecord <= 0)
            continue;  // not stored yet: nothing could find its row again
        const QString testo = TestoEventoDiario(riga, codiceEvento);
        const QString data = DataEventoDiario(riga.value(campoData));
        // A missing field is not the same as a code of 0: without the field an update keeps the
        // stored code and a new entry gets 0, while a 0 in the source overwrites the stored one.
        const bool conCim = riga.contains(QStringLiteral("IDCodiceCIM"));
        const auto trovata = esistenti.constFind(idRecord);
        const bool esiste = trovata != esistenti.constEnd();

        if (testo.isEmpty() || data.isEmpty()) {
            // The event no longer says anything datable: its old entry
            // would show what is not there any more.
            if (esiste) {
                chiaveRiga(cancellaEvento, idRecord);
                if (!cancellaEvento.exec())
                    return annulla(cancellaEvento);
                // The entry must leave the map too: if the source lists the event again with a
                // valid text and date, that row has to be inserted, since an UPDATE would find
                // nothing to change.
                esistenti.erase(trovata);
                modificato = true;
            }
            continue;
        }

        const int cim = conCim ? riga.value(QStringLiteral("IDCodiceCIM")).toInt() : 0;
        if (esiste) {
            const RigaDiario &attuale = trovata.value();
            const bool cimDiverso = conCim && cim != attuale.idCodiceCim;
            // An entry already up to date is not written, so modificato stays false and a run
            // without differences leaves the trees as they are.
            if (attuale.data == data && attuale.descrizione == testo && !cimDiverso)
                continue;
            chiaveRiga(aggiorna, idRecord);
            aggiorna.bindValue(QStringLiteral(":data"), data);
            aggiorna.bindValue(QStringLiteral(":descrizione"), testo);
            aggiorna.bindValue(QStringLiteral(":cim"), conCim ? cim : attuale.idCodiceCim);
            if (!aggiorna.exec())
                return annulla(aggiorna);
            // The map follows the table, so a later source row for the same event is compared with
            // what was just written, not with the old values.
            esistenti[idRecord] = {data, testo, conCim ? cim : attuale.idCodiceCim};
        } else {
            chiaveRiga(inserisci, idRecord);
            inserisci.bindValue(QStringLiteral(":data"), data);
            inserisci.bindValue(QStringLiteral(":descrizione"), testo);
            inserisci.bindValue(QStringLiteral(":cim"), cim);
            if (!inserisci.exec())
                return annulla(inserisci);
            // A source listing an event twice gets one row.
            esistenti.insert(idRecord, {data, testo, cim});
        }
        modificato = true;
    }

    // The trees are reloaded after the commit, so they show only what was really stored. A failed
    // commit returns before that point.
    if (!t.conferma(&motivo))
        return fallito(motivo);
    esito.modificato = modificato;
    if (modificato)
        ricaricaAlberi();
    return esito;
}

// Works on the patient given by the caller, who need not be the current one, and passes its single
// statement to EseguiScrittura instead of opening a Transazione here.
EsitoDiario CancellaEventoDiario(int idPaziente, int idRecordEvento, int codiceEvento)
{
    if (!frmDatiStile || !frmDatiStile->Connesso())
        return fallito(QStringLiteral("Archivi non aperti."));
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE IDPaziente = :paziente AND IDRecordEvento = :record "
                             "AND CodiceEvento = :codice")
                  .arg(kTabella));
    q.bindValue(QStringLiteral(":paziente"), idPaziente);
    q.bindValue(QStringLiteral(":record"), idRecordEvento);
    q.bindValue(QStringLiteral(":codice"), codiceEvento);
    QString motivo;
    if (!EseguiScrittura(frmDatiStile->cnCartellaClinica(), q, &motivo))
        return fallito(motivo);
    EsitoDiario esito;
    // An event that had no entry is no error: riuscito stays true and modificato is false. The
    // trees are reloaded either way.
    esito.modificato = q.numRowsAffected() > 0;
    ricaricaAlberi();
    return esito;
}

bool CancellaEventiDiario(const QSqlDatabase &db, int idPaziente, int codiceEvento, const QList<qint64> &idRecord,
                          QString *errore)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE IDPaziente = :paziente AND IDRecordEvento = :record "
                             "AND CodiceEvento = :codice")
                  .arg(kTabella));
    // Stops at the first failure. The rows deleted before it are still part of the caller's
    // transaction, so on false he has to roll back to get them back. An empty list returns true
    // without touching the table.
    for (qint64 id : idRecord) {
        q.bindValue(QStringLiteral(":paziente"), idPaziente);
        q.bindValue(QStringLiteral(":record"), id);
        q.bindValue(QStringLiteral(":codice"), codiceEvento);
        if (!q.exec()) {
            if (errore)
                *errore = q.lastError().text();
            return false;
        }
    }
    return true;
}

void RicaricaAlberiDiario()
{
    ricaricaAlberi();
}

// ---- Reading ------------------------------------------------------------------

QList<QSqlRecord> RigheDiarioClinico(int idPaziente)
{
    // No open archive or no valid patient gives an empty list without a message; a failed query
    // gives the same list but is reported.
    QList<QSqlRecord> righe;
    if (!frmDatiStile || !frmDatiStile->Connesso() || idPaziente <= 0)
        return righe;
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    // Data is text, but "yyyy-MM-dd" sorts as text in the order of time. ID grows with each
    // insertion and settles the order within one date.
    q.prepare(QStringLiteral("SELECT Data, Descrizione, CodiceEvento, IDRecordEvento, IDCodiceCIM FROM %1 "
                             "WHERE IDPaziente = :paziente ORDER BY Data DESC, ID")
                  .arg(kTabella));
    q.bindValue(QStringLiteral(":paziente"), idPaziente);
    if (!q.exec()) {
        // An empty tree would read as a patient without events.
        MessaggioDlg(QStringLiteral("Impossibile leggere il diario clinico.\n") + q.lastError().text(), mtError, mbOK, 0);
        return righe;
    }
    while (q.next())
        righe << q.record();
    return righe;
}
