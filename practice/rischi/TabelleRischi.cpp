#include "practice/rischi/TabelleRischi.h"

#include <QSqlDatabase>

namespace {
QVariant convertiPeriodicita(const QString &colonna, const QString &valore)
{
    if (colonna == QLatin1String("Descrizione"))
        return valore;
    return valore.toInt();
}
} // namespace

QList<Migrazione> TabelleRischi()
{
    return {
        {10,
         {
             QStringLiteral("CREATE TABLE Rischi (IDRischio INTEGER PRIMARY KEY AUTOINCREMENT, Codice TEXT NOT NULL DEFAULT '',"
                            " Descrizione TEXT)"),
             QStringLiteral("CREATE TABLE EsamiRischi (IDEsameRischio INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " IDRischio INTEGER NOT NULL, CodicePrestazione INTEGER, IDPeriodicita INTEGER)"),
             QStringLiteral("CREATE INDEX EsamiRischiRischio ON EsamiRischi (IDRischio)"),
             QStringLiteral("CREATE INDEX EsamiRischiPrestazione ON EsamiRischi (CodicePrestazione)"),
             // Fixed codes, which the program interprets (8 and 9 have no
             // months): never edited by the program.
             QStringLiteral("CREATE TABLE PeriodicitaEsami (IDPeriodicita INTEGER PRIMARY KEY, Descrizione TEXT,"
                            " Mesi INTEGER NOT NULL DEFAULT 0)"),
         },
         [](QSqlDatabase &db, QString *errore) {
             return CaricaCsvSeme(db, QStringLiteral("PeriodicitaEsami"), QStringLiteral("PeriodicitaEsami.csv"), errore,
                                  convertiPeriodicita);
         }},
    };
}
