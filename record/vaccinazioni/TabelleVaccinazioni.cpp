#include "record/vaccinazioni/TabelleVaccinazioni.h"
#include "core/pazienti/EliminazionePaziente.h"

QList<Migrazione> TabelleVaccinazioni()
{
    return {
        {17,
         {
             // One row per patient and vaccine of ListaVaccini. Stato 0 not
             // done, 1 in progress, 2 done (on DataEffettuata).
             QStringLiteral("CREATE TABLE Vaccinazioni (IDVaccinazione INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDPaziente INTEGER NOT NULL, IDVaccino INTEGER NOT NULL,"
                            " Stato INTEGER NOT NULL DEFAULT 0, DataEffettuata TEXT, Note TEXT,"
                            " UNIQUE (IDPaziente, IDVaccino))"),
             // One row per dose given. IDSomministrazione is also the
             // IDRecordCollegato of the dose's deadline and the IDRecordEvento
             // of its diary row. ReazioneLocale 1 means a general reaction.
             QStringLiteral("CREATE TABLE \"Somministrazioni Vaccinazioni\" ("
                            " IDSomministrazione INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDVaccinazione INTEGER NOT NULL, IDNumeroDose INTEGER, NomeVaccino TEXT,"
                            " DataSomministrazione TEXT, DataPreparazione TEXT, DataScadenza TEXT, NumeroLotto TEXT,"
                            " ReazioneLocale INTEGER NOT NULL DEFAULT 0, IDReazioneVaccinazione INTEGER,"
                            " DataSuccessivaSomministrazione TEXT, InserisciInScadenze INTEGER NOT NULL DEFAULT 0,"
                            " Note TEXT)"),
             QStringLiteral("CREATE INDEX SomministrazioniVaccinazione ON \"Somministrazioni Vaccinazioni\""
                            " (IDVaccinazione, DataSomministrazione)"),
         },
         {}},
    };
}

void RegistraRighePazienteVaccinazioni()
{
    RegistraTabellaPaziente(QStringLiteral("Vaccinazioni"));
    RegistraTabellaDipendente(QStringLiteral("Somministrazioni Vaccinazioni"), QStringLiteral("IDVaccinazione"),
                              QStringLiteral("Vaccinazioni"), QStringLiteral("IDVaccinazione"));
}
