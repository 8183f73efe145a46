#pragma once
#include <QString>

// What a crash leaves on the disk, made on purpose for the tests of the
// restore's recovery and of the removal of leftovers.

// Copies a folder tree (hidden files included); false when a file fails.
bool CopiaCartella(const QString &da, const QString &a);

// A lock file as a process that died holding it leaves it behind: what
// QLockFile writes, naming a process that does not exist.
bool ScriviBloccoAbbandonato(const QString &percorso);
// A lock file as another workstation writes it into a folder both see (a
// home shared between machines): its process cannot be checked from here.
bool ScriviBloccoDiAltraMacchina(const QString &percorso);

// Sets the file's last modification that many seconds in the past.
bool InvecchiaFile(const QString &percorso, qint64 secondi);
