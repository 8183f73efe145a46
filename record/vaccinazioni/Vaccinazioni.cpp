/*
 * Reads and writes a patient's vaccinations and their doses, and derives from the doses the state,
 * the deadlines and the diary rows. Every row read keeps in letta its values as the archive held
 * them, and saving compares the new values with those to leave unchanged rows alone.
 * CreaVaccinazioniMancanti supplies the rows that the reads then return; CalcolaStato works in
 * memory and writes nothing. SalvaVaccinazione puts the vaccination, its doses and their deadlines
 * in one transaction. The diary is written apart from it, from a fresh read of the doses.
 */
#include "record/vaccinazioni/Vaccinazioni.h"
#include "core/archivi/QueryFallita.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/Transazione.h"
#include "core/diario/DiarioClinico.h"
#include "core/routine/Common.h"
#include "platform/SqliteItaliano.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kTabellaVaccinazioni = QStringLiteral("Vaccinazioni");
const QString kTabellaSomministrazioni = QStringLiteral("Somministrazioni Vaccinazioni");

// leggiVaccinazioni pairs the name at index c with result column 1 + c, so this order must match
// its SELECT: IDPaziente, index 0, is column 1. A column added in one place must be added in the
// other and in valoriVaccinazione.
const QStringList kColonneVaccinazione = {QStringLiteral("IDPaziente"), QStringLiteral("IDVaccino"),
                                          QStringLiteral("Stato"), QStringLiteral("DataEffettuata"),
                                          QStringLiteral("Note")};
// LeggiSomministrazioni builds its SELECT from this list, so positions there follow by themselves.
// valoriSomministrazione has to name the same columns.
const QStringList kColonneSomministrazione = {
    QStringLiteral("IDVaccinazione"),       QStringLiteral("IDNumeroDose"),
    QStringLiteral("NomeVaccino"),          QStringLiteral("DataSomministrazione"),
    QStringLiteral("DataPreparazione"),     QStringLiteral("DataScadenza"),
    QStringLiteral("NumeroLotto"),          QStringLiteral("ReazioneLocale"),
    QStringLiteral("IDReazioneVaccinazione"), QStringLiteral("DataSuccessivaSomministrazione"),
    QStringLiteral("InserisciInScadenze"),  QStringLiteral("Note")};

// An invalid date becomes a NULL of text type, not an empty string. A valid one is stored as ISO
// text, 5 March 2024 as 2024-03-05, which sorts as text in date order.
QVariant dataSqlOTestoNull(const QDate &data)
{
    return data.isValid() ? QVariant(data.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant(QMetaType::fromType<QString>());
}

// A missing number stays NULL instead of turning into 0, which toLongLong would give.
QVariant interoONullo(const QVariant &v)
{
    return v.isNull() ? QVariant(QMetaType::fromType<qlonglong>()) : QVariant(v.toLongLong());
}

QString descrizioneVaccinazione(const QString &nome)
{
    return QStringLiteral("la vaccinazione ") + nome;
}

// The patient is the one the caller passes, not v.IDPaziente. The same list serves for the
// comparison with the row read and for the update.
QList<QPair<QString, QVariant>> valoriVaccinazione(int idPaziente, const Vaccinazione &v)
{
    return {{QStringLiteral("IDPaziente"), idPaziente},
            {QStringLiteral("IDVaccino"), v.IDVaccino},
            {QStringLiteral("Stato"), v.Stato},
            {QStringLiteral("DataEffettuata"), dataSqlOTestoNull(v.DataEffettuata)},
            {QStringLiteral("Note"), TestoONullo(v.Note)}};
}

// The vaccination's id is a parameter because the dose read from the archive does not carry it as
// a field. Both flags are stored as 1 or 0, and the list serves new doses and existing ones alike.
QList<QPair<QString, QVariant>> valoriSomministrazione(qint64 idVaccinazione, const Somministrazione &s)
{
    return {{QStringLiteral("IDVaccinazione"), idVaccinazione},
            {QStringLiteral("IDNumeroDose"), interoONullo(s.IDNumeroDose)},
            {QStringLiteral("NomeVaccino"), TestoONullo(s.NomeVaccino)},
            {QStringLiteral("DataSomministrazione"), dataSqlOTestoNull(s.DataSomministrazione)},
            {QStringLiteral("DataPreparazione"), dataSqlOTestoNull(s.DataPreparazione)},
            {QStringLiteral("DataScadenza"), dataSqlOTestoNull(s.DataScadenza)},
            {QStringLiteral("NumeroLotto"), TestoONullo(s.NumeroLotto)},
            {QStringLiteral("ReazioneLocale"), s.ReazioneLocale ? 1 : 0},
            {QStringLiteral("IDReazioneVaccinazione"), interoONullo(s.IDReazioneVaccinazione)},
            {QStringLiteral("DataSuccessivaSomministrazione"), dataSqlOTestoNull(s.DataSuccessivaSomministrazione)},
            {QStringLiteral("InserisciInScadenze"), s.InserisciInScadenze ? 1 : 0},
            {QStringLiteral("Note"), TestoONullo(s.Note)}};
}

} // namespace

// A state outside the three known ones gives an empty text.
QString StatoStr(int stato)
{
    switch (stato) {
    case svNonEffettuata:
        return QStringLiteral("Non effettuata");
    case svInCorso:
        return QStringLiteral("In corso");
    case svEffettuata:
        return QStringLiteral("Effettuata");
    default:
        return QString();
    }
}

// The age is worked out when both dates are valid; a vaccination without a date gets an empty
// text.
QString EtaStr(const QDate &nascita, const QDate &dataEffettuata)
{
    if (!nascita.isValid() || !dataEffettuata.isValid())
        return QString();
    return TestoEta(nascita, dataEffettuata);
}

// Done is tested first, so a mandatory vaccination already done is blue. Mandatory and not done or
// in progress is red, and the others are black.
QColor ColoreVaccinazione(int stato, bool obbligatorio)
{
    if (stato == svEffettuata)
        return QColor(Qt::blue);
    if (obbligatorio)
        return QColor(Qt::red);
    return QColor(Qt::black);
}

bool CreaVaccinazioniMancanti(const QSqlDatabase &db, int idPaziente, int *aggiunte, QString *errore)
{
    // Set to 0 at once and to the real count after the commit, so a failed call does not report
    // rows that were not kept.
    if (aggiunte)
        *aggiunte = 0;
    Transazione t(db);
    if (!t.inizia(errore))
        return false;
    // Read inside the transaction: a row another workstation added meanwhile
    // is not added twice (the unique index would refuse it anyway).
    QSqlQuery q(db);
    // With vaccines 1, 2 and 3 in the catalogue and a row for 2 alone, the result is 1 and 3. When
    // nothing is missing the loop below does nothing and the call succeeds with a count of 0.
    q.prepare(QStringLiteral("SELECT L.IDVaccino FROM ListaVaccini AS L WHERE NOT EXISTS"
                             " (SELECT 1 FROM Vaccinazioni AS V WHERE V.IDPaziente = ? AND V.IDVaccino = L.IDVaccino)"
                             " ORDER BY L.IDVaccino"));
    q.addBindValue(idPaziente);
    if (!q.exec())
        return t.fallisci(q.lastError().text(), errore);
    // The ids are collected before the first insert, so the query on Vaccinazioni is not being
    // walked while the table changes.
    QList<int> mancanti;
    while (q.next())
        mancanti.append(q.value(0).toInt());
    QSqlQuery ins(db);
    ins.prepare(QStringLiteral("INSERT INTO Vaccinazioni (IDPaziente, IDVaccino, Stato) VALUES (?, ?, 0)"));
    // The statement is prepared once; after an exec the positional values start again from the
    // first placeholder.
    for (int idVaccino : std::as_const(mancanti)) {
        ins.addBindValue(idPaziente);
        ins.addBindValue(idVaccino);
        if (!ins.exec())
            return t.fallisci(ins.lastError().text(), errore);
    }
    if (!t.conferma(errore))
        return false;
    if (aggiunte)
        *aggiunte = int(mancanti.size());
    return true;
}

namespace {

// filtro goes into the SQL as a column name and cannot be bound, so it must stay a literal chosen
// by the callers in this file. valore is bound.
bool leggiVaccinazioni(const QSqlDatabase &db, const QString &filtro, const QVariant &valore,
                       QList<Vaccinazione> &righe, QString *errore)
{
    righe.clear();
    QSqlQuery q(db);
    // The rows are walked once from first to last, so the query need not cache them. It has to be
    // set before the query is executed.
    q.setForwardOnly(true);
    // The LEFT JOIN keeps a vaccination whose vaccine is no longer in the catalogue: its name is
    // then empty and it counts as not mandatory. SQLite sorts such rows first; equal names follow
    // the id.
    q.prepare(QStringLiteral("SELECT V.IDVaccinazione, V.IDPaziente, V.IDVaccino, V.Stato, V.DataEffettuata, V.Note,"
                             " L.Nome, L.Obbligatorio FROM Vaccinazioni AS V"
                             " LEFT JOIN ListaVaccini AS L ON L.IDVaccino = V.IDVaccino"
                             " WHERE V.%1 = ? ORDER BY L.Nome COLLATE NOCASE, V.IDVaccinazione")
                  .arg(filtro));
    q.addBindValue(valore);
    if (!q.exec())
        return QueryFallita(q, errore);
    while (q.next()) {
        Vaccinazione v;
        v.IDVaccinazione = q.value(0).toLongLong();
        v.IDPaziente = q.value(1).toInt();
        v.IDVaccino = q.value(2).toInt();
        v.Stato = q.value(3).toInt();
        v.DataEffettuata = LeggiDataSql(q.value(4));
        v.Note = q.value(5).toString();
        v.VaccinoStr = q.value(6).toString();
        v.Obbligatorio = q.value(7).toInt() != 0;
        v.letta.tabella = kTabellaVaccinazioni;
        v.letta.colonnaChiave = QStringLiteral("IDVaccinazione");
        v.letta.chiave = v.IDVaccinazione;
        // The values are kept as the query gave them, not as converted into the fields, for the
        // comparison made when saving.
        for (int c = 0; c < kColonneVaccinazione.size(); ++c)
            v.letta.valori.append({kColonneVaccinazione.at(c), q.value(1 + c)});
        v.letta.descrizione = descrizioneVaccinazione(v.VaccinoStr);
        righe.append(v);
    }
    return true;
}

} // namespace

bool LeggiVaccinazioni(const QSqlDatabase &db, int idPaziente, QList<Vaccinazione> &righe, QString *errore)
{
    return leggiVaccinazioni(db, QStringLiteral("IDPaziente"), idPaziente, righe, errore);
}

bool LeggiVaccinazione(const QSqlDatabase &db, qint64 idVaccinazione, Vaccinazione *riga, bool *trovata,
                       QString *errore)
{
    QList<Vaccinazione> righe;
    if (!leggiVaccinazioni(db, QStringLiteral("IDVaccinazione"), idVaccinazione, righe, errore))
        return false;
    *trovata = !righe.isEmpty();
    // A missing row is not an error: the result is true with trovata false, and riga is left
    // untouched. False is returned when the query itself failed.
    if (*trovata)
        *riga = righe.first();
    return true;
}

bool LeggiSomministrazioni(const QSqlDatabase &db, qint64 idVaccinazione, QList<Somministrazione> &dosi,
                           QString *errore)
{
    dosi.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The order by id is the order of entry, and CalcolaStato depends on the order of the list it
    // gets.
    q.prepare(QStringLiteral("SELECT IDSomministrazione, %1 FROM \"Somministrazioni Vaccinazioni\""
                             " WHERE IDVaccinazione = ? ORDER BY IDSomministrazione")
                  .arg(kColonneSomministrazione.join(QStringLiteral(", "))));
    q.addBindValue(idVaccinazione);
    if (!q.exec())
        return QueryFallita(q, errore);
    while (q.next()) {
        Somministrazione s;
        s.IDSomministrazione = q.value(0).toLongLong();
        const auto campo = [&q](const char *nome) { return q.value(QLatin1String(nome)); };
        // An unset dose number stays a null QVariant, so it is written back as NULL and not as 0.
        s.IDNumeroDose = campo("IDNumeroDose").isNull() ? QVariant() : QVariant(campo("IDNumeroDose").toInt());
        s.NomeVaccino = campo("NomeVaccino").toString();
        s.DataSomministrazione = LeggiDataSql(campo("DataSomministrazione"));
        s.DataPreparazione = LeggiDataSql(campo("DataPreparazione"));
        s.DataScadenza = LeggiDataSql(campo("DataScadenza"));
        s.NumeroLotto = campo("NumeroLotto").toString();
        s.ReazioneLocale = campo("ReazioneLocale").toInt() != 0;
        s.IDReazioneVaccinazione = campo("IDReazioneVaccinazione").isNull()
            ? QVariant()
            : QVariant(campo("IDReazioneVaccinazione").toInt());
        s.DataSuccessivaSomministrazione = LeggiDataSql(campo("DataSuccessivaSomministrazione"));
        s.InserisciInScadenze = campo("InserisciInScadenze").toInt() != 0;
        s.Note = campo("Note").toString();
        s.letta.tabella = kTabellaSomministrazioni;
        s.letta.colonnaChiave = QStringLiteral("IDSomministrazione");
        s.letta.chiave = s.IDSomministrazione;
        // Column 0 is the id, so the list's columns start at 1.
        for (int c = 0; c < kColonneSomministrazione.size(); ++c)
            s.letta.valori.append({kColonneSomministrazione.at(c), q.value(1 + c)});
        // Without a valid date the description leaves the date out.
        s.letta.descrizione = s.DataSomministrazione.isValid()
            ? QStringLiteral("la somministrazione del ") + FormattaData(s.DataSomministrazione)
            : QStringLiteral("la somministrazione");
        dosi.append(s);
    }
    return true;
}

// 0 stands both for a dose that does not exist and for a failed query; the caller cannot tell them
// apart.
qint64 IDSomm2IDVacc(const QSqlDatabase &db, qint64 idSomministrazione)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT IDVaccinazione FROM \"Somministrazioni Vaccinazioni\" WHERE IDSomministrazione = ?"));
    q.addBindValue(idSomministrazione);
    if (!q.exec() || !q.next())
        return 0;
    return q.value(0).toLongLong();
}

// Numbers 5, 6 and 7 complete the vaccination. Doses 1 and 2 give in progress with no date; doses
// 1, 2 and 5 give done on the date of dose 5. When several complete it, the last in the list sets
// the date. An empty list leaves the state passed in as it is.
void CalcolaStato(const QList<Somministrazione> &dosi, int &stato, QDate &dataEffettuata)
{
    bool completa = false;
    QDate data;
    for (const Somministrazione &s : dosi) {
        // A dose without a number counts as 0: it does not complete the vaccination, but it is
        // enough to put it in progress.
        const int dose = s.IDNumeroDose.isNull() ? 0 : s.IDNumeroDose.toInt();
        if (dose == 5 || dose == 6 || dose == 7) {
            completa = true;
            data = s.DataSomministrazione;
        }
    }
    if (completa) {
        stato = svEffettuata;
        dataEffettuata = data;
    } else if (!dosi.isEmpty()) {
        stato = svInCorso;
        dataEffettuata = QDate();
    }
    // This matters for an empty list: a state of not done loses its date, while the other two keep
    // what the caller passed.
    if (stato == svNonEffettuata)
        dataEffettuata = QDate();
}

// The steps go from the vaccination to the removed doses, the remaining doses, the deadlines and
// the commit. vaccinazione and dosi are changed after the commit alone, so a failed save leaves
// them as they were and it can be tried again. altrove is set when a row could not be updated or
// deleted because it was changed elsewhere.
bool SalvaVaccinazione(const QSqlDatabase &db, int idPaziente, Vaccinazione &vaccinazione,
                       QList<Somministrazione> &dosi, const QList<Somministrazione> &eliminate, bool *altrove,
                       QString *errore)
{
    *altrove = false;
    Transazione t(db);
    if (!t.inizia(errore))
        return false;
    // Used after a failed update or delete, where the cause may be a change made elsewhere; failed
    // inserts and queries go through fallisci instead.
    const auto altrovePoi = [&]() {
        *altrove = t.modificataAltrove();
        return false;
    };

    const QList<QPair<QString, QVariant>> nuoviVaccinazione = valoriVaccinazione(idPaziente, vaccinazione);
    // A row that already holds the new values is not written; the update is tried when they
    // differ.
    if (!vaccinazione.letta.contieneGia(nuoviVaccinazione)
        && !t.aggiornaRiga(vaccinazione.letta, nuoviVaccinazione, errore))
        return altrovePoi();

    // A dose added and removed in the same window has no id yet, so there is no row to delete.
    for (const Somministrazione &s : eliminate)
        if (s.IDSomministrazione > 0 && !t.cancellaRiga(s.letta, errore))
            return altrovePoi();

    // The doses first: a new dose has its id only once written, and its
    // deadline is linked to that id.
    QList<qint64> nuoviId;
    // nuoviId and valoriScritti get one entry per dose in the order of dosi; the loops below rely
    // on the shared index.
    QList<QList<QPair<QString, QVariant>>> valoriScritti;
    for (const Somministrazione &s : std::as_const(dosi)) {
        const QList<QPair<QString, QVariant>> valori = valoriSomministrazione(vaccinazione.IDVaccinazione, s);
        valoriScritti.append(valori);
        // A positive id means the dose is already in the archive: it is compared and updated, and
        // the insert below is skipped.
        if (s.IDSomministrazione > 0) {
            nuoviId.append(s.IDSomministrazione);
            if (!s.letta.contieneGia(valori) && !t.aggiornaRiga(s.letta, valori, errore))
                return altrovePoi();
            continue;
        }
        // Names and placeholders are built from the same list that is bound below, so the order of
        // the values matches.
        QStringList colonne, segnaposto;
        for (const auto &coppia : valori) {
            colonne << IdentificatoreSql(coppia.first);
            segnaposto << QStringLiteral("?");
        }
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO \"Somministrazioni Vaccinazioni\" (%1) VALUES (%2)")
                      .arg(colonne.join(QStringLiteral(", ")), segnaposto.join(QStringLiteral(", "))));
        for (const auto &coppia : valori)
            q.addBindValue(coppia.second);
        if (!q.exec())
            return t.fallisci(q.lastError().text(), errore);
        // Read before the connection inserts another row, since SQLite keeps the id of the last
        // insert alone.
        nuoviId.append(q.lastInsertId().toLongLong());
    }

    // The deadlines of the next doses. Only a deadline this window links to
    // a dose is taken over: one entered by hand may carry the same number.
    QString nome;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT Nome FROM ListaVaccini WHERE IDVaccino = ?"));
        q.addBindValue(vaccinazione.IDVaccino);
        if (!q.exec())
            return t.fallisci(q.lastError().text(), errore);
        // If the vaccine is no longer in the catalogue the name stays empty and the deadline is
        // still written.
        if (q.next())
            nome = q.value(0).toString();
    }
    for (int i = 0; i < dosi.size(); ++i) {
        const Somministrazione &s = dosi.at(i);
        if (!s.InserisciInScadenze)
            continue;
        QSqlQuery cerca(db);
        // The number alone is not enough, because records of another type can have the same id. If
        // several deadlines match, the one with the lowest id is used.
        cerca.prepare(QStringLiteral("SELECT IDScadenza FROM Scadenze WHERE IDRecordCollegato = ?"
                                     " AND TipoRecordCollegato = ? ORDER BY IDScadenza"));
        cerca.addBindValue(nuoviId.at(i));
        cerca.addBindValue(kTipoScadenzaSomministrazione);
        if (!cerca.exec())
            return t.fallisci(cerca.lastError().text(), errore);
        const bool esiste = cerca.next();
        QSqlQuery q(db);
        if (esiste) {
            // Both statements begin with patient, date and description, which are bound once
            // below; only the last values differ. Segnala goes back to 1 on an existing deadline
            // too.
            q.prepare(QStringLiteral("UPDATE Scadenze SET IDPaziente = ?, Data = ?, Descrizione = ?, Segnala = 1"
                                     " WHERE IDScadenza = ?"));
        } else {
            q.prepare(QStringLiteral("INSERT INTO Scadenze (IDPaziente, Data, Descrizione, Segnala, IDRecordCollegato,"
                                     " TipoRecordCollegato) VALUES (?, ?, ?, 1, ?, ?)"));
        }
        q.addBindValue(idPaziente);
        q.addBindValue(dataSqlOTestoNull(s.DataSuccessivaSomministrazione));
        q.addBindValue(QStringLiteral("Vaccinazione ") + nome);
        if (esiste) {
            // cerca is still on the row found above, so its id can be read here.
            q.addBindValue(cerca.value(0));
        } else {
            q.addBindValue(nuoviId.at(i));
            q.addBindValue(kTipoScadenzaSomministrazione);
        }
        if (!q.exec())
            return t.fallisci(q.lastError().text(), errore);
    }

    if (!t.conferma(errore))
        return false;

    // What the archive now holds is what the window read.
    vaccinazione.letta.valori = nuoviVaccinazione;
    // The doses just inserted receive their id and the values written. Saving the same list again
    // then compares or updates them instead of inserting them a second time.
    for (int i = 0; i < dosi.size(); ++i) {
        Somministrazione &s = dosi[i];
        s.IDSomministrazione = nuoviId.at(i);
        s.letta.tabella = kTabellaSomministrazioni;
        s.letta.colonnaChiave = QStringLiteral("IDSomministrazione");
        s.letta.chiave = s.IDSomministrazione;
        s.letta.valori = valoriScritti.at(i);
    }
    return true;
}

// Unlike the list, this uses inner joins: a vaccination without doses gives no row, nor does a
// dose whose vaccine is no longer in the catalogue. The records are copies and outlive the query.
bool SomministrazioniPerDiario(const QSqlDatabase &db, int idPaziente, QList<QSqlRecord> &righe, QString *errore)
{
    righe.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT S.IDNumeroDose, S.DataSomministrazione, L.Nome AS VaccinazioneStr,"
                             " S.IDSomministrazione FROM Vaccinazioni AS V"
                             " JOIN \"Somministrazioni Vaccinazioni\" AS S ON S.IDVaccinazione = V.IDVaccinazione"
                             " JOIN ListaVaccini AS L ON L.IDVaccino = V.IDVaccino"
                             " WHERE V.IDPaziente = ? ORDER BY S.IDSomministrazione"));
    q.addBindValue(idPaziente);
    if (!q.exec())
        return QueryFallita(q, errore);
    while (q.next())
        righe.append(q.record());
    return true;
}

// True means that the doses were read and handed to the diary, not that the diary was written. The
// two column names passed must match those in the SELECT of SomministrazioniPerDiario.
bool AggiornaDiarioVaccinazioni(const QSqlDatabase &db, int idPaziente, QString *errore)
{
    QList<QSqlRecord> righe;
    if (!SomministrazioniPerDiario(db, idPaziente, righe, errore))
        return false;
    // The diary shows its own failure.
    AggiornaDiarioClinico(righe, QStringLiteral("IDSomministrazione"), QStringLiteral("DataSomministrazione"), true,
                          ceSomministrazione);
    return true;
}

namespace {

// Expects the id in the first column and the text in the second. A failed query gives an empty
// list, just like an empty table. The SQL is run as it comes, so callers pass fixed text.
QList<VoceLookup> voci(const QSqlDatabase &db, const QString &sql)
{
    QList<VoceLookup> risultato;
    QSqlQuery q(db);
    if (!q.exec(sql))
        return risultato;
    while (q.next())
        risultato.append(VoceLookup{q.value(0).toInt(), q.value(1).toString()});
    return risultato;
}

} // namespace

// The entries follow their id, not the alphabet.
QList<VoceLookup> VociDosiVaccinazione(const QSqlDatabase &db)
{
    return voci(db, QStringLiteral("SELECT IDNumeroDoseVaccinazione, Descrizione FROM ListaDosiVaccinazione"
                                   " ORDER BY IDNumeroDoseVaccinazione"));
}

QList<VoceLookup> VociReazioniVaccinazione(const QSqlDatabase &db)
{
    return voci(db, QStringLiteral("SELECT IDReazioneVaccinazione, Descrizione FROM ListaReazioniVaccinazione"
                                   " ORDER BY IDReazioneVaccinazione"));
}
