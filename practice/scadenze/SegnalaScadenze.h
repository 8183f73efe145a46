#pragma once

class TfrmScadenze;

enum class ModoSegnalazione {
    // Only the main window's next-deadline panel, for the current patient.
    SoloPannello,
    // First the warning: a deadline of the current patient not kept, marked
    // for warning and due within the configured days (overdue ones
    // included) is opened, ringing, in the deadlines window; then the panel.
    Completo,
};

void SegnalaScadenze(ModoSegnalazione modo = ModoSegnalazione::Completo);

// The deadlines window, created by the main window when it is not open.
// Registered by the practice's wiring.
TfrmScadenze *ApriScadenze();
