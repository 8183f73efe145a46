#pragma once
#include "core/archivi/RigheDaConfermare.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// A new patient is written as soon as the registry opens on him, so that he
// has his id while the user types; "Annulla" removes him again. Until the
// registry is confirmed his row carries the mark of a row not yet confirmed
// (core/archivi/RigheDaConfermare.h) in the column
// kColonnaPazienteDaConfermare of the patients' table. A program that ends
// while the registry is open (a crash, a power cut) leaves the marked row
// behind, a blank worker in the list: a start-up removes it once that
// program no longer runs, never while it does (a second copy of the program
// started on the same computer included).

inline constexpr const char *kColonnaPazienteDaConfermare = kColonnaDaConfermare;

// The mark of a patient this program writes at that moment
// (MarcaDaConfermare).
inline QString MarcaPazienteDaConfermare(const QDateTime &adesso)
{
    return MarcaDaConfermare(adesso);
}

// The patients as a kind of row a start-up tidies: a marked patient goes
// when no registry may still have him open and he holds nothing else (no
// row in any table of the patient's, core/pazienti/EliminazionePaziente.h);
// his photo file goes after.
RigheDaConfermare PazientiDaConfermare();

// Removes, in one write transaction, the marked rows of the patients'
// table that no registry may still have open (RegistroForseAperto) and that
// hold nothing else, then their photo files. A marked row with rows of its
// own stays, and stays marked: nobody has confirmed it, and a registry
// confirmed on it clears the mark. *rimossi: how many went. False, with the
// reason, when the archive refuses: then nothing is removed.
bool RimuoviPazientiNonConfermati(const QSqlDatabase &db, const QDateTime &adesso, int *rimossi, QString *errore);
