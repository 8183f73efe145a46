/*
 * Supplies the migration that creates the physicians' table, which also holds the program's users,
 * and the indexed table of their specialisations.
 */
#include "core/utenti/TabelleUtenti.h"

QList<Migrazione> TabelleUtenti()
{
    // Each NOT NULL column of Medici apart from the key has a default, so an insert that names
    // just UserName, Password and TipoUtente succeeds; a new mandatory column needs a default too.
    // AUTOINCREMENT does not hand out the id of a deleted row again, which lets readers sort by
    // IDMedico to get the order of creation.
    return {
        // Users and physicians. Passwords are stored as salted hashes.
        {2,
         {
             QStringLiteral("CREATE TABLE Medici (IDMedico INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " UserName TEXT, Password TEXT, TipoUtente INTEGER NOT NULL DEFAULT 1,"
                            " Titolo TEXT, Nome TEXT, Cognome TEXT,"
                            " CodiceFiscale TEXT, PartitaIVA TEXT, Indirizzo TEXT, Numero TEXT, CAP TEXT,"
                            " IDCitta INTEGER NOT NULL DEFAULT 0, Telefono TEXT, Email TEXT, Fax TEXT, DataLaurea TEXT,"
                            " NumeroIscrizioneOrdine TEXT, IDProvinciaIscrizioneOrdine INTEGER NOT NULL DEFAULT 0,"
                            " FlagConvenzionatoSSN INTEGER NOT NULL DEFAULT 0, IDRegioneConvenzionato INTEGER NOT NULL DEFAULT 0,"
                            " NumeroConvenzionato INTEGER, CodiceASL TEXT, IDProvinciaASL INTEGER NOT NULL DEFAULT 0,"
                            " CodiceINAIL INTEGER, CodiceINPS INTEGER, Timbro TEXT)"),
             QStringLiteral("CREATE TABLE MediciSpecializzazione (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDMedico INTEGER NOT NULL, Data TEXT, Descrizione TEXT)"),
             QStringLiteral("CREATE INDEX MediciSpecializzazioneMedico ON MediciSpecializzazione (IDMedico)"),
         },
         {}},
    };
}
