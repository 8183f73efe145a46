#pragma once

// Registers the windows of the company practice with the main window.
// Called once at start-up, beside the clinical record's.
void CollegaStudio();

// Hands the archive the definitions of the practice's tables. Every program
// and test that creates or opens an archive calls it first (the collegamento
// above does).
void RegistraTabelleStudio();
