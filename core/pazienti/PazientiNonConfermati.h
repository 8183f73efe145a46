#pragma once
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// A new patient is written as soon as the registry opens on him, so that he
// has his id while the user types; "Annulla" removes him again. Until the
// registry is confirmed his row carries a mark in the column
// kColonnaPazienteDaConfermare of the patients' table: the moment it was
// written, the workstation, and the running program that wrote it (the id
// of its presence in the archive folder, core/archivi/Postazioni.h). NULL,
// as every row written any other way has it, is a confirmed patient. A
// program that ends while the registry is open (a crash, a power cut)
// leaves the marked row behind, a blank worker in the list: a start-up
// removes it once that program no longer runs, never while it does (a
// second copy of the program started on the same computer included).

inline constexpr char kColonnaPazienteDaConfermare[] = "DaConfermare";

// This workstation: the computer's name and the user's account.
QString PostazioneCorrente();
// The mark of a row this program writes at that moment:
// "yyyy-MM-dd HH:mm:ss " followed by the workstation and, while the
// program's connections are open, " #" and the id of its presence.
QString MarcaPazienteDaConfermare(const QDateTime &adesso);

// Whether a registry may still be open on the row so marked. A mark that
// names its program: exactly while that program's presence in the archive
// folder lives. A mark of an earlier version, which names only the
// workstation: not when it is this workstation's (its registries ended
// with the program that opened them), nor when it is a day old or more;
// otherwise it may be another workstation's, open at this very moment, and
// its row is left to it. Not when the mark cannot be read.
bool RegistroForseAperto(const QString &marca, const QDateTime &adesso);

// Removes, in one write transaction, the marked rows of the patients' table
// that no registry may still have open (RegistroForseAperto) and that hold
// nothing else: no row in any table of the patient's
// (core/pazienti/EliminazionePaziente.h). Their photo files go after.
// A marked row with rows of its own stays, and stays marked: nobody has
// confirmed it, and a registry confirmed on it clears the mark.
// *rimossi: how many went. False, with the reason, when the archive
// refuses: then nothing is removed.
bool RimuoviPazientiNonConfermati(const QSqlDatabase &db, const QDateTime &adesso, int *rimossi, QString *errore);

// The start-up step: the above on the open patient archive. The user is
// told what went (the data typed in those registries was never saved) and,
// in a warning, when the archive refused; start-up goes on either way.
void RiordinaPazientiNonConfermati();
