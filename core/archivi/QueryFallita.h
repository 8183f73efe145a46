#pragma once
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

// A query that failed: its reason into errore (when asked for), and false,
// so that a reading or a save can give up in one line.
inline bool QueryFallita(const QSqlQuery &q, QString *errore)
{
    if (errore)
        *errore = q.lastError().text();
    return false;
}

// Runs the query; false with its reason when it fails.
inline bool QueryEseguita(QSqlQuery &q, QString *errore)
{
    return q.exec() || QueryFallita(q, errore);
}

// Prepares sql on the query; false with its reason when it fails.
inline bool QueryPreparata(QSqlQuery &q, const QString &sql, QString *errore)
{
    return q.prepare(sql) || QueryFallita(q, errore);
}
