#pragma once
#include <QString>
#include <functional>

// Rewrites the three archives of the folder with SQLite's VACUUM, in the
// order patient archive, standard tables, lookup lists. inizio(n) runs
// before file n (1..3) and fine(n) after it. At the first file that cannot
// be compacted the rest are left alone and errore says, in Italian, which
// file and why. The caller must have closed its own connections: VACUUM
// needs the file to itself.
bool CompattaArchivi(const QString &cartella, const std::function<void(int fase)> &inizio,
                     const std::function<void(int fase)> &fine, QString *errore);

// Milliseconds a compaction waits for an archive locked by another
// workstation before giving up.
void ImpostaAttesaCompattazione(int millisecondi);
