#pragma once

// Registers the windows of the clinical record with the main window and the
// shared openers (pickers, record openers). Called once at start-up, after
// the core has wired its own steps.
void CollegaCartellaClinica();

// Hands the archive the definitions of the record's tables. Every program
// and test that creates or opens an archive calls it first (the collegamento
// above does).
void RegistraTabelleCartella();
