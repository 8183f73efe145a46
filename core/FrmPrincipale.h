#pragma once
#include "core/Avvio.h"
#include <QMainWindow>

class QAction;
class QMdiArea;
class QLabel;

// The main window: an MDI frame with the record tree on the left, the open
// windows in the middle and the status bar at the bottom.
class TfrmPrincipale : public QMainWindow, public FinestraAvvio
{
    Q_OBJECT
public:
    explicit TfrmPrincipale(QWidget *parent = nullptr);

    // Start-up steps that run once the window is about to be shown.
    int FormShow(const QStringList &argomenti);

    void mostraFinestra() override;
    void abilitaComandi(bool datiMedico, bool gestioneUtenti) override;
    void impostaDimensioniBarraLaterale() override;
    void AggiornaTitolo() override;

    QMdiArea *areaMdi() const { return m_mdi; }
    QLabel *pannelloStato() const { return m_stato; }

    QAction *acExit = nullptr;
    QAction *acDatiMedico = nullptr;
    QAction *acGestioneUtenti = nullptr;

private:
    QMdiArea *m_mdi = nullptr;
    QLabel *m_stato = nullptr;
};

extern TfrmPrincipale *frmPrincipale;
