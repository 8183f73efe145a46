#pragma once
#include <QApplication>

// The application object: an error that escapes an event handler is written
// to a crash report and the user is told, instead of the program vanishing.
class Applicazione : public QApplication
{
public:
    Applicazione(int &argc, char **argv);
    bool notify(QObject *destinatario, QEvent *evento) override;
};

// Tells the user that an unexpected error happened and where its report is.
void SegnalaErroreImprevisto(const QString &errore);
