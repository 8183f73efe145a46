#pragma once

// Registers the windows of the clinical record with the main window and the
// shared openers (pickers, record openers). Called once at start-up, after
// the core has wired its own steps.
void CollegaCartellaClinica();
