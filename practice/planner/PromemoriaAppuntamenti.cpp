#include "practice/planner/PromemoriaAppuntamenti.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/Transazione.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

namespace {

bool fallita(const QSqlQuery &q, QString *errore)
{
    if (errore)
        *errore = q.lastError().text();
    return false;
}

// "Not postponed" is NULL: SQLite ranks any text above every number and
// every text above '', so '' or 0 would read as a moment long past.
QVariant nonPosposto()
{
    return QVariant(QMetaType(QMetaType::QString));
}

} // namespace

bool LeggiAvvisiDovuti(const QSqlDatabase &db, const QDateTime &adesso, QList<AvvisoDovuto> &avvisi, QString *errore)
{
    avvisi.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Two plain comparisons joined by OR, so that an index on each column
    // can answer its half without reading the whole table. The few rows are
    // put in order here: an ORDER BY would tempt SQLite to walk the whole
    // table along the index on Inizio.
    q.prepare(QStringLiteral("SELECT IDAppuntamento, Titolo, Inizio FROM Appuntamenti"
                             " WHERE (AvvertiInData <= :adesso AND Promemoria <> 0)"
                             " OR AvvertiInDataPosposta < :adesso2"));
    const QString ora = TestoDataOraSql(adesso);
    q.bindValue(QStringLiteral(":adesso"), ora);
    q.bindValue(QStringLiteral(":adesso2"), ora);
    if (!q.exec())
        return fallita(q, errore);
    while (q.next()) {
        AvvisoDovuto a;
        a.IDAppuntamento = q.value(0).toLongLong();
        a.Titolo = q.value(1).toString();
        a.Inizio = LeggiDataOraSql(q.value(2));
        a.Scadenza = TfrmDatiStile::TestoScadenza(a.Inizio, adesso);
        avvisi << a;
    }
    std::sort(avvisi.begin(), avvisi.end(), [](const AvvisoDovuto &x, const AvvisoDovuto &y) {
        return x.Inizio != y.Inizio ? x.Inizio < y.Inizio : x.IDAppuntamento < y.IDAppuntamento;
    });
    return true;
}

bool PosponiAvviso(const QSqlDatabase &db, qint64 idAppuntamento, const QDateTime &quando, QString *errore)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE Appuntamenti SET Promemoria = 0, AvvertiInDataPosposta = ? WHERE IDAppuntamento = ?"));
    q.addBindValue(TestoDataOraSql(quando));
    q.addBindValue(idAppuntamento);
    return q.exec() || fallita(q, errore);
}

bool EliminaAvvisi(const QSqlDatabase &db, const QList<qint64> &idAppuntamenti, QString *errore)
{
    Transazione t(db);
    if (!t.inizia(errore))
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE Appuntamenti SET Promemoria = 0, AvvertiInDataPosposta = ? WHERE IDAppuntamento = ?"));
    for (const qint64 id : idAppuntamenti) {
        q.addBindValue(nonPosposto());
        q.addBindValue(id);
        if (!q.exec())
            return t.fallisci(q.lastError().text(), errore);
    }
    return t.conferma(errore);
}

QDateTime MomentoPosposto(const QDateTime &adesso, int quanti, const QString &unita)
{
    if (unita == QLatin1String("Ore"))
        return adesso.addSecs(qint64(quanti) * 3600);
    if (unita == QLatin1String("Giorni"))
        return adesso.addDays(quanti);
    return adesso.addSecs(qint64(quanti) * 60);
}
