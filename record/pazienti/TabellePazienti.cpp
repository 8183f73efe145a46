#include "record/pazienti/TabellePazienti.h"
#include "record/pazienti/ChiaviPazienti.h"
#include "core/pazienti/EliminazionePaziente.h"
#include "core/pazienti/PazientiNonConfermati.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// A new patient is written as the registry opens on him and carries a mark
// until the registry is confirmed, so that one left behind by a program
// that ended with the registry open is found at start-up
// (core/pazienti/PazientiNonConfermati.h). Rows already stored, and every
// row written any other way, are confirmed: NULL. Added only where it is
// missing, as every change of an existing table.
bool aggiungiMarcaPazientiDaConfermare(QSqlDatabase &db, QString *errore)
{
    return AggiungiColonnaDaConfermare(db, QStringLiteral("Anagrafica"), QStringLiteral("AnagraficaDaConfermare"), errore);
}

// Added only where it is missing, as every change of an existing table.
bool aggiungiPrimaDataUltimaVisita(QSqlDatabase &db, QString *errore)
{
    const QString colonna = QLatin1String(kColonnaPrimaDataUltimaVisita);
    const QSqlRecord anagrafica = db.record(QStringLiteral("Anagrafica"));
    if (anagrafica.indexOf(colonna) >= 0)
        return true;
    QStringList istruzioni{QStringLiteral("ALTER TABLE Anagrafica ADD COLUMN %1 TEXT").arg(colonna)};
    // What the date of a worker never visited holds cannot be told any
    // more: as the program has read it so far, it is no visit. (An archive
    // of an early version may have neither the date nor the visits.)
    if (anagrafica.indexOf(QStringLiteral("DataUltimaVisita")) >= 0 && !db.record(QStringLiteral("Visite")).isEmpty())
        istruzioni << QStringLiteral("UPDATE Anagrafica SET %1 = DataUltimaVisita"
                                     " WHERE NOT EXISTS (SELECT 1 FROM Visite WHERE Visite.IDPaziente = Anagrafica.IDPaziente)")
                          .arg(colonna);
    QSqlQuery q(db);
    for (const QString &sql : std::as_const(istruzioni)) {
        if (!q.exec(sql)) {
            if (errore)
                *errore = q.lastError().text();
            return false;
        }
    }
    return true;
}
} // namespace

QList<Migrazione> TabellePazienti()
{
    return {
        // The workers, their phones and photos; the appointment book, whose
        // rows go with a deleted patient.
        {3,
         {
             QStringLiteral("CREATE TABLE Anagrafica (IDPaziente INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " Nome TEXT, Cognome TEXT, Maschio INTEGER NOT NULL DEFAULT 1,"
                            " data_nascita TEXT, ID_Citta_Nascita INTEGER NOT NULL DEFAULT 0,"
                            " ID_Stato_Nascita INTEGER NOT NULL DEFAULT 0, Residenza_indirizzo TEXT, Residenza_numero TEXT,"
                            " Residenza_CAP TEXT, Residenza_ID_Citta INTEGER NOT NULL DEFAULT 0,"
                            " ASL_codice_fiscale TEXT, ASL_numero TEXT, IDTipoAssistenza INTEGER,"
                            " ASL_Revoca INTEGER NOT NULL DEFAULT 0, deceduto INTEGER NOT NULL DEFAULT 0,"
                            " IDMedico INTEGER NOT NULL DEFAULT 0, IDAzienda INTEGER NOT NULL DEFAULT 0,"
                            " IDReparto INTEGER NOT NULL DEFAULT 0, IDMansione INTEGER NOT NULL DEFAULT 0,"
                            " DataUltimaVisita TEXT, TDP INTEGER NOT NULL DEFAULT 0, Note TEXT, Professione TEXT,"
                            " ID_Grado_istruzione INTEGER)"),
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
        {6, {}, {}},
        // The list searches and sorts by keys the program writes with each
        // row: surname, name and tax code folded to lower case without
        // accents, so that "È" finds "e" and "D'Amico" "d'amico" in any
        // SQLite tool. The indexes of earlier versions sorted by a collation
        // of the program's own.
        {8,
         {
             QStringLiteral("DROP INDEX IF EXISTS AnagraficaCognomeNome"),
             QStringLiteral("DROP INDEX IF EXISTS AnagraficaCodiceFiscale"),
             QStringLiteral("DROP INDEX IF EXISTS AnagraficaInizialeCodiceFiscale"),
             QStringLiteral("ALTER TABLE Anagrafica ADD COLUMN ChiaveCognome TEXT NOT NULL DEFAULT ''"),
             QStringLiteral("ALTER TABLE Anagrafica ADD COLUMN ChiaveNome TEXT NOT NULL DEFAULT ''"),
             QStringLiteral("ALTER TABLE Anagrafica ADD COLUMN ChiaveCodiceFiscale TEXT NOT NULL DEFAULT ''"),
             QStringLiteral("CREATE INDEX AnagraficaChiaveNominativo ON Anagrafica (ChiaveCognome, ChiaveNome, IDPaziente)"),
             QStringLiteral("CREATE INDEX AnagraficaChiaveCodiceFiscale ON Anagrafica (ChiaveCodiceFiscale)"),
             // A search by the first one, two or three letters of the tax
             // code (those of the surname, shared by thousands) reads its
             // patients already in the list's order, without sorting them.
             QStringLiteral("CREATE INDEX AnagraficaInizialeCodiceFiscale ON Anagrafica"
                            " (substr(ChiaveCodiceFiscale, 1, 1), ChiaveCognome, ChiaveNome, IDPaziente)"),
             QStringLiteral("CREATE INDEX AnagraficaDueLettereCodiceFiscale ON Anagrafica"
                            " (substr(ChiaveCodiceFiscale, 1, 2), ChiaveCognome, ChiaveNome, IDPaziente)"),
             QStringLiteral("CREATE INDEX AnagraficaTreLettereCodiceFiscale ON Anagrafica"
                            " (substr(ChiaveCodiceFiscale, 1, 3), ChiaveCognome, ChiaveNome, IDPaziente)"),
         },
         [](QSqlDatabase &db, QString *errore) { return AggiornaChiaviPazienti(db, 0, errore); }},
        // Deleting a patient empties every table by his key: the photos had
        // no index on it and were read whole each time.
        {12, {QStringLiteral("CREATE INDEX IF NOT EXISTS FotoPaziente ON Foto (IDPaziente)")}, {}},
        {kPassoPazientiDaConfermare, {}, &aggiungiMarcaPazientiDaConfermare},
        {kPassoPrimaDataUltimaVisita, {}, &aggiungiPrimaDataUltimaVisita},
    };
}

void RegistraRighePazienteAnagrafica()
{
    RegistraAnagraficaPazienti(QStringLiteral("Anagrafica"));
    // A new worker's row left behind by a program that ended with his
    // registry open goes at the next start.
    RegistraRigheDaConfermare(QStringLiteral("pazienti"), PazientiDaConfermare());
    RegistraTabellaPaziente(QStringLiteral("AnagraficaTelefono"));
    RegistraTabellaPaziente(QStringLiteral("Foto"));
    RegistraTabellaPaziente(QStringLiteral("Appuntamenti"));
}
