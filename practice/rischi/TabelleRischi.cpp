#include "practice/rischi/TabelleRischi.h"

#include "core/archivi/Transazione.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// Each row is added only where its id is missing, so an archive holding one
// of them (or both) takes no harm, and a description the practice changed
// stays as it is.
const QString kAggiungiAlBisogno =
    QStringLiteral("INSERT INTO PeriodicitaEsami (IDPeriodicita, Descrizione, Mesi) SELECT 8, 'Al bisogno', 0"
                   " WHERE NOT EXISTS (SELECT 1 FROM PeriodicitaEsami WHERE IDPeriodicita = 8)");
const QString kAggiungiApprofondimento =
    QStringLiteral("INSERT INTO PeriodicitaEsami (IDPeriodicita, Descrizione, Mesi) SELECT 9, 'Approfondimento', 0"
                   " WHERE NOT EXISTS (SELECT 1 FROM PeriodicitaEsami WHERE IDPeriodicita = 9)");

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
        // Archives of older versions may lack the two codes without months.
        {18, {kAggiungiAlBisogno, kAggiungiApprofondimento},
         {}},
    };
}

bool RipristinaPeriodicitaSenzaMesi(QSqlDatabase &db, QString *errore)
{
    {
        // Read first: an archive that has both is not written, nor locked.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM PeriodicitaEsami WHERE IDPeriodicita IN (8, 9)")) || !q.next()) {
            if (errore)
                *errore = q.lastError().text();
            return false;
        }
        if (q.value(0).toInt() == 2)
            return true;
    }
    Transazione t(db);
    if (!t.iniziaScrittura(errore))
        return false;
    QSqlQuery q(db);
    for (const QString &sql : {kAggiungiAlBisogno, kAggiungiApprofondimento})
        if (!q.exec(sql))
            return t.fallisci(q.lastError().text(), errore);
    return t.conferma(errore);
}
