/*
 * Builds the main window in its constructor: an MDI area in the centre, a status label and a menu
 * bar with the exit command. FormShow then passes the window itself to EseguiAvvio. What
 * abilitaComandi and AggiornaTitolo change is made by the constructor or by Qt, so both can be
 * called as soon as the constructor has ended.
 */
#include "core/FrmPrincipale.h"
#include "core/Globali.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>

TfrmPrincipale *frmPrincipale = nullptr;

TfrmPrincipale::TfrmPrincipale(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmPrincipale"));
    m_mdi = new QMdiArea(this);
    setCentralWidget(m_mdi);
    m_stato = new QLabel(QStringLiteral(" Nessun Paziente Selezionato"), this);
    // Stretch 1 lets the label take the width the status bar has left.
    statusBar()->addWidget(m_stato, 1);

    // The actions are children of the window, so their public pointers stay valid as long as it
    // does.
    acExit = new QAction(QStringLiteral("Uscita"), this);
    acExit->setObjectName(QStringLiteral("acExit"));
    connect(acExit, &QAction::triggered, this, &QWidget::close);
    acDatiMedico = new QAction(QStringLiteral("Dati Medico"), this);
    acDatiMedico->setObjectName(QStringLiteral("acDatiMedico"));
    acGestioneUtenti = new QAction(QStringLiteral("Gestione Utenti"), this);
    acGestioneUtenti->setObjectName(QStringLiteral("acGestioneUtenti"));

    QMenu *archivio = menuBar()->addMenu(QStringLiteral("&Archivio"));
    archivio->addAction(acExit);
    AggiornaTitolo();
}

int TfrmPrincipale::FormShow(const QStringList &argomenti)
{
    return EseguiAvvio(*this, argomenti);
}

void TfrmPrincipale::mostraFinestra()
{
    // Without a window manager "maximised" means nothing: fill the screen.
    if (QScreen *schermo = screen())
        setGeometry(schermo->availableGeometry());
    showMaximized();
}

void TfrmPrincipale::abilitaComandi(bool datiMedico, bool gestioneUtenti)
{
    acDatiMedico->setEnabled(datiMedico);
    acGestioneUtenti->setEnabled(gestioneUtenti);
}

void TfrmPrincipale::impostaDimensioniBarraLaterale()
{
}

void TfrmPrincipale::AggiornaTitolo()
{
    setWindowTitle(TitoloProgramma());
}
