#pragma once
#include <QString>

class QSqlDatabase;
class QSqlError;

// Why an archive file cannot be used, told the way the user reads it: one
// Italian sentence that names the file and the cause, then the driver's own
// text, when there is one, on a line of its own. A file held by another
// workstation, a foreign file, a damaged one and a read-only one each get a
// sentence of their own: the first only needs waiting, the others need the
// user (or whoever looks after the practice's computers) to act.

// What was being done when the driver failed.
enum class FaseArchivio {
    Creazione,  // a new archive file being made
    Apertura,   // the connection being opened
    Lettura,    // the first read of the file
    Scrittura,  // a write to the file
};

QString SpiegaErroreArchivio(const QString &percorso, const QSqlError &errore, FaseArchivio fase);

// A file that SQLite reads but that is not one of our archives (empty, cut
// short, or another program's database).
QString SpiegaArchivioEstraneo(const QString &percorso);

// What keeps the file from being written, read from its permissions, its
// folder's (SQLite writes its journal beside the file) and the file
// system's; a general cause when none of them says no. Only names the
// cause: whether the file can be written is proven by VerificaScrittura.
QString CausaSolaLettura(const QString &percorso);

// True when the file starts as an SQLite database but is shorter than its
// header says it is (a copy or a transfer cut short).
bool FileArchivioTroncato(const QString &percorso);

// Proves that the open archive can be read whole: its schema, then every
// page of every table and index as SQLite's quick check walks them (the
// indexes are not compared with their tables). False, with the reason
// naming this file ("... è danneggiato" and SQLite's first finding on the
// line below), when it cannot. Damage left to the first statement that
// meets it would be reported wherever that statement runs: as a fault of
// another archive attached to this one, or days later in some window.
bool VerificaIntegrita(QSqlDatabase &db, const QString &percorso, QString *errore);

// Proves that the open archive can really be written: takes the write lock
// and rewrites one page of it (SQLite then creates its journal beside the
// file), in a transaction rolled back at once, so nothing changes. False,
// with the reason in errore, when it cannot: read-only file, folder or
// disk, or another workstation holding the lock beyond the wait (told
// apart, since that one only needs waiting).
bool VerificaScrittura(QSqlDatabase &db, const QString &percorso, QString *errore);
