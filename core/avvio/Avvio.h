#pragma once
#include <QString>
#include <QStringList>
#include <functional>

// Exit codes of the program.
enum CodiceUscita {
    cuNormale = 0,
    cuArchiviMancanti = 1,
    cuConnessioneFallita = 2,
    cuCartellaNonCreata = 3,
    cuErroreImprevisto = 4,
    cuCompattazioneFallita = 5,
    // A restore stopped by a crash could be neither completed nor undone,
    // or another instance is swapping the archives right now.
    cuRipristinoInterrotto = 6,
};

// Start-up of the units, before the main window exists: the per-user
// folders, the global state with both configuration objects, the Italian
// texts of the stock dialogs. False, with an Italian message in errore, when
// a folder cannot be created; the program then ends with cuCartellaNonCreata.
bool InizializzaComuni(QString *errore);
bool InizializzaGlobali(QString *errore);
bool AvviaUnita(QString *errore);
// Frees what InizializzaGlobali created; nothing is written to the ini files.
void FinalizzaGlobali();

// The steps of start-up that run once the main window is shown. Each window
// that owns a step wires it here when it is built; a step left empty is
// skipped (the main window still starts, on fewer features).
struct FasiAvvio {
    std::function<void()> mostraSplash;
    std::function<void()> chiudiSplash;
    std::function<void()> creaModuloDati;
    // A new installation: prepare the default archive folder (and archive).
    std::function<bool(QString *errore)> preparaArchivioPredefinito;
    // Settings dialog opened because the archives are missing; true when confirmed.
    std::function<bool()> apriPreferenze;
    // Compacts the archives ("/R"); false when they could not be compacted
    // or opened again.
    std::function<bool()> compattaArchivi;
    // False when the archives cannot be used, with which file and why in
    // errore (Italian first, the driver's text on a line of its own).
    std::function<bool(QString *errore)> apriConnessioni;
    std::function<void()> chiudiConnessioni;
    // Once the archives are open, before anything reads them: what an
    // earlier run left half-done is tidied up.
    std::function<void()> archiviAperti;
    // True when a user logged in; false when the login was cancelled.
    std::function<bool()> login;
    std::function<void()> caricaElencoComuni;
    // True when the logged-in physician has no surname or name yet.
    std::function<bool()> medicoSenzaNome;
    std::function<void()> apriDatiMedico;
    std::function<void()> nessunPazienteCorrente;
    std::function<void()> avviaTimer;
};
FasiAvvio &Fasi();

// What the main window offers the start-up sequence.
class FinestraAvvio
{
public:
    virtual ~FinestraAvvio() = default;
    virtual void mostraFinestra() = 0;
    virtual void abilitaComandi(bool datiMedico, bool gestioneUtenti) = 0;
    virtual void impostaDimensioniBarraLaterale() = 0;
    virtual void AggiornaTitolo() = 0;
};

// Runs the main window's start-up steps in order. Returns -1 when the
// program goes on, otherwise the exit code with which it must end (any
// message has already been shown).
int EseguiAvvio(FinestraAvvio &finestra, const QStringList &argomenti);

// True when the program was started to compact the archives ("/R" as the
// first argument, any case).
bool RichiestaCompattazione(const QStringList &argomenti);
// True when the archive folder holds the standard tables.
bool ArchiviPresenti();
