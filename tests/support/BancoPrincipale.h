#pragma once
#include <QString>
#include <memory>

class TfrmPrincipale;
class MessaggiScriptati;
class QSqlDatabase;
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
    // Makes the reminder of the fixture's second appointment due again (the
    // reminders window postpones and clears it).
    void promemoriaDovuto();
    // The physician of the fixture, Dott. Luca Bianchi (user "bianchi"),
    // added to the users of the archive; false with the reason otherwise.
    static bool AggiungiMedico(const QSqlDatabase &db, QString *errore);
    // The outcome with an image and numeric values (a laboratory exam, the
    // one the diary's "Esito" opens), and its image's element.
    static constexpr int kEsitoConImmagine = 3;
    static constexpr int kImmagineEsito = 1;
    // Every program started, the word processor among them.
    ProcessiRegistrati *processi() const;

private:
    struct Dati;
    std::unique_ptr<Dati> d;
};
