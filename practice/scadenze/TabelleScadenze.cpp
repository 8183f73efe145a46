#include "practice/scadenze/TabelleScadenze.h"
#include "core/pazienti/EliminazionePaziente.h"

QList<Migrazione> TabelleScadenze()
{
    return {
        {16,
         {
             // Data is "yyyy-MM-dd", or NULL for a deadline kept without a
             // date. IDRecordCollegato and TipoRecordCollegato name the row
             // that wrote the deadline (1: a vaccine dose, by its
             // IDSomministrazione); both NULL for one entered by hand.
             QStringLiteral("CREATE TABLE Scadenze (IDScadenza INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDPaziente INTEGER NOT NULL, Data TEXT, Descrizione TEXT,"
                            " Rispettata INTEGER NOT NULL DEFAULT 0, Segnala INTEGER NOT NULL DEFAULT 1,"
                            " IDRecordCollegato INTEGER, TipoRecordCollegato INTEGER)"),
             QStringLiteral("CREATE INDEX ScadenzePazienteData ON Scadenze (IDPaziente, Data)"),
             QStringLiteral("CREATE INDEX ScadenzeData ON Scadenze (Data)"),
             QStringLiteral("CREATE INDEX ScadenzeRecordCollegato ON Scadenze (IDRecordCollegato, TipoRecordCollegato)"),
         },
         {}},
    };
}

void RegistraRighePazienteScadenze()
{
    RegistraTabellaPaziente(QStringLiteral("Scadenze"));
}
