#pragma once
#include <QString>

class QSqlDatabase;

// Text as Italian users compare it: without regard to case or accents
// ("È" = "e", "D'Amico" = "d'amico"). Used by the ITALIANO collation and by
// LIKE on every connection of the program.
QString ChiaveConfrontoItaliana(const QString &testo);

// Registers on the connection the collation "ITALIANO" and a LIKE that
// ignores case and accents (with ESCAPE), and makes double quotes always
// name identifiers.
// False when the connection is not an open SQLite connection.
bool RegistraFunzioniItaliane(QSqlDatabase &db);

// Escapes % and _ (and the escape character itself) of user text for a
// LIKE ... ESCAPE '\' condition.
QString EscapeLike(const QString &testo);

// A table or column name as a quoted SQL identifier: whatever it holds
// (blanks, keywords, quotes), it can only name an object.
QString IdentificatoreSql(const QString &nome);

// The file the connection has open is no longer the one its path names:
// another program renamed, deleted or replaced it (a restore, a
// compaction) while the connection was open. What the connection reads and
// writes is then no longer the archive. False when it cannot tell.
bool ArchivioSostituito(const QSqlDatabase &db);
