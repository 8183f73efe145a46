/*
 * Creates archives with an earlier schema and reads databases through plain SQLite connections.
 * ConnessioneSemplice owns a named Qt connection for its lifetime; the read helpers return
 * failures as text, so a failed comparison in a test shows the reason.
 */
#include "ArchivioPrecedente.h"
#include "core/archivi/Archivio.h"
#include "platform/SqliteItaliano.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

// A random name lets several connections be open on the same file at once.
ConnessioneSemplice::ConnessioneSemplice(const QString &file, bool italiana)
    : m_nome(QUuid::createUuid().toString())
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_nome);
    db.setDatabaseName(file);
    db.open();
    if (italiana)
        RegistraFunzioniItaliane(db);
}

ConnessioneSemplice::~ConnessioneSemplice()
{
    // Queries and handles taken from db() must be gone by now, or Qt warns that the connection is
    // still in use.
    QSqlDatabase::removeDatabase(m_nome);
}

QSqlDatabase ConnessioneSemplice::db() const
{
    return QSqlDatabase::database(m_nome);
}

QVariant ValoreSql(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return QStringLiteral("errore: ") + q.lastError().text();
    return q.value(0);
}

QStringList ColonnaSql(const QSqlDatabase &db, const QString &sql)
{
    QStringList r;
    QSqlQuery q(db);
    if (!q.exec(sql))
        return {QStringLiteral("errore: ") + q.lastError().text()};
    while (q.next())
        r << q.value(0).toString();
    return r;
}

QString SchemaPrecedente(QString istruzione)
{
    return istruzione.replace(QStringLiteral("@COLLAZIONE_PRECEDENTE@"), QStringLiteral("ITALIANO"));
}

bool CreaArchivioPrecedente(const QString &fixture, const QString &file, const QStringList &righe, QString *errore)
{
    QFile sql(fixture);
    if (!sql.open(QIODevice::ReadOnly)) {
        *errore = fixture;
        return false;
    }
    ConnessioneSemplice c(file, true);
    // Declared after c, so it is destroyed before the connection is removed.
    QSqlQuery q(c.db());
    QStringList istruzioni = SchemaPrecedente(QString::fromUtf8(sql.readAll())).split(QStringLiteral(";\n"), Qt::SkipEmptyParts);
    // The given rows go last, when the tables they fill exist.
    istruzioni << QStringLiteral("PRAGMA application_id = %1").arg(kOcupraApplicationId) << righe;
    for (QString i : istruzioni) {
        i = i.trimmed();
        // Leading comment lines are dropped one at a time: "-- nota\nCREATE TABLE t (x)" leaves
        // "CREATE TABLE t (x)". A piece made only of comments ends up empty and is skipped.
        while (i.startsWith(QStringLiteral("--")))
            i = i.section(QLatin1Char('\n'), 1).trimmed();
        if (!i.isEmpty() && !q.exec(i)) {
            *errore = i + QLatin1Char(' ') + q.lastError().text();
            return false;
        }
    }
    return true;
}
