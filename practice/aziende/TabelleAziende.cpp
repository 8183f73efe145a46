#include "practice/aziende/TabelleAziende.h"

QList<Migrazione> TabelleAziende()
{
    return {
        {11,
         {
             // ChiaveRagioneSociale: the name folded to lower case without
             // accents (ChiaveConfrontoItaliana), written with the name; the
             // list searches and sorts by it.
             QStringLiteral("CREATE TABLE Aziende (IDAzienda INTEGER PRIMARY KEY AUTOINCREMENT, RagioneSociale TEXT,"
                            " PIVA TEXT, CodiceFiscale TEXT, IndirizzoSede TEXT, NumeroCivicoSede TEXT, CAPSede TEXT,"
                            " IDComuneSede INTEGER NOT NULL DEFAULT 0, IndirizzoFatturazione TEXT,"
                            " NumeroCivicoFatturazione TEXT, CAPFatturazione TEXT,"
                            " IDComuneFatturazione INTEGER NOT NULL DEFAULT 0, EMail TEXT, Note TEXT,"
                            " ChiaveRagioneSociale TEXT NOT NULL DEFAULT '')"),
             QStringLiteral("CREATE INDEX AziendeChiaveRagioneSociale ON Aziende (ChiaveRagioneSociale, IDAzienda)"),
             QStringLiteral("CREATE TABLE AziendeTelefono (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDAzienda INTEGER NOT NULL,"
                            " IDTipo INTEGER, Numero TEXT, Reperibile TEXT)"),
             QStringLiteral("CREATE INDEX AziendeTelefonoAzienda ON AziendeTelefono (IDAzienda)"),
             QStringLiteral("CREATE TABLE Reparti (IDReparto INTEGER PRIMARY KEY AUTOINCREMENT, IDAzienda INTEGER NOT NULL,"
                            " Descrizione TEXT)"),
             QStringLiteral("CREATE INDEX RepartiAzienda ON Reparti (IDAzienda)"),
             QStringLiteral("CREATE TABLE MansioniReparti (IDMansione INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDReparto INTEGER NOT NULL, Descrizione TEXT)"),
             QStringLiteral("CREATE INDEX MansioniRepartiReparto ON MansioniReparti (IDReparto)"),
             QStringLiteral("CREATE TABLE RischiMansioni (IDRischioMansione INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDMansione INTEGER NOT NULL, IDRischio INTEGER NOT NULL)"),
             QStringLiteral("CREATE INDEX RischiMansioniMansione ON RischiMansioni (IDMansione)"),
             QStringLiteral("CREATE INDEX RischiMansioniRischio ON RischiMansioni (IDRischio)"),
             QStringLiteral("CREATE TABLE AbilitazioneEsamiRischi (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDRischioMansione INTEGER NOT NULL, IDEsameRischio INTEGER NOT NULL,"
                            " Abilitato INTEGER NOT NULL DEFAULT 1)"),
             QStringLiteral("CREATE INDEX AbilitazioneEsamiRischiMansione ON AbilitazioneEsamiRischi (IDRischioMansione)"),
             QStringLiteral("CREATE INDEX AbilitazioneEsamiRischiEsame ON AbilitazioneEsamiRischi (IDEsameRischio)"),
         },
         {}},
    };
}
