#pragma once

class QDialog;

// For a dialog that finds, while it is first being shown, that it has
// nothing to show: it is rejected as soon as it is on screen, since closing
// it from inside its own showing would leave exec() waiting.
void RifiutaAppenaMostrata(QDialog *finestra);
