#pragma once
#include <functional>

class QWidget;

// Runs azione on the next modal dialog that opens (the widget
// QApplication::activeModalWidget() returns), from inside its exec(). Call it
// just before the code that opens the dialog. Should the action leave the
// dialog open, or the dialog never appear, every modal widget still open
// after attesaMs is rejected and the test fails: a test never hangs on a
// dialog nobody answers.
void QuandoModale(std::function<void(QWidget *dialogo)> azione, int attesaMs = 5000);
