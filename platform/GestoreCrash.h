#pragma once
#include <QString>

// Writes a crash report when an error escapes every handler: an uncaught
// C++ exception, an abort or a fatal signal. The report ("BugReport-<date and
// time>.txt" in the report folder) holds the subject, the message text, the
// error and the call stack, so the user can send it to the maker.
void InstallaGestoreCrash();
void ImpostaRapportoCrash(const QString &oggetto, const QString &testo, const QString &cartella);
// Writes a report for an error caught at the top of the event loop and
// returns its path ('' when it could not be written).
QString ScriviRapportoCrash(const QString &errore);
