/*
 * Creates, checks and upgrades the drug catalogue's SQLite file, and gives the bounds for prefix
 * searches in it. PreparaArchivioFarmaci calls CreaArchivioFarmaci when the file is missing, reads
 * identity, version and integrity over a read-only connection, and opens the file again for
 * writing when its version is behind. A new file and an old one both go through
 * AggiornaStrutturaFarmaci, so they reach the same schema by the same list of steps. Connections
 * are held by Connessione, and its scope must end before the file is renamed, removed or opened in
 * another mode.
 */
#include "core/farmaci/ArchivioFarmaci.h"
#include "core/archivi/ControlloArchivio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

namespace {

QString nativoArchivioFarmaci(const QString &percorso)
{
    return QDir::toNativeSeparators(percorso);
}

bool eseguiArchivioFarmaci(QSqlDatabase &db, const QString &sql, QString *errore)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    // The statement is cut at 80 characters: enough to tell which CREATE failed without filling
    // the message with a whole table definition.
    if (errore)
        *errore = q.lastError().text() + QStringLiteral(" (") + sql.left(80) + QLatin1Char(')');
    return false;
}

bool leggiPragmaArchivioFarmaci(QSqlDatabase &db, const char *nome, int *valore, QSqlError *errore)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA ") + QLatin1String(nome)) || !q.next()) {
        *errore = q.lastError();
        return false;
    }
    *valore = q.value(0).toInt();
    return true;
}

QString uri(const QString &percorso, const char *modo)
{
    QUrl url = QUrl::fromLocalFile(QFileInfo(percorso).absoluteFilePath());
    url.setQuery(QStringLiteral("mode=") + QLatin1String(modo));
    return url.toString(QUrl::FullyEncoded);
}

// A private connection for the span of one function.
class Connessione
{
public:
    // Qt keeps connections in a table by name, and adding a name twice replaces the first; the
    // UUID keeps two instances apart. The constructor only configures the connection: the caller
    // opens it, and so can report why that failed.
    explicit Connessione(const QString &nomeFile, const QString &opzioni = QString())
        : m_nome(QStringLiteral("farmaci-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_nome);
        db.setDatabaseName(nomeFile);
        db.setConnectOptions(opzioni);
    }
    ~Connessione()
    {
        {
            // The handle lives in a block of its own because removeDatabase wants no QSqlDatabase
            // of that connection left alive. For the same reason a caller declares its own handle
            // after the Connessione, so that it is destroyed first.
            QSqlDatabase db = QSqlDatabase::database(m_nome, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_nome);
    }
    // With false Qt does not try to open the connection on its own, so a failed open is seen by
    // the caller's open() and nowhere else.
    QSqlDatabase db() const { return QSqlDatabase::database(m_nome, false); }

private:
    QString m_nome;
};

// Needs the two tables to exist already. The second file is not tried when the first fails, so
// errore keeps the first reason.
bool caricaSemi(QSqlDatabase &db, QString *errore)
{
    return CaricaCsvSeme(db, QStringLiteral("ATC GMP"), QStringLiteral("atc_gruppi.csv"), errore)
        && CaricaCsvSeme(db, QStringLiteral("Regioni"), QStringLiteral("regioni.csv"), errore);
}

} // namespace

QString NomeFileFarmaci()
{
    return QStringLiteral("Farmaci.mdb");
}

QString PercorsoFarmaci(const QString &cartella)
{
    return cartella + QLatin1Char('/') + NomeFileFarmaci();
}

// Steps stay in ascending order of versione, since VersioneSchemaFarmaci takes the last one as
// current. A change of schema goes in as a new step at the end: a catalogue already at 1 is not
// upgraded while the last versione is 1, so an edit to step 1 would never reach it.
QList<Migrazione> MigrazioniFarmaci()
{
    // Money in ten-thousandths, as every archive keeps it; dates as
    // "yyyy-MM-dd". Tables the catalogue gives without a key get a
    // surrogate one.
    return {
        {1,
         {
             QStringLiteral("CREATE TABLE Farmaci (CodiceProdotto INTEGER PRIMARY KEY, Descrizione TEXT, "
                            "DescrizioneRicerca TEXT, TipoRicetta TEXT, Prezzo INTEGER, Classe TEXT, "
                            "TipoFarmaco TEXT, InCommercio TEXT, ATCGMP TEXT, PrincipioAttivo INTEGER, "
                            "DittaProduttrice INTEGER, NotePrescrizione TEXT, RegimeSSN TEXT, "
                            "Prescrivibilita TEXT, ObbligatorietaProdotto TEXT, PrezzodiRimborsoMax INTEGER, "
                            "TipoProdotto TEXT, Forma TEXT, TemperaturaConservazione INTEGER, "
                            "CaratteristicaProdotto TEXT, TabellaStupefacenti TEXT, Particolare TEXT, "
                            "DataRitiroProdotto TEXT, MotivoRitiroProdotto TEXT, Contenitore TEXT, "
                            "ProdottoSostituitoDa INTEGER, SostituisceProdotto INTEGER)"),
             // One index per way of searching, each ending with the name so
             // that the first rows come in order without sorting the rest.
             QStringLiteral("CREATE INDEX IX_Farmaci_Tipo ON Farmaci (TipoFarmaco, DescrizioneRicerca)"),
             QStringLiteral("CREATE INDEX IX_Farmaci_ATCGMP ON Farmaci (ATCGMP, DescrizioneRicerca)"),
             QStringLiteral("CREATE INDEX IX_Farmaci_Principio ON Farmaci (PrincipioAttivo, DescrizioneRicerca)"),
             QStringLiteral("CREATE INDEX IX_Farmaci_Ditta ON Farmaci (DittaProduttrice, DescrizioneRicerca)"),
             QStringLiteral("CREATE INDEX IX_Farmaci_Nota ON Farmaci (NotePrescrizione, DescrizioneRicerca)"),
             QStringLiteral("CREATE TABLE \"ATC GMP\" (Codice TEXT PRIMARY KEY, Descrizione TEXT, "
                            "Intermedio INTEGER NOT NULL DEFAULT 0)"),
             QStringLiteral("CREATE TABLE \"Principi Attivi\" (Codice INTEGER PRIMARY KEY, Descrizione TEXT, "
                            "DescrizioneRicerca TEXT)"),
             QStringLiteral("CREATE INDEX IX_PrincipiAttivi_Nome ON \"Principi Attivi\" (DescrizioneRicerca)"),
             QStringLiteral("CREATE TABLE \"Ditte Produttrici\" (CodiceDitta INTEGER PRIMARY KEY, RagioneSociale TEXT, "
                            "RagioneSocialeRicerca TEXT)"),
             QStringLiteral("CREATE INDEX IX_Ditte_Nome ON \"Ditte Produttrici\" (RagioneSocialeRicerca)"),
             QStringLiteral("CREATE TABLE Tabelle (ID INTEGER PRIMARY KEY AUTOINCREMENT, TipoTabella TEXT, "
                            "CodiceElemento TEXT, Descrizione TEXT, ElementoAttivo INTEGER NOT NULL DEFAULT 1, "
                            "DescrizioneEstesa TEXT, Dati TEXT)"),
             QStringLiteral("CREATE INDEX IX_Tabelle_Codice ON Tabelle (TipoTabella, CodiceElemento)"),
             QStringLiteral("CREATE TABLE \"Note Generiche\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, TipoArchivio TEXT, "
                            "CodiceElemento TEXT, NumeroRiga INTEGER, Testo TEXT)"),
             QStringLiteral("CREATE INDEX IX_NoteGeneriche_Codice ON \"Note Generiche\" "
                            "(TipoArchivio, CodiceElemento, NumeroRiga)"),
             QStringLiteral("CREATE TABLE Interazioni (IDInterazione INTEGER PRIMARY KEY AUTOINCREMENT, "
                            "CodicePrincipio1 INTEGER, CodicePrincipio2 INTEGER, Descrizione TEXT)"),
             QStringLiteral("CREATE INDEX IX_Interazioni_1 ON Interazioni (CodicePrincipio1)"),
             QStringLiteral("CREATE INDEX IX_Interazioni_2 ON Interazioni (CodicePrincipio2)"),
             QStringLiteral("CREATE TABLE \"Monografie Prodotti\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                            "CodiceProdotto INTEGER, CodiceMonografia INTEGER)"),
             QStringLiteral("CREATE INDEX IX_MonografieProdotti ON \"Monografie Prodotti\" (CodiceProdotto)"),
             QStringLiteral("CREATE TABLE \"Monografie Foglietti\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                            "CodiceMonografia INTEGER, CodiceSezione INTEGER, NumeroLinea INTEGER, Testo TEXT)"),
             QStringLiteral("CREATE INDEX IX_MonografieFoglietti ON \"Monografie Foglietti\" "
                            "(CodiceMonografia, CodiceSezione, NumeroLinea)"),
             QStringLiteral("CREATE TABLE \"Monografie Sezioni\" (CodiceSezione INTEGER PRIMARY KEY, Descrizione TEXT)"),
             QStringLiteral("CREATE TABLE UnitaCapacitaGrammatura (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                            "CodiceProdotto INTEGER, PrincipioAttivo INTEGER, Unita INTEGER, QuantitaCapacita REAL, "
                            "UMCapacita TEXT, QuantitaGrammatura REAL, UMGrammatura TEXT, Percentuale REAL)"),
             QStringLiteral("CREATE INDEX IX_UnitaCapacitaGrammatura ON UnitaCapacitaGrammatura (CodiceProdotto)"),
             QStringLiteral("CREATE TABLE Regioni (IDRegione INTEGER PRIMARY KEY, Regione TEXT)"),
         },
         caricaSemi},
    };
}

int VersioneSchemaFarmaci()
{
    const auto passi = MigrazioniFarmaci();
    return passi.isEmpty() ? 0 : passi.last().versione;
}

bool AggiornaStrutturaFarmaci(QSqlDatabase &db, QString *errore)
{
    return ApplicaMigrazioni(db, MigrazioniFarmaci(), errore);
}

bool CreaArchivioFarmaci(const QString &percorso, QString *errore)
{
    // An early answer with a clear message; a file that appears after this check is caught by the
    // rename below.
    if (QFileInfo::exists(percorso)) {
        if (errore)
            *errore = QStringLiteral("Il file \"%1\" esiste già.").arg(nativoArchivioFarmaci(percorso));
        return false;
    }
    // The UUID keeps two workstations that build at once from writing the same temporary file.
    // Staying in the same folder keeps the rename on one volume.
    const QString provvisorio =
        percorso + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".nuovo");
    bool ok = false;
    {
        // The block closes the connection before the rename: Windows does not rename a file that
        // is still open.
        Connessione c(provvisorio);
        QSqlDatabase db = c.db();
        QString motivo;
        if (!db.open()) {
            motivo = db.lastError().text();
        } else {
            ok = eseguiArchivioFarmaci(db, QStringLiteral("PRAGMA application_id = %1").arg(kFarmaciApplicationId), &motivo)
                && AggiornaStrutturaFarmaci(db, &motivo);
        }
        if (!ok && errore)
            *errore = QStringLiteral("Impossibile creare il prontuario farmaci \"%1\".\n%2").arg(nativoArchivioFarmaci(percorso), motivo);
    }
    // QFile::rename never replaces a file: one another workstation made
    // meanwhile stays, and this copy goes.
    if (ok && !QFile::rename(provvisorio, percorso)) {
        ok = false;
        if (errore)
            *errore = QStringLiteral("Impossibile creare il file \"%1\".").arg(nativoArchivioFarmaci(percorso));
    }
    // Covers both a failed build and a failed rename, so no half-made file stays in the archive
    // folder.
    if (!ok)
        QFile::remove(provvisorio);
    return ok;
}

bool PreparaArchivioFarmaci(const QString &percorso, QString *errore)
{
    if (!QFileInfo::exists(percorso)) {
        QString motivo;
        // A failed creation counts only if there is still no file: when another workstation made
        // one in the meantime, that one is checked like any other. The reason waits in motivo, so
        // a lost race leaves no message in errore.
        if (!CreaArchivioFarmaci(percorso, &motivo) && !QFileInfo::exists(percorso)) {
            if (errore)
                *errore = motivo;
            return false;
        }
    }
    int versione = 0;
    {
        // Checked read-only first, so a catalogue that is up to date needs no write permission.
        // QSQLITE_OPEN_URI is what makes SQLite read the name as a URI and not as a plain file
        // name.
        Connessione c(uri(percorso, "ro"), QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
        QSqlDatabase db = c.db();
        if (!db.open()) {
            if (errore)
                *errore = SpiegaErroreArchivio(percorso, db.lastError(), FaseArchivio::Apertura);
            return false;
        }
        int id = 0;
        QSqlError err;
        // SQLite reads nothing from the file until the first statement, so a file that is no
        // database can pass open() and fail here; hence the reading phase in the message.
        if (!leggiPragmaArchivioFarmaci(db, "application_id", &id, &err) || !leggiPragmaArchivioFarmaci(db, "user_version", &versione, &err)) {
            if (errore)
                *errore = SpiegaErroreArchivio(percorso, err, FaseArchivio::Lettura);
            return false;
        }
        // An SQLite file that nobody marked answers 0 here. Identity is settled before the version
        // is used, since another program's user_version would mean nothing.
        if (id != kFarmaciApplicationId) {
            if (errore)
                *errore = QStringLiteral("Il file \"%1\" non è un prontuario farmaci di questo programma.").arg(nativoArchivioFarmaci(percorso));
            return false;
        }
        // A damaged catalogue is told as such, under its own name, rather
        // than when the patient archive attaches it or a search meets it.
        if (!VerificaIntegrita(db, percorso, errore))
            return false;
    }
    // By now the block has closed the read-only connection. A higher version passes too: with the
    // schema at 1, a file at 3 is accepted as it is.
    if (versione >= VersioneSchemaFarmaci())
        return true;

    // The ten-second wait lets another workstation finish writing the same file, where the open or
    // the upgrade would otherwise fail at once as busy.
    Connessione c(uri(percorso, "rw"), QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=10000"));
    QSqlDatabase db = c.db();
    QString motivo;
    if (!db.open()) {
        if (errore)
            *errore = SpiegaErroreArchivio(percorso, db.lastError(), FaseArchivio::Apertura);
        return false;
    }
    if (!AggiornaStrutturaFarmaci(db, &motivo)) {
        if (errore)
            *errore = QStringLiteral("Impossibile aggiornare la struttura del prontuario farmaci \"%1\".\n%2")
                          .arg(nativoArchivioFarmaci(percorso), motivo);
        return false;
    }
    return true;
}

// For "ASP" the range runs from "ASP" to "ASP" followed by the last code point: "ASPIRINA" falls
// inside it, "AST" and "ASO" outside.
IntervalloTesto IntervalloPrefisso(const QString &prefisso)
{
    // U+10FFFF sorts after every character a text can hold, in UTF-8 and in
    // UTF-16 alike.
    static const QString ultimo = QString::fromUcs4(U"\U0010FFFF", 1);
    return {prefisso, prefisso + ultimo};
}

QString AttribuzioneAifa()
{
    return QStringLiteral("Prontuario farmaci: elaborazione delle liste dei farmaci di classe A e H pubblicate da "
                          "AIFA – Agenzia Italiana del Farmaco (CC BY 4.0, "
                          "https://creativecommons.org/licenses/by/4.0/deed.it). "
                          "I dati sono stati riorganizzati per la ricerca.");
}
