#pragma once
// Archives as another program, or an earlier version of ours, left them:
// plain connections without our functions, and the schemas of that version.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// A connection as any other program has it. With italiana it also has the
// collation and functions an earlier version registered, so that its
// schemas can be created and read.
class ConnessioneSemplice
{
public:
    explicit ConnessioneSemplice(const QString &file, bool italiana = false);
    ~ConnessioneSemplice();
    ConnessioneSemplice(const ConnessioneSemplice &) = delete;
    ConnessioneSemplice &operator=(const ConnessioneSemplice &) = delete;
    QSqlDatabase db() const;

private:
    QString m_nome;
};

// The first value of the first row, or "errore: " and the reason.
QVariant ValoreSql(const QSqlDatabase &db, const QString &sql);
// The first column of every row, or one "errore: " entry.
QStringList ColonnaSql(const QSqlDatabase &db, const QString &sql);

// A schema statement of the earlier version. The texts name the collation
// that version declared through a token, so that no file of ours names it:
// it is written back here, just before the statement runs.
QString SchemaPrecedente(QString istruzione);

// Runs a fixture of the earlier version's schema (statements separated by
// ";\n", "--" comments) on a connection with the collation, then the
// archive's id and the given rows. False with the failing statement and
// the reason in errore.
bool CreaArchivioPrecedente(const QString &fixture, const QString &file, const QStringList &righe, QString *errore);
