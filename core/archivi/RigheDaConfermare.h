#pragma once
#include "core/archivi/Postazioni.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <utility>

class Transazione;

// Some records are written as soon as their editor opens on a new one (a
// worker, a company, an appointment), so that they have their id while the
// user types; "Annulla" removes them again. Until the editor is confirmed
// such a row carries a mark in the column kColonnaDaConfermare of its
// table: the moment it was written, the workstation, and the running
// program that wrote it (the id of its presence in the archive folder,
// core/archivi/Postazioni.h). NULL, as every row written any other way has
// it, is a confirmed row.
//
// While that program runs, the row is its editor's: no other program lists
// it, lets it be chosen or deletes it (a second copy of the program on the
// same computer is another program). A program that ends while the editor
// is open (a crash, a power cut) leaves the marked row behind: a start-up
// removes it once that program no longer runs and the row holds nothing,
// never while it does.

inline constexpr char kColonnaDaConfermare[] = "DaConfermare";

// The step of an archive's schema that brings the mark to a table: the
// column, NULL for every row already stored (all of them confirmed), and a
// partial index named indice over the few marked rows. Added only where it
// is missing, as every change of an existing table; a table the archive
// does not hold is left alone.
bool AggiungiColonnaDaConfermare(QSqlDatabase &db, const QString &tabella, const QString &indice, QString *errore);

// This workstation: the computer's name and the user's account.
QString PostazioneCorrente();
// The mark of a row this program writes at that moment:
// "yyyy-MM-dd HH:mm:ss " followed by the workstation and, while the
// program's connections are open, " #" and the id of its presence.
QString MarcaDaConfermare(const QDateTime &adesso);

// Whether an editor may still be open on the row so marked. A mark that
// names its program: exactly while that program's presence in the archive
// folder lives. A mark of an earlier version, which names only the
// workstation: not when it is this workstation's (its editors ended with
// the program that opened them), nor when it is a day old or more;
// otherwise it may be another workstation's, open at this very moment, and
// its row is left to it. Not when the mark cannot be read.
bool RegistroForseAperto(const QString &marca, const QDateTime &adesso);

// Whether the row so marked is held by another running program: its mark
// names a presence other than this program's, and that presence lives (or
// its file cannot be read: better to leave the row alone than to pull it
// from under an editor). *chi, when given, is that program as its presence
// says (computer, user; empty when it cannot be read).
bool MarcaTrattenutaAltrove(const QString &marca, Postazione *chi = nullptr);
// Where the program holding a row runs, for a message: "su un'altra
// postazione (computer "X", utente "Y")", or "in un'altra copia del
// programma avviata su questo computer (utente "Y")".
QString DoveTrattenuta(const Postazione &chi);
// The same place named again: "su quella postazione", "in quell'altra
// copia del programma".
QString LaDoveTrattenuta(const Postazione &chi);

// The rows of a table that another program's editor holds are left out of
// what the lists show: the condition (with its bound values, named
// ":riga_libera0"...) that lets in the confirmed rows and those marked rows
// no other running program holds, on the columns as the list's statement
// names them (alias "a" gives "a.DaConfermare"). A row written after the
// condition was made is marked, and stays out until the list is read
// again. False, with the driver's text, when the marked rows cannot be read.
struct CondizioneRigheLibere {
    QString testo;
    QList<std::pair<QString, QVariant>> valori;
    // The same condition with the keys written in it, for a statement that
    // takes no bound values (keys are integers read from the archive).
    QString testoConChiavi;
};
bool RigheLibere(const QSqlDatabase &db, const QString &tabella, const QString &colonnaChiave, const QString &alias,
                 CondizioneRigheLibere *condizione, QString *errore = nullptr);

// The check of a deletion, inside the caller's write transaction: whether
// the row of that key is held by another running program. *trattenuta true
// and *chi naming that program when it is; false, with the driver's text,
// when the row cannot be read.
bool RigaTrattenutaAltrove(const QSqlDatabase &db, const QString &tabella, const QString &colonnaChiave,
                           const QVariant &chiave, bool *trattenuta, Postazione *chi, QString *errore = nullptr);

// ---- Rows left behind ------------------------------------------------------------

// A kind of record whose new rows carry the mark: what a start-up removes
// of it and what it tells the user.
struct RigheDaConfermare {
    QString tabella;
    QString colonnaChiave;
    // Whether the marked row holds nothing (no data typed, no row of its
    // own in another table): only such a row goes. Runs inside the removal's
    // write transaction. False, with the reason, when it cannot tell.
    std::function<bool(const QSqlDatabase &db, qint64 chiave, bool *vuota, QString *errore)> vuota;
    // How the user knows a removed row ("15/03/2024 11:00-11:30"), read
    // before it goes; unset: none.
    std::function<QString(const QSqlDatabase &db, qint64 chiave)> descrizione;
    // What goes with a row once its removal is committed (its files); unset:
    // nothing.
    std::function<void(qint64 chiave)> dopo;
    // What the user is told: one row removed, several (with %1 for how
    // many), and the first line of the warning when the archive refused.
    QString unaRimossa;
    QString piuRimosse;
    QString nonRimosse;
};

// Removes, in one write transaction, the marked rows of the kind that no
// editor may still have open (RegistroForseAperto) and that hold nothing.
// A marked row with data stays, and stays marked: nobody has confirmed it,
// and an editor confirmed on it clears the mark. *rimosse: the keys that
// went (their dopo() has run); *descrizioni: how the user knows them, for
// those that have one. False, with the reason, when the archive refuses:
// then nothing is removed.
bool RimuoviRigheNonConfermate(const QSqlDatabase &db, const RigheDaConfermare &tipo, const QDateTime &adesso,
                               QList<qint64> *rimosse, QString *errore, QStringList *descrizioni = nullptr);

// Each area whose editors write their new rows at once declares the kind
// here (a name replaces the earlier declaration under that name).
void RegistraRigheDaConfermare(const QString &nome, const RigheDaConfermare &tipo);
// The start-up step, before any list reads the archive: every declared
// kind, in the order declared, on the open patient archive. The user is
// told in one message what went (the data typed in those editors was never
// saved) and, in a warning, what the archive refused; start-up goes on
// either way.
void RiordinaRigheNonConfermate();
