#pragma once
#include <QString>
#include <cstddef>

// Writes a crash report when an error escapes every handler: an uncaught
// C++ exception, an abort or a fatal signal. Each report goes to a file of
// its own in the report folder, "BugReport-<yyyyMMdd-HHmmss-zzz>-<pid>.txt"
// (local time), so a later crash never overwrites an earlier one. It holds
// the subject, the message text, the error and the call stack, so the user
// can send it to the maker.
void InstallaGestoreCrash();
void ImpostaRapportoCrash(const QString &oggetto, const QString &testo, const QString &cartella);
// Writes a report for an error caught at the top of the event loop and
// returns its path ('' when it could not be written).
QString ScriviRapportoCrash(const QString &errore);

// Creates a new report file in the folder and returns its descriptor (-1
// when none could be created), with its path in percorso. The name carries
// the moment (milliseconds since the epoch, shown shifted by scartoUtc
// seconds) and the process id; a name already taken gets "-2", "-3"... and
// an existing file is never opened. Async-signal-safe: the fatal-signal
// handler builds its file name with it.
int CreaFileRapporto(const char *cartella, long long millisecondiEpoca, long scartoUtc, long pid,
                     char *percorso, std::size_t dimensione);
