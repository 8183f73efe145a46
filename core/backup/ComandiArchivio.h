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
