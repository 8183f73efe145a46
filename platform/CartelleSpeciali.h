#pragma once
#include <QString>

// The user's folders on a freedesktop system, in place of the shell's
// special folders: roaming application data -> $XDG_CONFIG_HOME, local
// application data -> $XDG_DATA_HOME, My Documents -> the XDG documents
// folder. None of them is created here.
QString CartellaAppData();
QString CartellaLocalAppData();
QString CartellaMieiDocumenti();

// Folder of the running executable, without a trailing separator (the root
// folder keeps its "/"). The first call makes it the current directory;
// later calls do not touch the current directory again.
QString CartellaProgramma();

// Tests and the program's own tools may point the program folder elsewhere.
void ImpostaCartellaProgramma(const QString &cartella);
// Full path of the running executable (the edition is chosen from it).
QString PercorsoEseguibile();
void ImpostaPercorsoEseguibile(const QString &percorso);
