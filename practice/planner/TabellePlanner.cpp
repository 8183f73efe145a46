#include "practice/planner/TabellePlanner.h"
#include "core/archivi/RigheDaConfermare.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {
const QStringList &indiciPlanner()
{
    static const QStringList indici{
        // The planner reads one date range of a few resources at a time:
        // resource first, then start, so each column is one index range.
        QStringLiteral("CREATE INDEX IF NOT EXISTS AppuntamentiRisorsaInizio ON Appuntamenti (IDRisorsa, Inizio)"),
        // The reminders' poll runs every few seconds over the whole table;
        // these keep it to the rows whose alarm is due. Every appointment
        // carries an alarm time, so only those whose alarm is on go into
        // the first (a partial index, which PostgreSQL reads as well).
        QStringLiteral("CREATE INDEX IF NOT EXISTS AppuntamentiAvviso ON Appuntamenti (AvvertiInData) WHERE Promemoria <> 0"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS AppuntamentiAvvisoPosposto ON Appuntamenti (AvvertiInDataPosposta)"),
        // The search by the beginning of the name narrows by the first
        // letter on this before comparing the rest without regard to case
        // and accents. SQLite's own lower(), which every tool has.
        QStringLiteral("CREATE INDEX IF NOT EXISTS AppuntamentiTitolo ON Appuntamenti (lower(Titolo))"),
    };
    return indici;
}

bool creaIndici(QSqlDatabase &db, QString *errore)
{
    // Nothing to index where the archive holds no appointments table.
    if (!db.tables().contains(QStringLiteral("Appuntamenti"), Qt::CaseInsensitive))
        return true;
    QSqlQuery q(db);
    for (const QString &sql : indiciPlanner())
        if (!q.exec(sql)) {
            if (errore)
                *errore = q.lastError().text();
            return false;
        }
    return true;
}
// A new appointment is written as its editor opens, so that its slot is
// taken, and carries a mark until the editor is confirmed: no other program
// shows or deletes it meanwhile, and one left behind by a program that ended
// with the editor open is found at start-up. Appointments already stored
// are confirmed: NULL.
bool aggiungiMarcaAppuntamentiDaConfermare(QSqlDatabase &db, QString *errore)
{
    return AggiungiColonnaDaConfermare(db, QStringLiteral("Appuntamenti"), QStringLiteral("AppuntamentiDaConfermare"),
                                       errore);
}
} // namespace

QList<Migrazione> TabellePlanner()
{
    return {
        {19, {}, &creaIndici},
        {kPassoAppuntamentiDaConfermare, {}, &aggiungiMarcaAppuntamentiDaConfermare},
    };
}
