#include "core/diario/TabelleDiario.h"
#include "core/pazienti/EliminazionePaziente.h"

QList<Migrazione> TabelleDiario()
{
    return {
        // Rows derived from visits, outcomes and doses. The problems area
        // created its tables in the same step.
        {5,
         {
             QStringLiteral("CREATE TABLE \"Diario Clinico\" (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDPaziente INTEGER NOT NULL, Data TEXT, Descrizione TEXT, CodiceEvento INTEGER NOT NULL,"
                            " IDRecordEvento INTEGER NOT NULL, IDCodiceCIM INTEGER NOT NULL DEFAULT 0)"),
             QStringLiteral("CREATE INDEX DiarioClinicoEvento ON \"Diario Clinico\" (IDPaziente, CodiceEvento, IDRecordEvento)"),
         },
         {}},
    };
}

void RegistraRighePazienteDiario()
{
    RegistraTabellaPaziente(QStringLiteral("Diario Clinico"));
}
