#pragma once
#include <QApplication>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <functional>

class QAbstractButton;
class QAction;
class QWidget;

// Running every command of a window, as a user trying each menu entry,
// toolbar button and push button in turn would.

// The application of the all-commands tests: an exception that escapes an
// event handler is recorded under the command being run (and the test fails
// on it) instead of ending the program without a word.
class ApplicazioneComandi : public QApplication
{
public:
    ApplicazioneComandi(int &argc, char **argv);
    bool notify(QObject *destinatario, QEvent *evento) override;
};

// The command now running, printed before it runs, so that the log of a
// program that dies names it; an uncaught exception ends the program with it.
void ImpostaComandoCorrente(const QString &descrizione);
QString ComandoCorrente();
// Exceptions caught since the last call (each with its command), cleared.
QStringList EccezioniRaccolte();

// Closes each modal window and popup that opens while it lives, as the user
// would with Esc; one that Esc leaves open is rejected, then closed.
class ChiusuraModali : public QObject
{
public:
    ChiusuraModali();
    ~ChiusuraModali() override;
    // Titles (or class names) of the windows it has closed.
    QStringList chiuse;
    // Work to do in the next modal windows before they are closed, one
    // each, in the order they open (popups take none): a command run inside
    // a dialog's own loop, as a click there would be. An entry with a name
    // waits for a window of that name (NomeFinestraModale); the others close
    // without it.
    struct AzioneSuModale {
        QString attesa;
        std::function<void(QWidget *)> esegui;
    };
    QList<AzioneSuModale> azioni;
    // Of those, the ones Esc did not close.
    QStringList forzate;
    // Called on each modal window (popups aside) that no entry of azioni
    // takes, before Esc: it may answer the window itself (press its OK),
    // and the window is closed with Esc only if it is still open.
    std::function<void(QWidget *)> primaDiChiudere;

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    void chiudi(QPointer<QWidget> finestra, int tentativo);
};

// "ClassName «title»" of a window, as ChiusuraModali names it.
QString NomeFinestraModale(const QWidget *finestra);

// The actions a window offers: its menu bar (submenus included, each menu
// told it is about to show so that menus built on demand are filled), its
// toolbars, the menus of its tool buttons and its own context actions.
// Separators and the entries that only open a submenu are left out; each
// action once, in the order found.
QList<QAction *> AzioniDi(QWidget *finestra);

// The push and tool buttons of a window, visible ones only (those on a tab
// page behind another count as visible: PortaInVista brings them forward), in the order
// findChildren gives (a tool button that stands for one of AzioniDi is left
// out: its action is run instead).
QList<QAbstractButton *> PulsantiDi(QWidget *finestra);

// Makes the first row of each list or tree of the window current where
// none is (in a tree, its first leaf), as a user picks a row before the
// commands that work on one.
void SelezionaPrimeRighe(QWidget *finestra);

// Brings forward the tab pages (and pages of other stacks) w lies on.
void PortaInVista(QWidget *w);

// A readable name for a command, window first: "frmVisite / acNuovo «Nuovo»".
QString DescriviAzione(const QString &finestra, const QAction *azione);
QString DescriviPulsante(const QString &finestra, const QAbstractButton *pulsante);

// Runs one command, printing it first, with its events processed; returns
// false (and the exception's text in errore) when an exception escaped.
bool EseguiComando(const QString &descrizione, const std::function<void()> &comando, QString *errore);
