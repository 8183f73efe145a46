#pragma once
#include <QApplication>

// The editor's application object. An error that escapes an event handler
// is told to the user and the editor goes on, its documents still open with
// their edits, instead of ending at once and taking them all with it.
// Its stock dialogs speak Italian as soon as it exists.
class ApplicazioneScrivela : public QApplication
{
public:
    ApplicazioneScrivela(int &argc, char **argv);
    bool notify(QObject *destinatario, QEvent *evento) override;
};

// Tells the user of an unexpected error (the message box of the program).
void SegnalaErroreScrivela(const QString &errore);
