#include "core/archivi/Archivio.h"
#include "core/archivi/ClassificazioneCIM.h"
#include "core/archivi/ControlloArchivio.h"
#include "platform/SqliteItaliano.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

QByteArray risorsa(const QString &nome)
{
    QFile f(QStringLiteral(":/dati/") + nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Inserts every row of a seed CSV file; the header names the columns.
bool caricaCsv(QSqlDatabase &db, const QString &tabella, const QString &file, QString *errore,
               const std::function<QVariant(const QString &colonna, const QString &valore)> &converti = {})
{
    QList<RigaCsv> righe;
    QString motivo;
    if (!LeggiRigheCsv(QString::fromUtf8(risorsa(file)), QLatin1Char(','), &righe, &motivo)) {
        if (errore)
            *errore = QStringLiteral("%1: %2").arg(file, motivo);
        return false;
    }
    if (righe.size() < 2) {
        if (errore)
            *errore = QStringLiteral("Dati iniziali \"%1\" mancanti o vuoti.").arg(file);
        return false;
    }
    const QStringList colonne = righe.first().campi;
    QStringList segnaposto;
    for (int i = 0; i < colonne.size(); ++i)
        segnaposto << QStringLiteral("?");
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES (%3)")
                       .arg(tabella, colonne.join(QStringLiteral("\",\"")), segnaposto.join(QLatin1Char(','))))) {
        if (errore)
            *errore = q.lastError().text();
        return false;
    }
    for (int r = 1; r < righe.size(); ++r) {
        const QStringList &riga = righe[r].campi;
        if (riga.size() == 1 && riga.first().isEmpty())
            continue;
        for (int c = 0; c < colonne.size(); ++c) {
            const QString v = riga.value(c);
            q.bindValue(c, converti ? converti(colonne[c], v) : (v.isEmpty() ? QVariant() : QVariant(v)));
        }
        if (!q.exec()) {
            if (errore)
                *errore = QStringLiteral("%1, riga %2: %3").arg(file).arg(righe[r].numero).arg(q.lastError().text());
            return false;
        }
    }
    return true;
}

QVariant convertiGeografia(const QString &colonna, const QString &valore)
{
    // A municipality without a province keeps 0, as the program stores it.
    if (colonna == QLatin1String("IDProvincia"))
        return valore.isEmpty() ? 0 : valore.toInt();
    if (valore.isEmpty())
        return QVariant();
    if (colonna.startsWith(QLatin1String("ID")) || colonna == QLatin1String("Soppresso")
        || colonna == QLatin1String("Estero") || colonna == QLatin1String("Cessato"))
        return valore.toInt();
    return valore;
}

bool seminaStandards(QSqlDatabase &db, QString *errore)
{
    if (!(caricaCsv(db, QStringLiteral("Regioni"), QStringLiteral("regioni.csv"), errore, convertiGeografia)
          && caricaCsv(db, QStringLiteral("Provincie"), QStringLiteral("provincie.csv"), errore, convertiGeografia)
          && caricaCsv(db, QStringLiteral("Comuni"), QStringLiteral("comuni.csv"), errore, convertiGeografia)
          && caricaCsv(db, QStringLiteral("Stati"), QStringLiteral("stati.csv"), errore, convertiGeografia)))
        return false;
    // The tax code needs the cadastral code of every current municipality,
    // and every address its province: a seed file missing either is refused.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral(
            "SELECT Descrizione FROM Comuni WHERE Soppresso = 0 AND Estero = 0 AND (CodiceCF IS NULL "
            "OR LENGTH(CodiceCF) <> 4 OR IDProvincia NOT IN (SELECT IDProvincia FROM Provincie)) LIMIT 1"))) {
        if (errore)
            *errore = q.lastError().text();
        return false;
    }
    if (q.next()) {
        if (errore)
            *errore = QStringLiteral("Dati iniziali non validi: il comune \"%1\" non ha codice catastale o provincia.")
                          .arg(q.value(0).toString());
        return false;
    }
    return true;
}

// The ICD-9-CM classification compiled in, IDs in file order. A table that
// already holds rows (a list loaded by the practice) is left as it is.
bool seminaClassificazioneCIM(QSqlDatabase &db, QString *errore)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM PatologieCIM")) || !q.next()) {
        if (errore)
            *errore = q.lastError().text();
        return false;
    }
    if (q.value(0).toInt() > 0)
        return true;
    q.finish();
    QList<VoceCIM> voci;
    return LeggiClassificazioneCIM(ClassificazioneCIMPredefinita(), &voci, errore)
        && ScriviPatologieCIM(db, voci, nullptr, errore);
}

QList<Migrazione> migrazioniStandards()
{
    return {
        {1,
         {
             QStringLiteral("CREATE TABLE Regioni (IDRegione INTEGER PRIMARY KEY, Regione TEXT COLLATE ITALIANO)"),
             QStringLiteral("CREATE TABLE Provincie (IDProvincia INTEGER PRIMARY KEY, Provincia TEXT COLLATE ITALIANO,"
                            " SiglaProvincia TEXT COLLATE ITALIANO, IDRegione INTEGER NOT NULL DEFAULT 0)"),
             // Suppressed municipalities stay: a birthplace may no longer
             // exist. Foreign states stand here too (Estero = 1, no
             // province) so a birth abroad has a cadastral code like any other.
             QStringLiteral("CREATE TABLE Comuni (IDComune INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " Descrizione TEXT COLLATE ITALIANO, IDProvincia INTEGER NOT NULL DEFAULT 0,"
                            " CodiceCF TEXT COLLATE ITALIANO, CodiceISTAT TEXT, Soppresso INTEGER NOT NULL DEFAULT 0,"
                            " Estero INTEGER NOT NULL DEFAULT 0, DataIstituzione TEXT, DataCessazione TEXT)"),
             QStringLiteral("CREATE INDEX ComuniDescrizione ON Comuni (Descrizione COLLATE ITALIANO)"),
             QStringLiteral("CREATE INDEX ComuniCodiceCF ON Comuni (CodiceCF)"),
             QStringLiteral("CREATE INDEX ComuniProvincia ON Comuni (IDProvincia)"),
             QStringLiteral("CREATE TABLE Stati (ID INTEGER PRIMARY KEY AUTOINCREMENT, Descrizione TEXT COLLATE ITALIANO,"
                            " CodiceAT TEXT, CodiceISO2 TEXT, CodiceISO3 TEXT, CodiceISTAT TEXT,"
                            " Cessato INTEGER NOT NULL DEFAULT 0, DataCessazione TEXT)"),
             QStringLiteral("CREATE TABLE PatologieCIM (ID INTEGER PRIMARY KEY AUTOINCREMENT, Cod_CIM TEXT COLLATE ITALIANO,"
                            " Descrizione TEXT COLLATE ITALIANO, Liv1 INTEGER NOT NULL DEFAULT 0,"
                            " Liv2 INTEGER NOT NULL DEFAULT 0, Liv3 INTEGER NOT NULL DEFAULT 0, Note TEXT,"
                            " hafigli INTEGER NOT NULL DEFAULT 0)"),
             QStringLiteral("CREATE INDEX PatologieCIMCodice ON PatologieCIM (Cod_CIM)"),
             QStringLiteral("CREATE INDEX PatologieCIMLivelli ON PatologieCIM (Liv1, Liv2, Liv3)"),
         },
         seminaStandards},
        {2, {}, seminaClassificazioneCIM},
    };
}

// The choice lists of the clinical record. Lists the user customises get
// AUTOINCREMENT keys, so a deleted entry's id never comes back to mean
// something else in the rows that still hold it; lists whose ids the program
// itself interprets (states, dose numbers, age classes...) keep the ids of
// their seed rows. Each list's rows come from data/lookups/<table>.csv.
constexpr const char *kIdDescrizione = "ID INTEGER PRIMARY KEY AUTOINCREMENT, Descrizione TEXT COLLATE ITALIANO";
constexpr const char *kIdFissoDescrizione = "ID INTEGER PRIMARY KEY, Descrizione TEXT COLLATE ITALIANO";

const QList<QPair<QString, QString>> &listeLookups()
{
    static const QList<QPair<QString, QString>> liste = [] {
        const QList<QPair<const char *, const char *>> l{
            {"ListaAlimentazione", kIdDescrizione},
            {"ListaAllergeni", "ID INTEGER PRIMARY KEY AUTOINCREMENT, IDCategoria INTEGER NOT NULL DEFAULT 0,"
                               " Descrizione TEXT COLLATE ITALIANO"},
            {"ListaCategorieAllergie", kIdFissoDescrizione},
            {"ListaCategoriePrestazioni", "IDCategoria INTEGER PRIMARY KEY, Descrizione TEXT COLLATE ITALIANO,"
                                          " DescrizioneBreve TEXT COLLATE ITALIANO"},
            {"ListaCauseHandicap", kIdDescrizione},
            {"ListaCicloMestruale", kIdDescrizione},
            {"ListaClassiDiEtaValoriNormali", "IDClasseEta INTEGER PRIMARY KEY, Descrizione TEXT COLLATE ITALIANO"},
            {"ListaConsumoSostanzeNocive", kIdDescrizione},
            {"ListaContraccettivi", kIdDescrizione},
            {"ListaDescrizioniTelefono", "IdTipo INTEGER PRIMARY KEY AUTOINCREMENT, Descrizione TEXT COLLATE ITALIANO"},
            {"ListaDigestione", kIdDescrizione},
            {"ListaDiuresi", kIdDescrizione},
            {"ListaDosiVaccinazione", "IDNumeroDoseVaccinazione INTEGER PRIMARY KEY, Descrizione TEXT COLLATE ITALIANO"},
            {"ListaEnumerativiLaboratorio", "ID INTEGER PRIMARY KEY AUTOINCREMENT, IDGruppoEnumerativo INTEGER NOT NULL,"
                                            " IDValoreEnumerativo INTEGER NOT NULL, Descrizione TEXT COLLATE ITALIANO,"
                                            " UNIQUE (IDGruppoEnumerativo, IDValoreEnumerativo)"},
            {"ListaFattoreRH", kIdFissoDescrizione},
            {"ListaGradoIstruzione", kIdDescrizione},
            {"ListaGruppiEnumerativiLaboratorio", "IDGruppo INTEGER PRIMARY KEY AUTOINCREMENT, NomeGruppo TEXT COLLATE ITALIANO"},
            {"ListaGruppoSanguigno", kIdFissoDescrizione},
            {"ListaIdoneita", kIdFissoDescrizione},
            {"ListaImpegnoLavorativo", kIdDescrizione},
            {"ListaIncontinenzaFecale", kIdDescrizione},
            {"ListaIncontinenzaUrinaria", kIdDescrizione},
            {"ListaLivelloSport", kIdDescrizione},
            {"ListaMenopausa", kIdDescrizione},
            {"ListaPasti", kIdDescrizione},
            {"ListaPatologieAnamnesiFamiliare", kIdDescrizione},
            {"ListaPosologia", kIdDescrizione},
            {"ListaQuantitativoPasti", kIdDescrizione},
            {"ListaReazioniAllergie", kIdDescrizione},
            {"ListaReazioniVaccinazione", "IDReazioneVaccinazione INTEGER PRIMARY KEY AUTOINCREMENT,"
                                          " Descrizione TEXT COLLATE ITALIANO"},
            {"ListaReparti", kIdDescrizione},
            {"ListaRitmoCardiaco", kIdDescrizione},
            {"ListaSonno", kIdDescrizione},
            {"ListaSport", kIdDescrizione},
            {"ListaStatiAlvo", kIdDescrizione},
            {"ListaStatoPatologia", kIdFissoDescrizione},
            {"ListaStupefacenti", kIdDescrizione},
            {"listaTipiAppuntamenti", "IDTipoAppuntamento INTEGER PRIMARY KEY, Descrizione TEXT COLLATE ITALIANO"},
            {"ListaTipiGruppiPrestazioni", "IDTipoGruppo INTEGER PRIMARY KEY, Descrizione TEXT COLLATE ITALIANO"},
            {"ListaTurni", kIdDescrizione},
            {"ListaUDMLaboratorio", "IDUDM INTEGER PRIMARY KEY AUTOINCREMENT, Unita TEXT COLLATE ITALIANO"},
            {"ListaVaccini", "IDVaccino INTEGER PRIMARY KEY AUTOINCREMENT, Nome TEXT COLLATE ITALIANO,"
                             " Obbligatorio INTEGER NOT NULL DEFAULT 0"},
        };
        QList<QPair<QString, QString>> r;
        for (const auto &[t, c] : l)
            r.append({QString::fromLatin1(t), QString::fromLatin1(c)});
        return r;
    }();
    return liste;
}

// Keys, category codes and flags are numbers; every other column is text, so
// an exemption code such as "007" keeps its zeros.
QVariant convertiLista(const QString &colonna, const QString &valore)
{
    if (valore.isEmpty())
        return QVariant();
    if (colonna.startsWith(QLatin1String("ID"), Qt::CaseInsensitive) || colonna == QLatin1String("Obbligatorio"))
        return valore.toLongLong();
    return valore;
}

bool seminaLookups(QSqlDatabase &db, QString *errore)
{
    for (const auto &lista : listeLookups())
        if (!caricaCsv(db, lista.first, QStringLiteral("lookups/%1.csv").arg(lista.first), errore, convertiLista))
            return false;
    return true;
}

QList<Migrazione> migrazioniLookups()
{
    QStringList liste;
    for (const auto &lista : listeLookups())
        liste << QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(lista.first, lista.second);
    liste << QStringLiteral("CREATE INDEX ListaAllergeniCategoria ON ListaAllergeni (IDCategoria)");
    return {
        {1, {QStringLiteral("CREATE TABLE InfoArchivio (Chiave TEXT PRIMARY KEY, Valore TEXT)")}, {}},
        {2, liste, seminaLookups},
    };
}

QList<Migrazione> migrazioniCartellaClinica()
{
    return {
        {1, {QStringLiteral("CREATE TABLE InfoArchivio (Chiave TEXT PRIMARY KEY, Valore TEXT)")}, {}},
        // Users and physicians. Passwords are stored as salted hashes.
        {2,
         {
             QStringLiteral("CREATE TABLE Medici (IDMedico INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " UserName TEXT COLLATE ITALIANO, Password TEXT, TipoUtente INTEGER NOT NULL DEFAULT 1,"
                            " Titolo TEXT, Nome TEXT COLLATE ITALIANO, Cognome TEXT COLLATE ITALIANO,"
                            " CodiceFiscale TEXT, PartitaIVA TEXT, Indirizzo TEXT, Numero TEXT, CAP TEXT,"
                            " IDCitta INTEGER NOT NULL DEFAULT 0, Telefono TEXT, Email TEXT, Fax TEXT, DataLaurea TEXT,"
                            " NumeroIscrizioneOrdine TEXT, IDProvinciaIscrizioneOrdine INTEGER NOT NULL DEFAULT 0,"
                            " FlagConvenzionatoSSN INTEGER NOT NULL DEFAULT 0, IDRegioneConvenzionato INTEGER NOT NULL DEFAULT 0,"
                            " NumeroConvenzionato INTEGER, CodiceASL TEXT, IDProvinciaASL INTEGER NOT NULL DEFAULT 0,"
                            " CodiceINAIL INTEGER, CodiceINPS INTEGER, Timbro TEXT)"),
             QStringLiteral("CREATE TABLE MediciSpecializzazione (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDMedico INTEGER NOT NULL, Data TEXT, Descrizione TEXT COLLATE ITALIANO)"),
             QStringLiteral("CREATE INDEX MediciSpecializzazioneMedico ON MediciSpecializzazione (IDMedico)"),
         },
         {}},
        // The workers, their phones and photos; the appointment book, whose
        // rows go with a deleted patient.
        {3,
         {
             QStringLiteral("CREATE TABLE Anagrafica (IDPaziente INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " Nome TEXT COLLATE ITALIANO, Cognome TEXT COLLATE ITALIANO, Maschio INTEGER NOT NULL DEFAULT 1,"
                            " data_nascita TEXT, ID_Citta_Nascita INTEGER NOT NULL DEFAULT 0,"
                            " ID_Stato_Nascita INTEGER NOT NULL DEFAULT 0, Residenza_indirizzo TEXT, Residenza_numero TEXT,"
                            " Residenza_CAP TEXT, Residenza_ID_Citta INTEGER NOT NULL DEFAULT 0,"
                            " ASL_codice_fiscale TEXT COLLATE ITALIANO, ASL_numero TEXT, IDTipoAssistenza INTEGER,"
                            " ASL_Revoca INTEGER NOT NULL DEFAULT 0, deceduto INTEGER NOT NULL DEFAULT 0,"
                            " IDMedico INTEGER NOT NULL DEFAULT 0, IDAzienda INTEGER NOT NULL DEFAULT 0,"
                            " IDReparto INTEGER NOT NULL DEFAULT 0, IDMansione INTEGER NOT NULL DEFAULT 0,"
                            " DataUltimaVisita TEXT, TDP INTEGER NOT NULL DEFAULT 0, Note TEXT, Professione TEXT,"
                            " ID_Grado_istruzione INTEGER)"),
             QStringLiteral("CREATE INDEX AnagraficaCognomeNome ON Anagrafica (Cognome COLLATE ITALIANO, Nome COLLATE ITALIANO)"),
             QStringLiteral("CREATE INDEX AnagraficaCodiceFiscale ON Anagrafica (ASL_codice_fiscale COLLATE ITALIANO)"),
             QStringLiteral("CREATE INDEX AnagraficaAzienda ON Anagrafica (IDAzienda)"),
             QStringLiteral("CREATE TABLE AnagraficaTelefono (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDPaziente INTEGER NOT NULL,"
                            " IDTipo INTEGER, Numero TEXT, Reperibile TEXT)"),
             QStringLiteral("CREATE INDEX AnagraficaTelefonoPaziente ON AnagraficaTelefono (IDPaziente)"),
             QStringLiteral("CREATE TABLE Foto (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDPaziente INTEGER NOT NULL)"),
             QStringLiteral("CREATE TABLE Appuntamenti (IDAppuntamento INTEGER PRIMARY KEY AUTOINCREMENT, Inizio TEXT, Fine TEXT,"
                            " Titolo TEXT, Testo TEXT, IDRisorsa INTEGER, IDMedico INTEGER,"
                            " IDTipoAppuntamento INTEGER NOT NULL DEFAULT 1, IDPaziente INTEGER NOT NULL DEFAULT -1,"
                            " Flash INTEGER NOT NULL DEFAULT 0, Promemoria INTEGER NOT NULL DEFAULT 0, AvvertiInData TEXT,"
                            " AvvertiInDataPosposta TEXT)"),
             QStringLiteral("CREATE INDEX AppuntamentiPaziente ON Appuntamenti (IDPaziente)"),
             QStringLiteral("CREATE INDEX AppuntamentiInizio ON Appuntamenti (Inizio)"),
             QStringLiteral("CREATE TABLE RisorseAppuntamenti (IDRisorsa INTEGER PRIMARY KEY AUTOINCREMENT, Nome TEXT,"
                            " IDMedicoAssociato INTEGER)"),
         },
         {}},
        // The exemptions list and the practice's own invoice items, both
        // edited in the lookup-table window. Fees in ten-thousandths of a euro.
        {4,
         {
             QStringLiteral("CREATE TABLE ListaEsenzioni (IDEsenzione INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " Codice TEXT COLLATE ITALIANO, Descrizione TEXT COLLATE ITALIANO)"),
             QStringLiteral("CREATE TABLE \"Voci Personali\" (IDVocePersonale INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " Descrizione TEXT COLLATE ITALIANO, Tariffa INTEGER NOT NULL DEFAULT 0)"),
         },
         [](QSqlDatabase &db, QString *errore) {
             return caricaCsv(db, QStringLiteral("ListaEsenzioni"), QStringLiteral("lookups/ListaEsenzioni.csv"), errore,
                              convertiLista);
         }},
        // The clinical diary (rows derived from visits, outcomes and doses),
        // the current problems and the remote history they move to once
        // resolved.
        {5,
         {
             QStringLiteral("CREATE TABLE \"Diario Clinico\" (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDPaziente INTEGER NOT NULL, Data TEXT, Descrizione TEXT, CodiceEvento INTEGER NOT NULL,"
                            " IDRecordEvento INTEGER NOT NULL, IDCodiceCIM INTEGER NOT NULL DEFAULT 0)"),
             QStringLiteral("CREATE INDEX DiarioClinicoEvento ON \"Diario Clinico\" (IDPaziente, CodiceEvento, IDRecordEvento)"),
             QStringLiteral("CREATE TABLE \"Problemi Correnti\" (IDProblemaCorrente INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDPaziente INTEGER NOT NULL, IDCodiceCIM INTEGER NOT NULL DEFAULT 0, DataInsorgenza TEXT,"
                            " IDStato INTEGER NOT NULL DEFAULT 2, Note TEXT)"),
             QStringLiteral("CREATE INDEX ProblemiCorrentiPaziente ON \"Problemi Correnti\" (IDPaziente)"),
             QStringLiteral("CREATE TABLE AnamnesiRemota (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDPaziente INTEGER NOT NULL,"
                            " Codice_CIM INTEGER NOT NULL DEFAULT 0, Eta_insorgenza_AA INTEGER, Eta_insorgenza_MM INTEGER,"
                            " IDStato INTEGER NOT NULL DEFAULT 1, Flag_Ricovero INTEGER NOT NULL DEFAULT 0,"
                            " Data_ingresso TEXT, Data_dimissioni TEXT, Ospedale TEXT, ID_Comune INTEGER NOT NULL DEFAULT 0,"
                            " ID_Reparto INTEGER NOT NULL DEFAULT 0, Nome_medico_referente TEXT,"
                            " Cognome_medico_referente TEXT, Telefono TEXT, Diagnosi TEXT, Lettera_dimissioni TEXT, Note TEXT)"),
             QStringLiteral("CREATE INDEX AnamnesiRemotaPaziente ON AnamnesiRemota (IDPaziente)"),
             QStringLiteral("CREATE TABLE AnamnesiRemotaNote (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDPaziente INTEGER NOT NULL UNIQUE, Nota TEXT)"),
         },
         {}},
        // A search by the first letter of the tax code reads its patients
        // already in the list's order (surname, name).
        {6,
         {
             QStringLiteral("CREATE INDEX AnagraficaInizialeCodiceFiscale ON Anagrafica"
                            " (upper(substr(ASL_codice_fiscale, 1, 1)), Cognome, Nome)"),
         },
         {}},
    };
}

bool esegui(QSqlDatabase &db, const QString &sql, QString *errore)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (errore)
        *errore = q.lastError().text() + QStringLiteral(" (") + sql.left(80) + QLatin1Char(')');
    return false;
}

int leggiPragma(QSqlDatabase &db, const QString &nome, bool *ok)
{
    QSqlQuery q(db);
    *ok = q.exec(QStringLiteral("PRAGMA ") + nome) && q.next();
    return *ok ? q.value(0).toInt() : 0;
}
}

QString NomeFileArchivio(TipoArchivio tipo)
{
    switch (tipo) {
    case TipoArchivio::CartellaClinica: return QStringLiteral("CartellaClinicaTQ.mdb");
    case TipoArchivio::Lookups: return QStringLiteral("LookupsTQ.mdb");
    case TipoArchivio::Standards: return QStringLiteral("Standards.mdb");
    }
    return QString();
}

QString PercorsoArchivio(const QString &cartella, TipoArchivio tipo)
{
    return cartella + QLatin1Char('/') + NomeFileArchivio(tipo);
}

const QList<TipoArchivio> &TipiArchivio()
{
    static const QList<TipoArchivio> tipi{TipoArchivio::Lookups, TipoArchivio::CartellaClinica, TipoArchivio::Standards};
    return tipi;
}

const QList<Migrazione> &Migrazioni(TipoArchivio tipo)
{
    static const QList<Migrazione> standards = migrazioniStandards();
    static const QList<Migrazione> lookups = migrazioniLookups();
    static const QList<Migrazione> cartella = migrazioniCartellaClinica();
    switch (tipo) {
    case TipoArchivio::Standards: return standards;
    case TipoArchivio::Lookups: return lookups;
    case TipoArchivio::CartellaClinica: break;
    }
    return cartella;
}

int VersioneSchema(TipoArchivio tipo)
{
    const auto &m = Migrazioni(tipo);
    return m.isEmpty() ? 0 : m.last().versione;
}

bool AggiornaStruttura(QSqlDatabase &db, TipoArchivio tipo, QString *errore)
{
    bool ok = false;
    const int attuale = leggiPragma(db, QStringLiteral("user_version"), &ok);
    if (!ok) {
        if (errore)
            *errore = db.lastError().text();
        return false;
    }
    if (attuale > VersioneSchema(tipo)) {
        if (errore)
            *errore = QStringLiteral("L'archivio \"%1\" è stato aggiornato da una versione più recente del programma.")
                          .arg(NomeFileArchivio(tipo));
        return false;
    }
    for (const Migrazione &m : Migrazioni(tipo)) {
        if (m.versione <= attuale)
            continue;
        // Another workstation may be upgrading the same shared file at this
        // very moment: the write lock is taken first and the version read
        // again under it, so a step the other one has applied meanwhile is
        // not run a second time (and does not fail on its own tables).
        if (!esegui(db, QStringLiteral("BEGIN IMMEDIATE"), errore))
            return false;
        const int sottoBlocco = leggiPragma(db, QStringLiteral("user_version"), &ok);
        bool passo = ok;
        if (!ok && errore)
            *errore = db.lastError().text();
        const bool daFare = ok && sottoBlocco < m.versione;
        if (daFare)
            for (const QString &sql : m.istruzioni)
                if (!(passo = esegui(db, sql, errore)))
                    break;
        if (daFare && passo && m.dati)
            passo = m.dati(db, errore);
        if (daFare && passo)
            passo = esegui(db, QStringLiteral("PRAGMA user_version = %1").arg(m.versione), errore);
        if (passo && !db.commit()) {
            passo = false;
            if (errore)
                *errore = db.lastError().text();
        }
        if (!passo) {
            db.rollback();
            return false;
        }
    }
    return true;
}

bool CartellaSenzaArchivio(const QString &cartella)
{
    for (TipoArchivio t : TipiArchivio())
        if (QFileInfo::exists(PercorsoArchivio(cartella, t)))
            return false;
    return true;
}

bool CreaNuovoArchivio(const QString &cartella, QString *errore)
{
    for (TipoArchivio t : TipiArchivio())
        if (QFileInfo::exists(PercorsoArchivio(cartella, t))) {
            if (errore)
                *errore = QStringLiteral("Il file \"%1\" esiste già: l'archivio non viene ricreato.")
                              .arg(QDir::toNativeSeparators(PercorsoArchivio(cartella, t)));
            return false;
        }
    if (!QFileInfo(cartella).isDir()) {
        if (errore)
            *errore = QStringLiteral("La cartella \"%1\" non esiste.").arg(QDir::toNativeSeparators(cartella));
        return false;
    }
    QStringList creati;
    bool ok = true;
    for (TipoArchivio t : TipiArchivio()) {
        const QString percorso = PercorsoArchivio(cartella, t);
        // Built under a temporary name and renamed once complete, so a
        // half-built archive is never taken for a real one.
        const QString provvisorio = percorso + QStringLiteral(".nuovo");
        QFile::remove(provvisorio);
        const QString nome = QStringLiteral("crea-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
            db.setDatabaseName(provvisorio);
            QString motivo;
            if (!db.open() || !RegistraFunzioniItaliane(db)) {
                ok = false;
                // Named after the file the user will look for, not the
                // provisional one.
                if (errore)
                    *errore = SpiegaErroreArchivio(percorso, db.lastError(), FaseArchivio::Creazione);
            } else {
                ok = esegui(db, QStringLiteral("PRAGMA application_id = %1").arg(kOcupraApplicationId), &motivo)
                    && AggiornaStruttura(db, t, &motivo);
                if (!ok && errore)
                    *errore = QStringLiteral("Impossibile creare l'archivio \"%1\".\n%2")
                                  .arg(QDir::toNativeSeparators(percorso), motivo);
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(nome);
        if (ok && !QFile::rename(provvisorio, percorso)) {
            ok = false;
            if (errore)
                *errore = QStringLiteral("Impossibile creare il file \"%1\".").arg(QDir::toNativeSeparators(percorso));
        }
        if (!ok) {
            QFile::remove(provvisorio);
            break;
        }
        creati << percorso;
    }
    if (!ok)
        for (const QString &f : creati)
            QFile::remove(f);
    return ok;
}

namespace {
void impostaErrore(QString *errore, const QString &testo)
{
    if (errore)
        *errore = testo;
}
} // namespace

bool LeggiRigheCsv(const QString &testo, QChar separatore, QList<RigaCsv> *righe, QString *errore)
{
    RigaCsv riga;
    QString campo;
    int linea = 1;
    riga.numero = 1;
    bool virgolette = false;
    bool chiuse = false;  // just after the closing quote of a field
    bool inizioCampo = true;
    const auto chiudiRiga = [&] {
        riga.campi << campo;
        *righe << riga;
        riga = RigaCsv();
        riga.numero = linea;
        campo.clear();
        inizioCampo = true;
        chiuse = false;
    };
    for (int i = 0; i < testo.size(); ++i) {
        const QChar c = testo[i];
        if (virgolette) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < testo.size() && testo[i + 1] == QLatin1Char('"')) {
                    campo += c;
                    ++i;
                } else {
                    virgolette = false;
                    chiuse = true;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++linea;
                campo += c;
            }
            continue;
        }
        if (c == separatore) {
            riga.campi << campo;
            campo.clear();
            inizioCampo = true;
            chiuse = false;
        } else if (c == QLatin1Char('\n')) {
            ++linea;
            chiudiRiga();
        } else if (c == QLatin1Char('\r')) {
            continue;
        } else if (chiuse) {
            impostaErrore(errore, QStringLiteral("Riga %1: testo dopo le virgolette che chiudono un campo.").arg(linea));
            return false;
        } else if (c == QLatin1Char('"') && inizioCampo) {
            virgolette = true;
            inizioCampo = false;
        } else {
            campo += c;
            inizioCampo = false;
        }
    }
    if (virgolette) {
        impostaErrore(errore, QStringLiteral("Riga %1: virgolette aperte e mai chiuse.").arg(riga.numero));
        return false;
    }
    if (!campo.isEmpty() || !riga.campi.isEmpty())
        chiudiRiga();
    return true;
}
