#pragma once
#include "core/archivi/RigaLetta.h"

#include <QSqlDatabase>
#include <QString>

class QSqlQuery;

// The text of a failure to write, with a lock held by another workstation
// longer than the connection waits told in Italian first: what happened and
// what to do, the driver's own words on the line below.
QString TestoErroreScrittura(const QString &motivo);
// The same, for a write on db: when another program replaced the archive
// under the connection, that is what the user is told, and that the
// program must be started again.
QString TestoErroreScrittura(const QString &motivo, const QSqlDatabase &db);
// "Gli archivi sono stati sostituiti da un altro programma..."
QString TestoArchiviSostituiti();

// A transaction that is rolled back unless it is confirmed: whichever way a
// writer leaves early, the archive stays as it was. The texts of failures
// go to the caller's errore, as every writer of the program reports them.
class Transazione
{
public:
    explicit Transazione(const QSqlDatabase &db) : m_db(db) {}
    ~Transazione();
    Transazione(const Transazione &) = delete;
    Transazione &operator=(const Transazione &) = delete;

    bool inizia(QString *errore);
    // Starts the transaction holding the archive's write lock at once
    // (waiting for other writers as long as the connection's busy timeout
    // says): what it reads cannot be changed by another workstation before
    // it writes. For numbers drawn from the rows already stored.
    bool iniziaScrittura(QString *errore);
    bool conferma(QString *errore);
    // Rolls back now and hands the reason on: "return t.fallisci(...)".
    bool fallisci(const QString &motivo, QString *errore);

    // Writes the new values into the row that was read, or deletes it, only
    // while it still holds every value read: a row deleted, or changed by
    // another workstation since, makes the whole transaction roll back,
    // with MessaggioModificaAltrove in errore and modificataAltrove() true.
    bool aggiornaRiga(const RigaLetta &letta, const QList<QPair<QString, QVariant>> &nuovi, QString *errore);
    bool cancellaRiga(const RigaLetta &letta, QString *errore);
    // The same refusal when the caller's own check found the row changed:
    // what a window showed may be computed from the row (a name made of
    // surname and first name) rather than be one of its columns.
    bool rifiutaRigaCambiata(const RigaLetta &letta, QString *errore);
    // The last failure was another workstation's change, not an error of
    // the archive: the caller keeps the user's edits.
    bool modificataAltrove() const { return m_modificataAltrove; }

private:
    bool scriviRiga(const RigaLetta &letta, const QList<QPair<QString, QVariant>> *nuovi, QString *errore);

    QSqlDatabase m_db;
    bool m_aperta = false;
    bool m_modificataAltrove = false;
};

// Runs q (prepared and bound on db) as a write of its own, in a Transazione:
// the archive is checked and a failure is told as every other write's, and
// this program's lists learn of the change. Only outside a transaction
// already open on db; a write that is part of one goes through its
// Transazione.
bool EseguiScrittura(const QSqlDatabase &db, QSqlQuery &q, QString *errore);
