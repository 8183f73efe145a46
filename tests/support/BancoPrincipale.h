#pragma once
#include <QString>
#include <memory>

class TfrmPrincipale;
class MessaggiScriptati;
class ProcessiRegistrati;

// The main window as the program wires it (every unit registered), on a new
// archive with a worker of a company made current, the shipped document
// templates installed, a fixed clock, and every device and outside service
// replaced by its scripted stand-in: questions are answered as Esc would,
// file and folder choices are cancelled, nothing is started (the built word
// processor is where the program looks for it, and its starts are
// recorded), no network is reached.
class BancoPrincipale
{
public:
    // occupazionale false: the general-practice edition; ruolo: the user's
    // role (TipoUtenteCorrente), the administrator by default.
    explicit BancoPrincipale(bool occupazionale = true, int ruolo = 0);
    ~BancoPrincipale();
    bool prepara(QString *errore);
    TfrmPrincipale *principale() const;
    // The certificate template it leaves in the templates folder.
    static QString modelloCertificato();
    // Makes the worker current again (a command may have changed patient).
    void pazienteCorrente();
    // Every message box shown so far, with its type.
    MessaggiScriptati *messaggi() const;
    // Every program started, the word processor among them.
    ProcessiRegistrati *processi() const;

private:
    struct Dati;
    std::unique_ptr<Dati> d;
};
