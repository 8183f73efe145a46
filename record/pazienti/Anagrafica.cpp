/*
 * Checks, reads and writes a patient's registry record, together with the lists its fields choose
 * from. A new patient is inserted as a blank row first, then read and saved like an existing one,
 * or discarded if given up. The row as it was read travels back into the save, so that changes
 * made meanwhile by another workstation can be detected. Dates are text in the form and ISO text
 * in the database, with the conversions between the two at the end.
 */
#include "record/pazienti/Anagrafica.h"
#include "core/telefoni/Telefoni.h"
#include "core/geografia/Comuni.h"
#include "record/pazienti/ChiaviPazienti.h"
#include "record/pazienti/TabellePazienti.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/Transazione.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Cartelle.h"
#include "core/pazienti/EliminazionePaziente.h"
#include "core/pazienti/PazientiNonConfermati.h"
#include "platform/Orologio.h"
#include "core/routine/Common.h"
#include "platform/SqliteItaliano.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

RifiutoAnagrafica rifiuto(const QString &messaggio, CampoAnagrafica campo, PaginaAnagrafica pagina)
{
    return {messaggio, campo, pagina};
}

// nome must be a feminine singular noun, as in "data di nascita", because the sentence around it
// agrees with it.
QString messaggioData(const QString &nome)
{
    return QStringLiteral("La ") + nome + QStringLiteral(" immessa non è valida, inserire una data valida!");
}

// Shared reader for the lists: sql must return the id in the first column and the text in the
// second. A valid parametro fills the single placeholder; an invalid QVariant means the query has
// none.
bool leggiVociDaSql(const QSqlDatabase &db, const QString &sql, const QVariant &parametro, QList<VoceAnagrafica> *voci,
               QString *errore)
{
    // Emptied before the query runs, so a failure leaves an empty list instead of the entries of a
    // previous choice.
    voci->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    if (parametro.isValid())
        q.addBindValue(parametro);
    if (!q.exec()) {
        if (errore)
            *errore = q.lastError().text();
        return false;
    }
    while (q.next())
        voci->append({q.value(0).toInt(), q.value(1).toString()});
    return true;
}



} // namespace

// A date field left blank may still hold the two slashes of its mask, so a text that comes down to
// "//" counts as empty just like no text.
bool DataVuota(const QString &testo)
{
    const QString compatto = TogliSpazi(testo);
    return compatto.isEmpty() || compatto == QLatin1String("//");
}

// Refuses only dates that are filled in and wrong; empty ones pass, and a missing birth date is
// left to ControllaObbligatoriAnagrafica. The first refusal wins, and a default RifiutoAnagrafica
// means no objection.
RifiutoAnagrafica ControllaDateAnagrafica(const DatiAnagrafica &d)
{
    if (!DataVuota(d.dataNascita) && !IsData(d.dataNascita))
        return rifiuto(messaggioData(QStringLiteral("data di nascita")), CampoAnagrafica::DataNascita,
                       PaginaAnagrafica::DatiAnagrafici);
    if (!DataVuota(d.dataUltimaVisita) && !IsData(d.dataUltimaVisita))
        return rifiuto(messaggioData(QStringLiteral("data ultima visita")), CampoAnagrafica::DataUltimaVisita,
                       PaginaAnagrafica::DatiLavorativi);
    return {};
}

RifiutoAnagrafica ControllaRestoAnagrafica(const DatiAnagrafica &d)
{
    // The CAP is optional, and blanks alone count as empty. Otherwise the length is taken on the
    // untrimmed text, so five digits followed by a space are six characters and are refused.
    const bool capVuoto = d.cap.trimmed().isEmpty();
    if (!capVuoto && d.cap.size() != 5)
        return rifiuto(QStringLiteral("Il Cap deve contenere cinque cifre!"), CampoAnagrafica::CAP,
                       PaginaAnagrafica::DatiAnagrafici);
    if (!capVuoto && !SoloNumeri(d.cap))
        return rifiuto(QStringLiteral("Il Cap può contenere solo caratteri numerici!"), CampoAnagrafica::CAP,
                       PaginaAnagrafica::DatiAnagrafici);
    // Only the length is checked here, and an empty code is refused with the same message, so this
    // field is mandatory in practice.
    if (d.codiceFiscale.size() != 16)
        return rifiuto(QStringLiteral("Il Codice Fiscale deve contenere 16 caratteri"), CampoAnagrafica::CodiceFiscale,
                       PaginaAnagrafica::DatiAnagrafici);
    // An id of 0 means nothing chosen, which is what CreaPaziente stores for company, department
    // and job. A blank new patient therefore cannot pass until all three are set.
    if (d.idAzienda <= 0)
        return rifiuto(QStringLiteral("E' necessario inserire l'azienda del paziente !"), CampoAnagrafica::Azienda,
                       PaginaAnagrafica::DatiLavorativi);
    if (d.idReparto <= 0)
        return rifiuto(QStringLiteral("E' necessario inserire il reparto paziente !"), CampoAnagrafica::Reparto,
                       PaginaAnagrafica::DatiLavorativi);
    if (d.idMansione <= 0)
        return rifiuto(QStringLiteral("E' necessario inserire la mansione del paziente !"), CampoAnagrafica::Mansione,
                       PaginaAnagrafica::DatiLavorativi);
    return {};
}

// Names made of blanks count as missing. The birth date is only tested for presence; whether it is
// a real date is for ControllaDateAnagrafica to say.
RifiutoAnagrafica ControllaObbligatoriAnagrafica(const DatiAnagrafica &d)
{
    if (d.nome.trimmed().isEmpty())
        return rifiuto(QStringLiteral("Inserire il nome del paziente"), CampoAnagrafica::Nome,
                       PaginaAnagrafica::DatiAnagrafici);
    if (d.cognome.trimmed().isEmpty())
        return rifiuto(QStringLiteral("Inserire il cognome del paziente"), CampoAnagrafica::Cognome,
                       PaginaAnagrafica::DatiAnagrafici);
    if (DataVuota(d.dataNascita))
        return rifiuto(QStringLiteral("Inserire la data di nascita del paziente"), CampoAnagrafica::DataNascita,
                       PaginaAnagrafica::DatiAnagrafici);
    return {};
}

// Gives the age as text, or nothing when the date is empty or unreadable. Someone born on 15 June
// 1980 is 43 on 14 June 2024 and 44 the day after.
QString TestoEtaAnagrafica(const QString &dataNascita, const QDate &oggi)
{
    if (DataVuota(dataNascita))
        return QString();
    const QDate nascita = LeggiData(dataNascita);
    if (!nascita.isValid())
        return QString();
    // Completed years: the birthday of this year counts once it has come.
    const int anni = DifferenzaAnniCompiuti(nascita, oggi);
    // A birth date in the future or an age above 160 comes from a typing slip, so no age is shown;
    // 160 itself is still accepted.
    if (nascita > oggi || anni < 0 || anni > 160)
        return QString();
    return QString::number(anni);
}

// Checks that everything needed for the tax code is there. An empty result means yes, and luogo
// then holds the birthplace and its code; otherwise the result is the message to show, campo names
// the field to correct and luogo is left untouched. campo may be null, luogo may not.
QString ControllaCalcoloCodiceFiscale(TfrmDatiStile &dati, const QString &cognome, const QString &nome,
                                      const QString &dataNascita, const QString &comune, const QString &stato,
                                      LuogoNascita *luogo, CampoAnagrafica *campo)
{
    const auto ferma = [campo](CampoAnagrafica c, const QString &messaggio) {
        if (campo)
            *campo = c;
        return messaggio;
    };
    if (cognome.trimmed().isEmpty())
        return ferma(CampoAnagrafica::Cognome, QStringLiteral("Non è stato inserito il cognome del paziente."));
    if (nome.trimmed().isEmpty())
        return ferma(CampoAnagrafica::Nome, QStringLiteral("Non è stato inserito il nome del paziente."));
    if (!DataVuota(dataNascita) && !IsData(dataNascita))
        return ferma(CampoAnagrafica::DataNascita, QStringLiteral("La data immessa non è valida, inserire una data valida!"));
    if (DataVuota(dataNascita))
        return ferma(CampoAnagrafica::DataNascita,
                     QStringLiteral("Non è stata inserita la data di nascaita del paziente."));
    if (comune.trimmed().isEmpty()) {
        // Born abroad: the state's code stands for the municipality's.
        if (!stato.trimmed().isEmpty()) {
            // Several rows can carry the same name. Sorting by Cessato puts those with 0, the
            // value AggiungiStato writes, ahead of higher ones, and the lowest ID settles ties.
            // Rows without a CodiceAT are skipped, since there would be no code to use.
            QSqlQuery q(dati.cnStandards());
            q.prepare(QStringLiteral("SELECT Descrizione, CodiceAT FROM Stati WHERE TRIM(Descrizione) = ? COLLATE ITALIANO"
                                     " AND CodiceAT IS NOT NULL AND CodiceAT <> '' ORDER BY Cessato, ID LIMIT 1"));
            q.addBindValue(stato.trimmed());
            if (q.exec() && q.next()) {
                luogo->descrizione = q.value(0).toString();
                luogo->codice = q.value(1).toString();
                return QString();
            }
        }
        // Also reached when a state was given but no usable code was found for it, as with one
        // added through AggiungiStato, which stores no CodiceAT.
        return ferma(CampoAnagrafica::ComuneNascita, QStringLiteral("Non è stato inserito il comune di nascita paziente."));
    }
    QString errore;
    QStringList omonimi;
    const int idComune = dati.IDComuneDaNome(comune, &errore, &omonimi);
    // A failed look-up is not a missing municipality, and a name several
    // municipalities share must not give the first one's code.
    if (!errore.isEmpty())
        return ferma(CampoAnagrafica::ComuneNascita,
                     QStringLiteral("Impossibile cercare il Comune nell'archivio:\n%1").arg(errore));
    if (!omonimi.isEmpty())
        return ferma(CampoAnagrafica::ComuneNascita, MessaggioComuneOmonimo(comune, omonimi));
    if (idComune <= 0)
        return ferma(CampoAnagrafica::ComuneNascita, QStringLiteral("Il comune di nascita non esiste."));
    const QString codice = dati.CodiceCatastale(idComune);
    if (codice.trimmed().isEmpty())
        return ferma(CampoAnagrafica::ComuneNascita, QStringLiteral("Il codice del comune non è stato trovato."));
    // InfoComune fills three values, but only the description is used: luogo gets the archive's
    // spelling of the name, not the one typed.
    QString descrizione, regione, sigla;
    dati.InfoComune(idComune, descrizione, regione, sigla);
    luogo->descrizione = descrizione;
    luogo->codice = codice;
    return QString();
}

// Lists the doctors, leaving out users of type tuSegretaria; a NULL TipoUtente is left out too,
// because the comparison is then not true. COALESCE is needed since joining text with a NULL in
// SQL gives NULL, and a doctor without a first name would lose the surname as well.
bool LeggiMedici(const QSqlDatabase &db, QList<VoceAnagrafica> *medici, QString *errore)
{
    return leggiVociDaSql(db,
                     QStringLiteral("SELECT IDMedico, COALESCE(Cognome, '') || ' ' || COALESCE(Nome, '') FROM Medici"
                                    " WHERE TipoUtente <> ? ORDER BY Cognome, Nome, IDMedico"),
                     int(tuSegretaria), medici, errore);
}

// Departments belong to one company, so the list has to be read again when the company changes.
// The id as last sort key keeps equal descriptions in a fixed order.
bool LeggiReparti(const QSqlDatabase &db, int idAzienda, QList<VoceAnagrafica> *reparti, QString *errore)
{
    return leggiVociDaSql(db,
                     QStringLiteral("SELECT IDReparto, Descrizione FROM Reparti WHERE IDAzienda = ?"
                                    " ORDER BY Descrizione, IDReparto"),
                     idAzienda, reparti, errore);
}

// Jobs hang on the department in the same way as departments on the company, so a new department
// calls for a new list.
bool LeggiMansioni(const QSqlDatabase &db, int idReparto, QList<VoceAnagrafica> *mansioni, QString *errore)
{
    return leggiVociDaSql(db,
                     QStringLiteral("SELECT IDMansione, Descrizione FROM MansioniReparti WHERE IDReparto = ?"
                                    " ORDER BY Descrizione, IDMansione"),
                     idReparto, mansioni, errore);
}

// An id not set, a company not found and a failed query all give an empty text; callers cannot
// tell them apart.
QString RagioneSocialeAzienda(const QSqlDatabase &db, int idAzienda)
{
    if (idAzienda <= 0)
        return QString();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT RagioneSociale FROM Aziende WHERE IDAzienda = ?"));
    q.addBindValue(idAzienda);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

// The table is addressed through the Lookups schema, so db must be a connection that has it
// attached.
bool LeggiTipiTelefonoPaziente(const QSqlDatabase &db, QList<VoceAnagrafica> *tipi, QString *errore)
{
    return leggiVociDaSql(db, QStringLiteral("SELECT IdTipo, Descrizione FROM Lookups.ListaDescrizioniTelefono ORDER BY IdTipo"),
                     QVariant(), tipi, errore);
}

// Reads the table through the Standards schema of db, whereas AggiungiStato names it without a
// prefix and so expects a connection opened on that archive itself.
bool LeggiStati(const QSqlDatabase &db, QList<VoceAnagrafica> *stati, QString *errore)
{
    return leggiVociDaSql(db, QStringLiteral("SELECT ID, Descrizione FROM Standards.Stati WHERE Descrizione IS NOT NULL ORDER BY ID"),
                     QVariant(), stati, errore);
}

// Finds the id for a typed description, comparing keys that ignore surrounding blanks on both
// sides. The first match wins; an empty or unknown text gives 0, the same value that stands for
// nothing chosen.
int IDVoceAnagrafica(const QList<VoceAnagrafica> &voci, const QString &descrizione)
{
    const QString cercata = ChiaveConfrontoItaliana(descrizione.trimmed());
    if (cercata.isEmpty())
        return 0;
    for (const VoceAnagrafica &v : voci)
        if (ChiaveConfrontoItaliana(v.descrizione.trimmed()) == cercata)
            return v.id;
    return 0;
}

QString DescrizioneVoceAnagrafica(const QList<VoceAnagrafica> &voci, int id)
{
    for (const VoceAnagrafica &v : voci)
        if (v.id == id)
            return v.descrizione;
    return QString();
}

// The description is stored trimmed and the state starts with Cessato 0. *id is written only when
// the insert succeeds.
bool AggiungiStato(const QSqlDatabase &standards, const QString &descrizione, int *id, QString *errore)
{
    QSqlQuery q(standards);
    q.prepare(QStringLiteral("INSERT INTO Stati (Descrizione, Cessato) VALUES (?, 0)"));
    q.addBindValue(descrizione.trimmed());
    if (!EseguiScrittura(standards, q, errore))
        return false;
    *id = q.lastInsertId().toInt();
    return true;
}

// The columns LeggiPaziente asks for. Nome and Cognome must stay among them, because it builds the
// row's description from the two.
QStringList ColonneAnagrafica()
{
    return {QStringLiteral("Nome"), QStringLiteral("Cognome"), QStringLiteral("Maschio"), QStringLiteral("data_nascita"),
            QStringLiteral("ID_Citta_Nascita"), QStringLiteral("ID_Stato_Nascita"), QStringLiteral("Residenza_indirizzo"),
            QStringLiteral("Residenza_numero"), QStringLiteral("Residenza_CAP"), QStringLiteral("Residenza_ID_Citta"),
            QStringLiteral("ASL_codice_fiscale"), QStringLiteral("IDMedico"), QStringLiteral("IDAzienda"),
            QStringLiteral("IDReparto"), QStringLiteral("IDMansione"), QStringLiteral("DataUltimaVisita"),
            QStringLiteral("TDP"), QStringLiteral("Note"), QLatin1String(kColonnaPazienteDaConfermare)};
}

// Inserts a blank patient so that the registry has an id to work with from the start. The zeros
// mean nothing chosen yet, Maschio starts as 1, and the confirmation column is filled to mark the
// row as still to be confirmed.
bool CreaPaziente(const QSqlDatabase &db, int idMedico, const QDate &oggi, int *idPaziente, QString *errore)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO Anagrafica (ID_Citta_Nascita, ID_Stato_Nascita, Residenza_ID_Citta, IDAzienda,"
                             " IDMansione, IDReparto, TDP, IDMedico, Maschio, DataUltimaVisita, %1, %2)"
                             " VALUES (0, 0, 0, 0, 0, 0, 0, ?, 1, ?, ?, ?)")
                  .arg(QLatin1String(kColonnaPazienteDaConfermare), QLatin1String(kColonnaPrimaDataUltimaVisita)));
    // Today, as the registry shows a new worker: kept twice, so that a date
    // typed over it later can be told from it.
    const QString ultimaVisita = TestoDataOraSql(oggi.startOfDay());
    // The four values are bound by position: IDMedico, DataUltimaVisita, then the two columns
    // whose names replace %1 and %2. Changing the column list means changing this order too.
    q.addBindValue(idMedico);
    q.addBindValue(ultimaVisita);
    q.addBindValue(MarcaPazienteDaConfermare(Adesso()));
    q.addBindValue(ultimaVisita);
    if (!EseguiScrittura(db, q, errore))
        return false;
    *idPaziente = q.lastInsertId().toInt();
    return true;
}

// The return value tells whether the reading worked, *trovato whether the patient exists: a
// missing patient gives true with *trovato false and no telephones.
bool LeggiPaziente(const QSqlDatabase &db, int idPaziente, RigaLetta *paziente, QList<TelefonoPaziente> *telefoni,
                   bool *trovato, QString *errore)
{
    telefoni->clear();
    if (!LeggiRiga(db, QStringLiteral("Anagrafica"), QStringLiteral("IDPaziente"), idPaziente, ColonneAnagrafica(),
                   paziente, trovato, errore))
        return false;
    // Trimming removes the space left over when only one of the two names is filled in; with
    // neither, the text is empty and the plain "il paziente" is used.
    const QString nominativo = (paziente->valore(QStringLiteral("Cognome")).toString() + QLatin1Char(' ')
                                + paziente->valore(QStringLiteral("Nome")).toString())
                                   .trimmed();
    paziente->descrizione = nominativo.isEmpty() ? QStringLiteral("il paziente")
                                                 : QStringLiteral("il paziente «%1»").arg(nominativo);
    if (!*trovato)
        return true;
    return LeggiTelefoni(db, {QStringLiteral("AnagraficaTelefono"), QStringLiteral("IDPaziente")}, idPaziente, telefoni, errore);
}

// Writes the patient's row, telephones and search keys in one transaction, confirmed only when all
// three have succeeded. paziente must be the row as LeggiPaziente returned it, since it supplies
// both the id and the values to compare with.
bool SalvaPaziente(QSqlDatabase db, const RigaLetta &paziente, const QList<QPair<QString, QVariant>> &campi,
                   const QList<TelefonoPaziente> &telefoni, const QList<RigaLetta> &eliminati, QString *errore,
                   bool *modificataAltrove)
{
    if (modificataAltrove)
        *modificataAltrove = false;
    const int idPaziente = paziente.chiave.toInt();
    Transazione t(db);
    if (!t.inizia(errore))
        return false;
    // Passes on whether the write failed because the data changed elsewhere, so the caller can
    // tell a conflict from an ordinary database error.
    const auto altrove = [&] {
        if (modificataAltrove)
            *modificataAltrove = t.modificataAltrove();
        return false;
    };
    // A row left as it was read needs no check: what another workstation
    // wrote into it since stays.
    if (!paziente.contieneGia(campi) && !t.aggiornaRiga(paziente, campi, errore))
        return altrove();
    // Telephones live in their own table, so they are written even when the patient's own row
    // needed no update.
    if (!ScriviTelefoni(t, db, {QStringLiteral("AnagraficaTelefono"), QStringLiteral("IDPaziente")}, idPaziente,
                        telefoni, eliminati, errore))
        return altrove();
    QString motivo;
    // Runs after the row has been updated and inside the same transaction, so the keys are
    // refreshed from the new values; a failure here fails the whole save.
    if (!AggiornaChiaviPazienti(db, idPaziente, &motivo))
        return t.fallisci(motivo, errore);
    return t.conferma(errore);
}

// Deletes a patient that was created and then given up. letto, the row as this workstation knew
// it, is passed to the deletion so that a record changed by someone else can be recognised.
bool ScartaPazienteNuovo(QSqlDatabase db, int idPaziente, QString *errore, const RigaLetta *letto)
{
    Transazione t(db);
    if (!t.inizia(errore))
        return false;
    if (!EliminaRighePaziente(db, idPaziente, t, errore, letto)) {
        // Another workstation has filled in, or confirmed, the patient this
        // registry gave up: he is no longer a blank new one, and stays.
        if (t.modificataAltrove() && errore)
            *errore = QStringLiteral("Il paziente non viene eliminato: dopo che questa finestra lo aveva creato, un'altra "
                                     "postazione ne ha modificato o cancellato i dati.");
        return false;
    }
    if (!t.conferma(errore))
        return false;
    // The photo goes only after the transaction is confirmed: had it been removed earlier, a
    // failed confirmation would leave a patient without his photo.
    CancellaFotoAnagrafe(idPaziente);
    return true;
}

// Turns form text into a date for the database: "25/12/2023" becomes "2023-12-25". Empty or
// unreadable text becomes a null value, stored as NULL and not as an empty string.
QVariant DataAnagraficaSql(const QString &testo)
{
    const QDate d = DataVuota(testo) ? QDate() : LeggiData(testo);
    return d.isValid() ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant(QMetaType::fromType<QString>());
}

// The same conversion for columns that hold date and time, set to the start of the day, the form
// in which CreaPaziente writes DataUltimaVisita.
QVariant DataOraAnagraficaSql(const QString &testo)
{
    const QDate d = DataVuota(testo) ? QDate() : LeggiData(testo);
    return d.isValid() ? QVariant(TestoDataOraSql(d.startOfDay())) : QVariant(QMetaType::fromType<QString>());
}

// The first ten characters are the date in both stored forms, so "2023-12-25" and "2023-12-25
// 00:00:00" read alike. NULL or anything else that is not a date gives an empty text.
QString TestoDataAnagrafica(const QVariant &valore)
{
    const QDate d = QDate::fromString(valore.toString().left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? FormattaData(d) : QString();
}
