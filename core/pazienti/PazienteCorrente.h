#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// What shows the current patient: the main window's status bar and its
// diary and problems trees.
class VistaPazienteCorrente
{
public:
    virtual ~VistaPazienteCorrente() = default;
    virtual void impostaPannelloStato(int pannello, const QString &testo) = 0;
    virtual void caricaAlberiPaziente() = 0;  // diary and problems of the current patient
    virtual void svuotaAlberiPaziente() = 0;
};
void ImpostaVistaPazienteCorrente(VistaPazienteCorrente *vista);

// Steps owned by windows built elsewhere (the template printer, the
// registry window); each is skipped until its owner wires it.
struct AgganciPazienteCorrente {
    // Prints the privacy-consent form on the certificate printer.
    std::function<void()> stampaModuloPrivacy;
    // Opens the registry window on the current patient (inModifica) or on a
    // new one, at the given page.
    std::function<void(bool inModifica, int pagina)> apriAnagrafica;
    // Loads the problems of the current patient (the problems tree).
    std::function<void()> caricaProblemi;
    // Shows the current patient's next deadline in its status panel.
    std::function<void()> aggiornaScadenze;
};
AgganciPazienteCorrente &AgganciPaziente();

// Makes the patient current (0: none) and refreshes the status bar, the
// trees and, for a patient whose consent is not recorded, offers the
// consent form. True for a patient, false for none. A patient id that does
// not exist makes no patient current.
bool ImpostaPazienteCorrente(int idPaziente);

// Names of the windows that stay open when the patient changes.
extern const QStringList kFinestreSempreAperte;

// Closes every window but the main window and the patient list; windows
// save their pending changes without asking while ChiusuraFinestreInCorso
// is set. False when a window refused to close (it stays open).
bool ChiudiFinestreSecondarie(const QList<QWidget *> &escluse = {});

// Opens the registry window for a new patient.
void ApriNuovoPaziente();

// Deletes every appointment of the patient.
bool CancellaAppuntamentiPaziente(int idPaziente, QString *errore = nullptr);

// Text of the company of a patient for the status bar (" Azienda : " + name).
QString TestoAziendaPaziente(int idAzienda);
