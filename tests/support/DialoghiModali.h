#pragma once
#include <QObject>
#include <functional>

class QWidget;

// Runs azione on the next modal dialog that opens (the widget
// QApplication::activeModalWidget() returns), from inside its exec(). Call it
// just before the code that opens the dialog. Should the action leave the
// dialog open, or the dialog never appear, every modal widget still open
// after attesaMs is rejected and the test fails: a test never hangs on a
// dialog nobody answers.
void QuandoModale(std::function<void(QWidget *dialogo)> azione, int attesaMs = 5000);

// As QuandoModale, for the next modal dialog that accetta takes: the others
// that open first (the progress window of a scan, say) are let be.
void QuandoModaleSe(std::function<bool(QWidget *dialogo)> accetta, std::function<void(QWidget *dialogo)> azione,
                    int attesaMs = 5000);

// While it lives, every modal dialog that shows is counted and closed
// ("Annulla") from inside its own exec(): a question that must not be asked
// any more is seen, and never hangs the test.
class DialoghiRifiutati : public QObject
{
public:
    DialoghiRifiutati();
    ~DialoghiRifiutati() override;
    int contati() const { return m_contati; }

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    int m_contati = 0;
};
