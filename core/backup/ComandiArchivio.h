#pragma once

// The main window's commands on the archive folder as a whole.

// "Ripristino Archivi": asks for a backup zip, confirms twice, closes the
// other windows and puts the backup's archives in place of the current
// ones (see Ripristino.h); afterwards no patient is current.
void EseguiRipristino();

// "Compatta Archivi" and the "/R" switch: compacts the three archives and
// reopens them. From the menu the open windows close first, through their
// own save handling (a window that stays open cancels the command), and
// after a compaction the program ends. True when the archives were
// compacted and opened again.
bool EseguiCompattazione(bool daMenu);

// Names the other programs that have the archive folder open and waits for
// them to close: "Riprova" looks again, "Annulla" gives up. True when no
// other program is connected. cosa completes "Impossibile ...".
bool NessunAltroProgrammaCollegato(const QString &cosa);

// When another program has replaced the archives under this one (a
// restore, a compaction), says so once and offers to start the program
// again. True when the archives were replaced.
bool AvvisaArchiviSostituiti();
