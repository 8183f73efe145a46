/*
 * Reads, stores, saves and deletes the single appointment that the editor works on, and does the
 * arithmetic for its length and alarm. A RigaLetta, the row exactly as last read, travels with the
 * Appuntamento: Leggi and Inserisci fill it, while Salva and Elimina hand it back to the
 * transaction, which refuses the write when the archive no longer matches it. Inserisci stores a
 * new appointment with a mark, and the first Salva clears it. The closing functions deal with rows
 * still bearing that mark, telling whether another program holds one and describing them to the
 * shared code in core/archivi.
 */
#include "practice/planner/ArchivioAppuntamento.h"
#include "core/archivi/QueryFallita.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/RigheDaConfermare.h"
#include "core/archivi/Transazione.h"
#include "platform/Orologio.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// An invalid date becomes an SQL NULL instead of an empty text, so an appointment without an alarm
// has no value in AvvertiInData.
QVariant dataOraArchivioAppuntamento(const QDateTime &d)
{
    return d.isValid() ? QVariant(TestoDataOraSql(d)) : QVariant();
}

// Binds the eleven placeholders of the INSERT in Inserisci by name; the twelfth, :marca, is bound
// there because the mark is not part of an Appuntamento.
void vincola(QSqlQuery &q, const Appuntamento &a)
{
    q.bindValue(QStringLiteral(":inizio"), dataOraArchivioAppuntamento(a.Inizio));
    q.bindValue(QStringLiteral(":fine"), dataOraArchivioAppuntamento(a.Fine));
    q.bindValue(QStringLiteral(":titolo"), a.Titolo);
    q.bindValue(QStringLiteral(":testo"), a.Testo);
    q.bindValue(QStringLiteral(":risorsa"), a.IDRisorsa);
    q.bindValue(QStringLiteral(":medico"), a.IDMedico);
    q.bindValue(QStringLiteral(":tipo"), a.IDTipoAppuntamento);
    q.bindValue(QStringLiteral(":paziente"), a.IDPaziente);
    q.bindValue(QStringLiteral(":flash"), a.Flash ? 1 : 0);
    q.bindValue(QStringLiteral(":promemoria"), a.Promemoria ? 1 : 0);
    q.bindValue(QStringLiteral(":avverti"), dataOraArchivioAppuntamento(a.AvvertiInData));
}

// Expects a query whose first column is an integer id and whose second is the text to show. A
// failed query gives an empty list, so the caller cannot tell it from an empty table.
QList<VoceElenco> elenco(const QSqlDatabase &db, const QString &sql)
{
    QList<VoceElenco> voci;
    QSqlQuery q(db);
    if (!q.exec(sql))
        return voci;
    while (q.next())
        voci.append({q.value(0).toInt(), q.value(1).toString()});
    return voci;
}

} // namespace

namespace {
const QString kTabellaAppuntamenti = QStringLiteral("Appuntamenti");
const QString kChiaveAppuntamenti = QStringLiteral("IDAppuntamento");

// AvvertiInDataPosposta and the confirmation mark are not copied into the Appuntamento: they stay
// only in the RigaLetta, where the check on writing finds them.
void appuntamentoDaRigaLetta(const RigaLetta &r, Appuntamento *a)
{
    a->IDAppuntamento = r.chiave.toLongLong();
    a->Inizio = LeggiDataOraSql(r.valore(QStringLiteral("Inizio")));
    a->Fine = LeggiDataOraSql(r.valore(QStringLiteral("Fine")));
    a->Titolo = r.valore(QStringLiteral("Titolo")).toString();
    a->Testo = r.valore(QStringLiteral("Testo")).toString();
    a->IDRisorsa = r.valore(QStringLiteral("IDRisorsa")).toInt();
    a->IDMedico = r.valore(QStringLiteral("IDMedico")).toInt();
    a->IDTipoAppuntamento = r.valore(QStringLiteral("IDTipoAppuntamento")).toInt();
    const QVariant paziente = r.valore(QStringLiteral("IDPaziente"));
    // A missing patient is -1 in memory, since a plain toInt() would turn NULL into 0. The other
    // ids have no such case and read NULL as 0.
    a->IDPaziente = paziente.isNull() ? -1 : paziente.toInt();
    a->Flash = r.valore(QStringLiteral("Flash")).toInt() != 0;
    a->Promemoria = r.valore(QStringLiteral("Promemoria")).toInt() != 0;
    a->AvvertiInData = LeggiDataOraSql(r.valore(QStringLiteral("AvvertiInData")));
}

// What the editor writes: everything but the postponed alarm, which only
// the reminders set.
QList<QPair<QString, QVariant>> valoriAppuntamentoDaScrivere(const Appuntamento &a)
{
    // Salva uses this list twice, to see whether anything differs from the row read and then to
    // update it, so the names must be among those of ColonneAppuntamento(). The null mark at the
    // end also makes a new row differ when its other fields were left alone, so confirming it
    // still writes.
    return {{QStringLiteral("Inizio"), dataOraArchivioAppuntamento(a.Inizio)},
            {QStringLiteral("Fine"), dataOraArchivioAppuntamento(a.Fine)},
            {QStringLiteral("Titolo"), a.Titolo},
            {QStringLiteral("Testo"), a.Testo},
            {QStringLiteral("IDRisorsa"), a.IDRisorsa},
            {QStringLiteral("IDMedico"), a.IDMedico},
            {QStringLiteral("IDTipoAppuntamento"), a.IDTipoAppuntamento},
            {QStringLiteral("IDPaziente"), a.IDPaziente},
            {QStringLiteral("Flash"), a.Flash ? 1 : 0},
            {QStringLiteral("Promemoria"), a.Promemoria ? 1 : 0},
            {QStringLiteral("AvvertiInData"), dataOraArchivioAppuntamento(a.AvvertiInData)},
            // Confirmed: a new appointment is no longer one the editor may
            // give up.
            {QLatin1String(kColonnaDaConfermare), QVariant(QMetaType::fromType<QString>())}};
}

// The editor's row is named as its data: "Impossibile salvare i dati
// dell'appuntamento «Rossi Mario»: ... li aveva letti".
QString descrizioneDatiAppuntamento(const QVariant &titolo)
{
    // A name of blanks only counts as missing, which avoids empty quotation marks in the message.
    const QString nome = titolo.toString().trimmed();
    return nome.isEmpty() ? QStringLiteral("i dati dell'appuntamento")
                          : QStringLiteral("i dati dell'appuntamento «%1»").arg(nome);
}

// Leggi, Inserisci and Salva all read through here, so each RigaLetta they produce has the same
// columns in the same order.
bool leggiRigaAppuntamento(const QSqlDatabase &db, const QVariant &id, RigaLetta *letta, bool *trovata, QString *errore)
{
    return LeggiRiga(db, kTabellaAppuntamenti, kChiaveAppuntamenti, id, ColonneAppuntamento(), letta, trovata, errore);
}
} // namespace

// The order is part of the contract: daRiga in Appuntamenti.cpp reads by position, with the id at
// 0 and these columns from 1. IDRisorsa, fifth here, is its value(5), and Flash, ninth, its
// value(9). A column inserted in the middle would shift those reads without any error.
const QStringList &ColonneAppuntamento()
{
    // Built at the first call, so kColonne in Appuntamenti.cpp can be composed from it during
    // static initialization, whichever file is initialized first.
    static const QStringList colonne{
        QStringLiteral("Inizio"),     QStringLiteral("Fine"),       QStringLiteral("Titolo"),
        QStringLiteral("Testo"),      QStringLiteral("IDRisorsa"),  QStringLiteral("IDMedico"),
        QStringLiteral("IDTipoAppuntamento"), QStringLiteral("IDPaziente"), QStringLiteral("Flash"),
        QStringLiteral("Promemoria"), QStringLiteral("AvvertiInData"), QStringLiteral("AvvertiInDataPosposta"),
        QLatin1String(kColonnaDaConfermare)};
    return colonne;
}

// The query must select the id at primaColonna and then ColonneAppuntamento() in order, with
// nothing between them. The description is left unset: whoever needs the row named in a message
// fills it in.
RigaLetta RigaAppuntamentoLetta(const QSqlQuery &q, int primaColonna)
{
    RigaLetta r;
    r.tabella = kTabellaAppuntamenti;
    r.colonnaChiave = kChiaveAppuntamenti;
    r.chiave = q.value(primaColonna).toLongLong();
    const QStringList &colonne = ColonneAppuntamento();
    r.valori.reserve(colonne.size());
    for (int i = 0; i < colonne.size(); ++i)
        r.valori.append({colonne.at(i), q.value(primaColonna + 1 + i)});
    return r;
}

// Names the appointment itself, for moves and deletions; the editor's saves use
// descrizioneDatiAppuntamento, which speaks of its data.
QString NomeAppuntamento(const QVariant &titolo)
{
    const QString nome = titolo.toString().trimmed();
    return nome.isEmpty() ? QStringLiteral("l'appuntamento") : QStringLiteral("l'appuntamento «%1»").arg(nome);
}

// A row that does not exist is no error: the result is true with *trovato false, and *a is left
// untouched. Callers have to look at both.
bool ArchivioAppuntamento::Leggi(qint64 id, Appuntamento *a, RigaLetta *letta, bool *trovato, QString *errore) const
{
    *trovato = false;
    if (!leggiRigaAppuntamento(m_db, id, letta, trovato, errore))
        return false;
    if (!*trovato)
        return true;
    letta->descrizione = descrizioneDatiAppuntamento(letta->valore(QStringLiteral("Titolo")));
    appuntamentoDaRigaLetta(*letta, a);
    return true;
}

// The INSERT and the reading back share one transaction, so no other workstation can change the
// row between them and the RigaLetta is what this program stored.
bool ArchivioAppuntamento::Inserisci(Appuntamento *a, RigaLetta *letta, QString *errore) const
{
    Transazione t(m_db);
    if (!t.inizia(errore))
        return false;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO Appuntamenti (Inizio, Fine, Titolo, Testo, IDRisorsa, IDMedico, IDTipoAppuntamento,"
                             " IDPaziente, Flash, Promemoria, AvvertiInData, %1) VALUES (:inizio, :fine, :titolo, :testo,"
                             " :risorsa, :medico, :tipo, :paziente, :flash, :promemoria, :avverti, :marca)")
                  .arg(QLatin1String(kColonnaDaConfermare)));
    vincola(q, *a);
    // Not confirmed until the editor is: no other program shows it meanwhile.
    q.bindValue(QStringLiteral(":marca"), MarcaDaConfermare(Adesso()));
    // The cause is collected apart because fallisci both ends the transaction and passes the text
    // on to errore.
    QString causa;
    if (!QueryEseguita(q, &causa))
        return t.fallisci(causa, errore);
    const qint64 id = q.lastInsertId().toLongLong();
    // Read back as stored: the check on saving compares with exactly this.
    bool trovata = false;
    if (!leggiRigaAppuntamento(m_db, id, letta, &trovata, &causa))
        return t.fallisci(causa, errore);
    if (!trovata)
        return t.fallisci(QStringLiteral("L'appuntamento appena registrato non si trova nell'archivio."), errore);
    if (!t.conferma(errore))
        return false;
    letta->descrizione = descrizioneDatiAppuntamento(letta->valore(QStringLiteral("Titolo")));
    // Set only after the commit, so a failed insertion never leaves the id of a row that was not
    // kept.
    a->IDAppuntamento = id;
    return true;
}

// Writes only if the row is still as letta holds it. When the result is false, *altrove separates
// a row changed or deleted elsewhere from an ordinary failure.
bool ArchivioAppuntamento::Salva(const Appuntamento &a, RigaLetta *letta, bool *altrove, QString *errore) const
{
    *altrove = false;
    const QList<QPair<QString, QVariant>> nuovi = valoriAppuntamentoDaScrivere(a);
    // Nothing changed: nothing is written, so what another workstation
    // wrote meanwhile stays.
    if (letta->contieneGia(nuovi))
        return true;
    Transazione t(m_db);
    if (!t.inizia(errore))
        return false;
    if (!t.aggiornaRiga(*letta, nuovi, errore)) {
        *altrove = t.modificataAltrove();
        return false;
    }
    // The row just written is read again before the commit and replaces *letta only after it.
    // Without this a second save from the same editor would be compared with the old values and
    // refused as changed elsewhere; after a failure *letta keeps the earlier reading.
    RigaLetta riletta;
    bool trovata = false;
    QString causa;
    if (!leggiRigaAppuntamento(m_db, letta->chiave, &riletta, &trovata, &causa))
        return t.fallisci(causa, errore);
    if (!t.conferma(errore))
        return false;
    // The description is not a column, so the new reading arrives without it.
    riletta.descrizione = descrizioneDatiAppuntamento(riletta.valore(QStringLiteral("Titolo")));
    *letta = riletta;
    return true;
}

// The check for a holder and the deletion run in the same transaction, so the answer still applies
// when the row is deleted. Both refusals set *altrove, and errore says which one it was.
bool ArchivioAppuntamento::Elimina(const RigaLetta &letta, bool *altrove, QString *errore) const
{
    *altrove = false;
    Transazione t(m_db);
    if (!t.iniziaScrittura(errore))
        return false;
    bool trattenuto = false;
    if (!AppuntamentoTrattenuto(m_db, letta.chiave.toLongLong(), t, &trattenuto, errore))
        return false;
    // AppuntamentoTrattenuto has already ended the transaction and written errore, so only the
    // flag is left to set.
    if (trattenuto) {
        *altrove = true;
        return false;
    }
    if (!t.cancellaRiga(letta, errore)) {
        *altrove = t.modificataAltrove();
        if (*altrove && errore) {
            // The editor's row is described as "i dati dell'appuntamento", but here the
            // appointment itself is being deleted. A copy is renamed because letta belongs to the
            // caller.
            RigaLetta nominata = letta;
            nominata.descrizione = NomeAppuntamento(letta.valore(QStringLiteral("Titolo")));
            *errore = MessaggioEliminazioneAltrove(nominata);
        }
        return false;
    }
    return t.conferma(errore);
}

// An unknown resource gives true with *trovata false and leaves *idMedico as it was; a resource
// without a physician gives 0.
bool ArchivioAppuntamento::MedicoDellaRisorsa(int idRisorsa, int *idMedico, bool *trovata, QString *errore) const
{
    *trovata = false;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT IDMedicoAssociato FROM RisorseAppuntamenti WHERE IDRisorsa = :id"));
    q.bindValue(QStringLiteral(":id"), idRisorsa);
    if (!QueryEseguita(q, errore))
        return false;
    if (q.next()) {
        *trovata = true;
        *idMedico = q.value(0).toInt();
    }
    return true;
}

// An empty result means either that the patient does not exist or that the query failed.
QString ArchivioAppuntamento::NominativoPaziente(int idPaziente) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT COALESCE(Cognome, '') || ' ' || COALESCE(Nome, '') FROM Anagrafica"
                             " WHERE IDPaziente = :id"));
    q.bindValue(QStringLiteral(":id"), idPaziente);
    if (q.exec() && q.next())
        return q.value(0).toString();
    return QString();
}

QList<VoceElenco> ArchivioAppuntamento::Risorse() const
{
    return elenco(m_db, QStringLiteral("SELECT IDRisorsa, Nome FROM RisorseAppuntamenti ORDER BY IDRisorsa"));
}

QList<VoceElenco> ArchivioAppuntamento::Medici() const
{
    // TRIM removes the leading blank of a physician without a surname, which would otherwise sort
    // before everyone else; IDMedico keeps namesakes in a fixed order.
    return elenco(m_db, QStringLiteral("SELECT IDMedico, TRIM(COALESCE(Cognome, '') || ' ' || COALESCE(Nome, ''))"
                                       " AS Nominativo FROM Medici ORDER BY Nominativo, IDMedico"));
}

QList<VoceElenco> ArchivioAppuntamento::TipiAppuntamento() const
{
    return elenco(m_db, QStringLiteral("SELECT IDTipoAppuntamento, Descrizione FROM listaTipiAppuntamenti"
                                       " ORDER BY IDTipoAppuntamento"));
}

// ---- Arithmetic -------------------------------------------------------------------

int MinimoAvviso(UnitaAvviso unita)
{
    return unita == UnitaAvviso::Minuti ? 5 : 1;
}

// Minutes and hours stop one short of the next unit, so LeggiAvvisoPrima reads each amount back in
// the unit it was chosen in: 60 minutes would return as 1 hour, and 24 hours as 1 day.
int MassimoAvviso(UnitaAvviso unita)
{
    switch (unita) {
    case UnitaAvviso::Minuti: return 59;
    case UnitaAvviso::Ore: return 23;
    case UnitaAvviso::Giorni: return 30;
    }
    return 30;
}

namespace {
// The archive keeps wall-clock times: lengths are counted on the clock's
// face, so that a night when the clocks change neither stretches nor
// shrinks an appointment or its alarm.
QDateTime quadrante(const QDateTime &d)
{
    // UTC has no clock changes, so sums on this value move the clock's digits evenly. It is only a
    // label for counting, not the real instant.
    return QDateTime(d.date(), d.time(), Qt::UTC);
}
// The way back from quadrante: the digits stay the same and only the time spec of inizio is put
// back. A conversion between zones would shift the hour.
QDateTime comeInizio(const QDateTime &d, const QDateTime &inizio)
{
    return QDateTime(d.date(), d.time(), inizio.timeSpec());
}
} // namespace

QDateTime FineAppuntamento(const QDateTime &inizio, int minuti)
{
    // 10:45 plus 30 minutes gives 11:15. The widening to qint64 comes before the multiplication,
    // so a large number of minutes does not overflow an int.
    return comeInizio(quadrante(inizio).addSecs(qint64(minuti) * 60), inizio);
}

// Whole minutes, with leftover seconds dropped: 11:00:00 to 11:30:59 is 30. An end before the
// start gives a negative length, and 0 also stands for an invalid date.
int DurataAppuntamento(const QDateTime &inizio, const QDateTime &fine)
{
    if (!inizio.isValid() || !fine.isValid())
        return 0;
    return int(quadrante(inizio).secsTo(quadrante(fine)) / 60);
}

// For an appointment on 15/03 at 11:00, 2 hours before is 09:00 and 1 day before is 14/03 at
// 11:00. The amount is not checked here against MinimoAvviso and MassimoAvviso.
QDateTime MomentoAvviso(const QDateTime &inizio, const AvvisoPrima &avviso)
{
    const QDateTime da = quadrante(inizio);
    switch (avviso.unita) {
    case UnitaAvviso::Minuti: return comeInizio(da.addSecs(-qint64(avviso.quantita) * 60), inizio);
    case UnitaAvviso::Ore: return comeInizio(da.addSecs(-qint64(avviso.quantita) * 3600), inizio);
    case UnitaAvviso::Giorni: return comeInizio(da.addDays(-avviso.quantita), inizio);
    }
    return inizio;
}

// The inverse of MomentoAvviso for amounts within the limits: 45 minutes before reads as 45
// Minuti, 120 as 2 Ore, 2880 as 2 Giorni. Without a valid alarm, or with one less than a minute
// before the start or after it, the default AvvisoPrima is returned.
AvvisoPrima LeggiAvvisoPrima(const QDateTime &inizio, const QDateTime &avvertiInData)
{
    AvvisoPrima avviso;
    if (!inizio.isValid() || !avvertiInData.isValid())
        return avviso;
    const qint64 minuti = quadrante(avvertiInData).secsTo(quadrante(inizio)) / 60;
    if (minuti <= 0)
        return avviso;
    // The smallest unit is tried first: only whole hours reach the second test, and only whole
    // days the last branch.
    if (minuti % 60 != 0) {
        avviso.unita = UnitaAvviso::Minuti;
        avviso.quantita = int(minuti % 60);
    } else if ((minuti / 60) % 24 != 0) {
        avviso.unita = UnitaAvviso::Ore;
        avviso.quantita = int((minuti / 60) % 24);
    } else {
        avviso.unita = UnitaAvviso::Giorni;
        avviso.quantita = int(minuti / 1440);
    }
    return avviso;
}

// ---- New appointments never confirmed -------------------------------------------

QString MessaggioAppuntamentoTrattenuto(const Postazione &chi)
{
    // Both texts go through a single arg call, so a percent sign followed by a digit in the first
    // cannot be taken for the place of the second.
    return QStringLiteral("Impossibile eliminare l'appuntamento: è in compilazione in questo momento %1. Nulla è stato "
                          "eliminato: l'appuntamento va prima confermato o annullato %2.")
        .arg(DoveTrattenuta(chi), LaDoveTrattenuta(chi));
}

// The result says whether the check could be made, not whether the row is free: false is a failed
// query, and a held row gives true with *trattenuto set. In both cases t is already ended and the
// caller must return without writing.
bool AppuntamentoTrattenuto(const QSqlDatabase &db, qint64 idAppuntamento, Transazione &t, bool *trattenuto,
                            QString *errore)
{
    Postazione chi;
    QString motivo;
    if (!RigaTrattenutaAltrove(db, kTabellaAppuntamenti, kChiaveAppuntamenti, idAppuntamento, trattenuto, &chi, &motivo))
        return t.fallisci(motivo, errore);
    if (*trattenuto) {
        t.fallisci(QString(), nullptr);
        if (errore)
            *errore = MessaggioAppuntamentoTrattenuto(chi);
    }
    return true;
}

namespace {
// A new appointment holds nothing while nobody has typed a name, a note or
// chosen a patient: its slot alone is what the editor wrote at opening.
bool appuntamentoVuoto(const QSqlDatabase &db, qint64 id, bool *vuoto, QString *errore)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The patient counts as not chosen when NULL, -1 or 0. SQLite's TRIM strips only spaces, so a
    // note made of a line break counts as content.
    q.prepare(QStringLiteral("SELECT 1 FROM Appuntamenti WHERE IDAppuntamento = ? AND TRIM(COALESCE(Titolo, '')) = ''"
                             " AND TRIM(COALESCE(Testo, '')) = '' AND COALESCE(IDPaziente, -1) <= 0"));
    q.addBindValue(id);
    if (!QueryEseguita(q, errore))
        return false;
    *vuoto = q.next();
    return true;
}

// "15/03/2024 11:00-11:30 (Studio 1)": the slot the user will look for.
QString descriviAppuntamento(const QSqlDatabase &db, qint64 id)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The LEFT JOIN keeps an appointment whose resource is gone; it is then described without the
    // parentheses.
    q.prepare(QStringLiteral("SELECT a.Inizio, a.Fine, r.Nome FROM Appuntamenti a LEFT JOIN RisorseAppuntamenti r"
                             " ON r.IDRisorsa = a.IDRisorsa WHERE a.IDAppuntamento = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return QString();
    const QDateTime inizio = LeggiDataOraSql(q.value(0));
    const QDateTime fine = LeggiDataOraSql(q.value(1));
    if (!inizio.isValid())
        return QString();
    QString testo = QStringLiteral("- ") + inizio.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    // The end repeats the date only when it falls on another day, as in "- 15/03/2024
    // 23:30-16/03/2024 00:15".
    if (fine.isValid())
        testo += QLatin1Char('-') + fine.toString(fine.date() == inizio.date() ? QStringLiteral("HH:mm")
                                                                              : QStringLiteral("dd/MM/yyyy HH:mm"));
    const QString risorsa = q.value(2).toString().trimmed();
    if (!risorsa.isEmpty())
        testo += QStringLiteral(" (") + risorsa + QLatin1Char(')');
    return testo;
}
} // namespace

// Supplies what the shared handling of unconfirmed rows needs for this table: where the rows are,
// how to tell an empty one, how to describe one and what to tell the user. The %1 of the plural
// message is the place for the number of rows removed and has to survive any rewording.
RigheDaConfermare AppuntamentiDaConfermare()
{
    RigheDaConfermare tipo;
    tipo.tabella = kTabellaAppuntamenti;
    tipo.colonnaChiave = kChiaveAppuntamenti;
    tipo.vuota = &appuntamentoVuoto;
    tipo.descrizione = &descriviAppuntamento;
    tipo.unaRimossa = QStringLiteral(
        "È stato rimosso dal planner un nuovo appuntamento mai confermato: era stato aperto da un programma che non è "
        "più in esecuzione, e i dati inseriti non erano stati registrati.");
    tipo.piuRimosse = QStringLiteral(
        "Sono stati rimossi dal planner %1 nuovi appuntamenti mai confermati: erano stati aperti da programmi che non "
        "sono più in esecuzione, e i dati inseriti non erano stati registrati.");
    tipo.nonRimosse = QStringLiteral(
        "Impossibile rimuovere i nuovi appuntamenti rimasti senza conferma: restano nel planner senza dati.");
    return tipo;
}
