#include "practice/aziende/TabelleAziende.h"
#include "core/archivi/RigheDaConfermare.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Added only where it is missing, as every change of an existing table.
bool aggiungiMarcaEsamiDoppi(QSqlDatabase &db, QString *errore)
{
    if (db.record(QStringLiteral("AbilitazioneEsamiRischi")).indexOf(QLatin1String("DisabilitatoDoppio")) >= 0)
        return true;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("ALTER TABLE AbilitazioneEsamiRischi ADD COLUMN DisabilitatoDoppio INTEGER NOT NULL DEFAULT 0")))
        return true;
    if (errore)
        *errore = q.lastError().text();
    return false;
}
// A new company is written as its editor opens and carries a mark until the
// editor is confirmed: no other program lists or deletes it meanwhile, and
// one left behind by a program that ended with the editor open is found at
// start-up. Companies already stored are confirmed: NULL.
bool aggiungiMarcaAziendeDaConfermare(QSqlDatabase &db, QString *errore)
{
    return AggiungiColonnaDaConfermare(db, QStringLiteral("Aziende"), QStringLiteral("AziendeDaConfermare"), errore);
}
} // namespace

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
        // DisabilitatoDoppio: 1 on an exam that the job role's duplicate
        // step disabled, because an earlier risk of the job role brings the
        // same service; 0 on every other row (a click on "Abilit." makes it
        // the user's). Removing that earlier risk enables the copy again,
        // while an exam the user disabled stays disabled. Rows stored
        // before the column cannot tell: they count as the user's.
        {kPassoEsamiDisabilitatiDoppi, {}, &aggiungiMarcaEsamiDoppi},
        {kPassoAziendeDaConfermare, {}, &aggiungiMarcaAziendeDaConfermare},
    };
}
