/*
 * Drives a window through its commands inside a test process. AzioniDi and PulsantiDi gather what
 * can be triggered, the Descrivi functions name it, and EseguiComando runs one command and reports
 * what it threw. The name of the running command and the list of caught exceptions are
 * process-wide statics: ApplicazioneComandi::notify adds to the list, EccezioniRaccolte empties
 * it, and the terminate handler prints the name. A ChiusuraModali alive during a run closes the
 * modal windows a command opens, through calls queued into their own loops, so that the command
 * can return.
 */
#include "TuttiIComandi.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QTreeView>
#include <QAction>
#include <QDialog>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {
QString &comandoInCorsoTutti()
{
    static QString comando;
    return comando;
}

QStringList &eccezioniTuttiIComandi()
{
    static QStringList elenco;
    return elenco;
}

// The handler in force before ApplicazioneComandi set its own; terminaConComando hands over to it.
std::terminate_handler gTerminazionePrecedente = nullptr;

// Prints and flushes before handing over, since the previous handler normally ends the process.
// The abort covers a missing handler or one that returns, because a terminate handler must not
// return.
[[noreturn]] void terminaConComando()
{
    std::fprintf(stderr, "ECCEZIONE NON GESTITA durante il comando: %s\n",
                 comandoInCorsoTutti().toLocal8Bit().constData());
    std::fflush(stderr);
    if (gTerminazionePrecedente)
        gTerminazionePrecedente();
    std::abort();
}

// Whether w belongs to finestra itself, not to a window inside it (an MDI
// child, a dialog).
bool diQuestaFinestra(const QWidget *w, const QWidget *finestra)
{
    // The comparison with finestra comes before the window test, because finestra is usually a
    // window itself and would be refused. A button in an MDI child gives false for the main window
    // and true when finestra is that child.
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        if (p == finestra)
            return true;
        if (p->isWindow() || qobject_cast<const QMdiSubWindow *>(p))
            return false;
    }
    return false;
}

} // namespace

QString NomeFinestraModale(const QWidget *w)
{
    const QString titolo = w->windowTitle();
    return QStringLiteral("%1 «%2»").arg(QString::fromLatin1(w->metaObject()->className()), titolo);
}

ApplicazioneComandi::ApplicazioneComandi(int &argc, char **argv)
    : QApplication(argc, argv)
{
    gTerminazionePrecedente = std::set_terminate(terminaConComando);
}

bool ApplicazioneComandi::notify(QObject *destinatario, QEvent *evento)
{
    // An exception must not unwind through Qt's event dispatch, which does not support it. Caught
    // here, it becomes a line in the list, the event counts as not handled and the loop goes on.
    try {
        return QApplication::notify(destinatario, evento);
    } catch (const std::exception &e) {
        eccezioniTuttiIComandi() << QStringLiteral("%1: %2").arg(comandoInCorsoTutti(), QString::fromLocal8Bit(e.what()));
    } catch (...) {
        eccezioniTuttiIComandi() << QStringLiteral("%1: eccezione sconosciuta").arg(comandoInCorsoTutti());
    }
    return false;
}

void ImpostaComandoCorrente(const QString &descrizione) { comandoInCorsoTutti() = descrizione; }

QString ComandoCorrente() { return comandoInCorsoTutti(); }

QStringList EccezioniRaccolte()
{
    QStringList elenco;
    // The swap leaves the shared list empty, so each exception is handed out once.
    elenco.swap(eccezioniTuttiIComandi());
    return elenco;
}

ChiusuraModali::ChiusuraModali() { qApp->installEventFilter(this); }

ChiusuraModali::~ChiusuraModali() { qApp->removeEventFilter(this); }

bool ChiusuraModali::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (evento->type() == QEvent::Show && oggetto->isWidgetType()) {
        auto *w = static_cast<QWidget *>(oggetto);
        if (w->isWindow() && (w->isModal() || w->windowType() == Qt::Popup)) {
            // From inside the dialog's own loop, once it has started.
            QPointer<QWidget> finestra = w;
            // The QPointer turns null if the window is destroyed before the queued call arrives,
            // and with this as context the call is dropped if the ChiusuraModali goes first.
            QMetaObject::invokeMethod(this, [this, finestra] { chiudi(finestra, 0); }, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(oggetto, evento);
}

// Each attempt is harsher than the one before: 0 offers the window to the hooks and sends Esc, 1
// rejects or closes it, 2 forces it shut, 3 gives up with a message. The check at the top ends the
// chain as soon as the window is hidden or gone.
void ChiusuraModali::chiudi(QPointer<QWidget> finestra, int tentativo)
{
    if (!finestra || !finestra->isVisible())
        return;
    const QString nome = NomeFinestraModale(finestra);
    switch (tentativo) {
    case 0: {
        bool presa = false;
        if (!azioni.isEmpty() && finestra->windowType() != Qt::Popup) {
            // Only the head of the list is looked at: while it waits for a name, the entries
            // behind it wait too. It is copied and removed before it runs, because esegui may open
            // another modal window, whose own chiudi then reads azioni from a nested loop.
            const AzioneSuModale prossima = azioni.constFirst();
            if (prossima.attesa.isEmpty() || prossima.attesa == nome) {
                presa = true;
                azioni.removeFirst();
                prossima.esegui(finestra);
                if (!finestra || !finestra->isVisible())
                    return;
            }
        }
        // A window that took an entry skips this hook even if it is still open, and goes straight
        // to Esc. One that either hook closes is not listed in chiuse.
        if (!presa && primaDiChiudere && finestra->windowType() != Qt::Popup) {
            primaDiChiudere(finestra);
            if (!finestra || !finestra->isVisible())
                return;
        }
        chiuse << nome;
        std::fprintf(stderr, "  chiudo con Esc: %s\n", nome.toLocal8Bit().constData());
        // The key goes to the widget with the focus, as from a real keyboard; one that ignores it
        // lets Qt pass it up to its parents.
        QWidget *bersaglio = finestra->focusWidget() ? finestra->focusWidget() : finestra.data();
        QTest::keyClick(bersaglio, Qt::Key_Escape);
        break;
    }
    case 1:
        forzate << nome;
        std::fprintf(stderr, "  Esc non basta, chiudo: %s\n", nome.toLocal8Bit().constData());
        if (auto *d = qobject_cast<QDialog *>(finestra.data()))
            d->reject();
        else
            finestra->close();
        break;
    case 2:
        // The qualified call bypasses any override of done(), so a dialog that refuses to close is
        // still hidden and its exec() returns.
        if (auto *d = qobject_cast<QDialog *>(finestra.data()))
            d->QDialog::done(QDialog::Rejected);
        else
            finestra->hide();
        break;
    default:
        std::fprintf(stderr, "  la finestra resta aperta: %s\n", nome.toLocal8Bit().constData());
        return;
    }
    // Queued, so that this attempt returns first and the window's loop can act on it before the
    // next one checks.
    QMetaObject::invokeMethod(this, [this, finestra, tentativo] { chiudi(finestra, tentativo + 1); },
                              Qt::QueuedConnection);
}

QList<QAction *> AzioniDi(QWidget *finestra)
{
    QList<QAction *> elenco;
    QSet<QAction *> visti;
    QSet<QMenu *> menuVisti;
    // A std::function because the lambda calls itself for submenus, which a plain auto lambda
    // cannot do by its own name.
    std::function<void(const QList<QAction *> &)> aggiungi = [&](const QList<QAction *> &azioni) {
        for (QAction *a : azioni) {
            // A widget placed on a toolbar (a combo box) is no command.
            if (!a || a->isSeparator() || qobject_cast<QWidgetAction *>(a))
                continue;
            if (QMenu *m = a->menu()) {
                if (menuVisti.contains(m))
                    continue;
                // Marked before descending, so a menu reachable by two ways, or from within
                // itself, is filled and walked once.
                menuVisti.insert(m);
                emit m->aboutToShow();
                aggiungi(m->actions());
                continue;
            }
            if (visti.contains(a))
                continue;
            visti.insert(a);
            elenco << a;
        }
    };
    for (QMenuBar *barra : finestra->findChildren<QMenuBar *>())
        if (diQuestaFinestra(barra, finestra))
            aggiungi(barra->actions());
    for (QToolBar *barra : finestra->findChildren<QToolBar *>())
        if (diQuestaFinestra(barra, finestra))
            aggiungi(barra->actions());
    for (QToolButton *b : finestra->findChildren<QToolButton *>())
        if (b->menu() && diQuestaFinestra(b, finestra)) {
            if (!menuVisti.contains(b->menu())) {
                menuVisti.insert(b->menu());
                emit b->menu()->aboutToShow();
                aggiungi(b->menu()->actions());
            }
        }
    aggiungi(finestra->actions());
    // Picks up the actions attached to child widgets. Menus, bars and tool buttons are passed
    // over, having had their own turn above.
    for (QWidget *w : finestra->findChildren<QWidget *>())
        if (!qobject_cast<QMenu *>(w) && !qobject_cast<QMenuBar *>(w) && !qobject_cast<QToolBar *>(w)
            && !qobject_cast<QToolButton *>(w) && diQuestaFinestra(w, finestra))
            aggiungi(w->actions());
    return elenco;
}

namespace {
// Shown, but for the pages of tabs (and other stacks) that are not in front.
bool visibileSulleSchede(const QWidget *w, const QWidget *finestra)
{
    // isHidden() is true for what was hidden explicitly, and a stack hides its pages behind the
    // front one in that way. A button on the second tab therefore passes, while one in a hidden
    // panel of that same tab does not.
    for (const QWidget *p = w; p && p != finestra; p = p->parentWidget())
        if (p->isHidden() && !qobject_cast<const QStackedWidget *>(p->parentWidget()))
            return false;
    return finestra->isVisible();
}
} // namespace

void SelezionaPrimeRighe(QWidget *finestra)
{
    for (QAbstractItemView *vista : finestra->findChildren<QAbstractItemView *>()) {
        if (!vista->model() || !vista->selectionModel() || !diQuestaFinestra(vista, finestra))
            continue;
        QAbstractItemModel *m = vista->model();
        auto *alberoVista = qobject_cast<QTreeView *>(vista);
        QModelIndex riga = vista->currentIndex();
        // A row already chosen stays, but for a group in a tree: the
        // commands work on what it holds.
        if (riga.isValid() && vista->selectionModel()->hasSelection() && (!alberoVista || m->rowCount(riga) == 0))
            continue;
        // An empty model gives an invalid index here too, and the view is then left alone.
        if (!riga.isValid())
            riga = m->index(0, 0, vista->rootIndex());
        if (!riga.isValid())
            continue;
        // In a tree, the first leaf: the groups hold the rows commands work on.
        // Each level is opened first, as the user does (a tree may fill a
        // node only when it opens).
        if (QTreeView *albero = alberoVista)
            for (int livello = 0; livello < 3 && m->rowCount(riga) > 0; ++livello) {
                // Persistent, because expanding and processing events may let the model add or
                // remove rows. The loop goes down at most three levels from the starting row.
                QPersistentModelIndex padre = riga;
                albero->expand(padre);
                QCoreApplication::processEvents();
                if (!padre.isValid() || m->rowCount(padre) == 0)
                    break;
                riga = m->index(0, 0, padre);
            }
        vista->setCurrentIndex(riga);
    }
    QCoreApplication::processEvents();
}

void PortaInVista(QWidget *w)
{
    QList<QWidget *> catena;
    // Outermost page first, so outer stacks are switched before the ones nested in them.
    for (QWidget *p = w; p && !p->isWindow(); p = p->parentWidget())
        catena.prepend(p);
    for (QWidget *p : std::as_const(catena)) {
        auto *pila = qobject_cast<QStackedWidget *>(p->parentWidget());
        if (!pila)
            continue;
        // A QTabWidget keeps its pages in an inner QStackedWidget. Going through the tab widget
        // keeps its tab bar in step with the page shown.
        if (auto *schede = qobject_cast<QTabWidget *>(pila->parentWidget()); schede && schede->indexOf(p) >= 0)
            schede->setCurrentWidget(p);
        else
            pila->setCurrentWidget(p);
    }
}

QList<QAbstractButton *> PulsantiDi(QWidget *finestra)
{
    QList<QAbstractButton *> elenco;
    for (QAbstractButton *b : finestra->findChildren<QAbstractButton *>()) {
        if (!qobject_cast<QPushButton *>(b) && !qobject_cast<QToolButton *>(b))
            continue;
        if (auto *t = qobject_cast<QToolButton *>(b); t && t->defaultAction())
            continue;
        if (visibileSulleSchede(b, finestra) && diQuestaFinestra(b, finestra))
            elenco << b;
    }
    return elenco;
}

QString DescriviAzione(const QString &finestra, const QAction *azione)
{
    // One arg() call takes all three values, so a "%2" inside a title is not taken for a
    // placeholder. Removing the mnemonic mark turns "&Nuovo" into "Nuovo".
    return QStringLiteral("%1 / %2 «%3»")
        .arg(finestra, azione->objectName(), QString(azione->text()).remove(QLatin1Char('&')));
}

QString DescriviPulsante(const QString &finestra, const QAbstractButton *pulsante)
{
    QString testo = QString(pulsante->text()).remove(QLatin1Char('&'));
    // A button with only an icon has no text, so its tooltip stands in.
    if (testo.isEmpty())
        testo = pulsante->toolTip();
    return QStringLiteral("%1 / %2 [%3]")
        .arg(finestra, pulsante->objectName(), testo);
}

bool EseguiComando(const QString &descrizione, const std::function<void()> &comando, QString *errore)
{
    ImpostaComandoCorrente(descrizione);
    std::fprintf(stderr, "comando: %s\n", descrizione.toLocal8Bit().constData());
    std::fflush(stderr);
    // Starts from what was caught since the last call, so an exception raised between two commands
    // makes this one return false instead of being lost.
    QStringList eccezioni = EccezioniRaccolte();
    try {
        comando();
        QCoreApplication::processEvents();
        // processEvents() does not carry out deleteLater() requests, so they are sent here, while
        // the command's name is still set for anything a destructor throws or breaks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } catch (const std::exception &e) {
        eccezioni << QStringLiteral("%1: %2").arg(descrizione, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        eccezioni << QStringLiteral("%1: eccezione sconosciuta").arg(descrizione);
    }
    eccezioni << EccezioniRaccolte();
    ImpostaComandoCorrente(QString());
    if (errore)
        *errore = eccezioni.join(QLatin1Char('\n'));
    return eccezioni.isEmpty();
}
