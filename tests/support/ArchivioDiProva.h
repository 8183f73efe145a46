#pragma once
// What the tests of several windows ask of the running program's patient
// archive, and the seed rows every new archive holds. One definition for all:
// the units of an area are compiled together.
#include "core/archivi/DatiStile.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// The patient archive of the program's data module.
inline QSqlDatabase db()
{
    return frmDatiStile->cnCartellaClinica();
}

// The query's first value; invalid when it fails or gives no row.
inline QVariant valore(const QString &sql)
{
    QSqlQuery q(db());
    return q.exec(sql) && q.next() ? q.value(0) : QVariant();
}

// The query's first value as a count; -1 when it fails or gives no row, so
// that a broken query never passes for an empty table.
inline int conta(const QString &sql)
{
    QSqlQuery q(db());
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

// Runs the statement; a statement the archive refuses ends the test program,
// since every check after it would read a fixture that is not there.
inline void esegui(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

// The id of the company of that name; 0 when there is none.
inline int idAzienda(const QString &ragioneSociale)
{
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT IDAzienda FROM Aziende WHERE RagioneSociale = ?"));
    q.addBindValue(ragioneSociale);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

// Seed services of the catalogue.
inline constexpr int kAudiometria = 7;  // "Esame audiometrico tonale"
inline constexpr int kSpirometria = 8;  // "Spirometria semplice"
inline constexpr int kEcg = 9;          // "Elettrocardiogramma"
// Seed visit periodicities.
inline constexpr int kPreventivo = 1;
inline constexpr int kSemestrale = 2;
inline constexpr int kAnnuale = 3;
inline constexpr int kBiennale = 4;
inline constexpr int kAlBisogno = 8;
inline constexpr int kApprofondimento = 9;
