/*
 * Drives the main window by clicks, shortcuts and actions, and compares the messages it shows and
 * the windows it opens with the expected ones. Each test starts from an archive with one patient,
 * a set clock and a window on screen. registraFinte() replaces the clinical windows with stubs
 * that log to m_aperte, while the scripted messages give queued answers and keep the texts, so an
 * answer has to be queued before the action that asks for it. Registrations, role, patient, clock
 * and simulated screen are global, and cleanup() puts them back between rows.
 */
#include "core/avvio/Avvio.h"
#include "core/configurazione/Cartelle.h"
#include "core/archivi/DatiStile.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/avvio/Globali.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/pazienti/PazienteCorrente.h"
#include "platform/Aiuto.h"
#include "platform/FrmGuida.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "platform/Processi.h"
#include "AmbienteTest.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

namespace {
// These texts are compared whole, and alberoCartella() also uses them to tell which kind of dialog
// each message must have been.
const QString kDomanda = QStringLiteral("Nessun Paziente Selezionato!\nvuoi selezionarne uno?");
const QString kAvviso = QStringLiteral("Nessun Paziente Selezionato!");
const QString kRiservato = QStringLiteral("L'accesso ai dati della cartella clinica è riservato ai soli medici.");

// The names registraFinte() registers. A window left out of this list would answer a click with
// the "non è ancora disponibile" message and log nothing.
const char *const kFinestreCliniche[] = {
    kFrmGestionePazienti, kFrmVisite, kFrmRichiesteAccertamenti, kFrmVaccinazioni, kFrmProblemiCorrenti,
    kFrmAnamnesiFisiologicaGenerale, kFrmAnamnesiSport, kFrmAnamnesiAbitudinivita,
    kFrmAnamnesiOstetricaGinecologica, kFrmAnamnesihandicap, kFrmAnamnesiLavorativa, kFrmAnamnesiRemota,
    kFrmAnamnesiFamiliare,
};

// A window with pending edits: closing it asks whether to save; Cancel keeps it open.
class FinestraConModifiche : public QWidget
{
public:
    // True after Yes alone. No closes the window as well but leaves this false, so a test can tell
    // saving from discarding.
    bool salvata = false;

protected:
    void closeEvent(QCloseEvent *e) override
    {
        const int r = MessaggioDlg(QStringLiteral("Salvare le modifiche?"), mtConfirmation, mbYes | mbNo | mbCancel, 0);
        // Ignoring the event makes close() return false on this window, which is how a refusal can
        // reach whoever is closing it.
        if (r == mrCancel) {
            e->ignore();
            return;
        }
        salvata = r == mrYes;
        e->accept();
    }
};

// Turns a menu into a list of captions that one comparison can check for order and grouping: a
// separator becomes "|", and the ampersands that mark the access keys are dropped, so "&Uscita"
// reads "Uscita".
QStringList senzaAcceleratori(const QList<QAction *> &azioni)
{
    QStringList testi;
    for (const QAction *a : azioni)
        testi << (a->isSeparator() ? QStringLiteral("|") : QString(a->text()).remove(QLatin1Char('&')));
    return testi;
}

// Gives a widget's rectangle in the coordinates of one of its ancestors, so that widgets with
// different parents can be compared. The second argument must be an ancestor of the first, as
// mapTo() requires.
QRect rettangoloIn(const QWidget *w, const QWidget *finestra)
{
    return QRect(w->mapTo(finestra, QPoint(0, 0)), w->size());
}

// The record tree's last node lies whole inside its group, above the diary's.
bool ultimoNodoVisibile(const TfrmPrincipale &finestra)
{
    const QTreeWidget *cartella = finestra.tvCartellaClinica;
    // visualItemRect() answers in viewport coordinates, so the next line maps from the viewport
    // and not from the tree, whose frame would shift the result.
    const QRect nodo = cartella->visualItemRect(cartella->topLevelItem(cartella->topLevelItemCount() - 1));
    const QRect inFinestra(cartella->viewport()->mapTo(&finestra, nodo.topLeft()), nodo.size());
    const auto *gruppo = finestra.findChild<QWidget *>(QStringLiteral("gruppoCartella"));
    const auto *diario = finestra.findChild<QWidget *>(QStringLiteral("gruppoDiario"));
    // bottom() is the last row of pixels inside the rectangle, so a strict comparison means that
    // node and diary share no row.
    return rettangoloIn(gruppo, &finestra).contains(inFinestra)
        && rettangoloIn(diario, &finestra).top() > inFinestra.bottom();
}
}

class TestFrmPrincipale : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void menuEBarraStandard();
    void alberoCartella_data();
    void alberoCartella();
    void doppioClicSuUnaCartella();
    void clicAccantoAlNodo();
    void vociDellaCartella_data();
    void vociDellaCartella();
    void finestraUnica();
    void aperturaSuRecord_data();
    void aperturaSuRecord();
    void scorciatoie_data();
    void scorciatoie();
    void uscita_data();
    void uscita();
    void plugin();
    void comandiNonDisponibili_data();
    void comandiNonDisponibili();
    void gestioneUtenti_data();
    void gestioneUtenti();
    void comandiEsterni_data();
    void comandiEsterni();
    void wordProcessor_data();
    void wordProcessor();
    void pannelliEAlberiDelPaziente();
    void larghezzaBarra_data();
    void larghezzaBarra();
    void schermata();

private:
    void registraFinte();
    void cliccaNodo(const QString &testo);
    void rendiAttiva();
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_messaggi;
    std::unique_ptr<TfrmPrincipale> m_finestra;
    // The log of what was opened, in order. Building a window adds its name, as "frmVisite";
    // asking it for a record adds name, id and flag, as "frmVisite 12 0"; the patient's card adds
    // "anagrafica 1 0".
    QStringList m_aperte;
};

void TestFrmPrincipale::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    // The id is left to the database, and the tests count on this patient being number 1.
    QVERIFY(q.exec("INSERT INTO Anagrafica (Nome, Cognome, Maschio, data_nascita, TDP, IDAzienda) VALUES "
                   "('Mario', 'Rossi', 1, '1980-12-13', 1, 0)"));
    // The day before the patient's birthday. Born on 13 December 1980, he is 2026 - 1980 = 46 less
    // one, so 45, the age pannelliEAlberiDelPaziente() expects; a plain difference of years would
    // give 46.
    ImpostaOrologio(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    m_messaggi = std::make_unique<MessaggiScriptati>();
    m_aperte.clear();
    // Built last, so that the archive, the clock and the scripted messages are in place for
    // whatever its constructor does.
    m_finestra = std::make_unique<TfrmPrincipale>();
    // Large enough for the record tree to show its nodes, since cliccaNodo() requires the clicked
    // point to lie inside the viewport.
    m_finestra->setGeometry(0, 0, 1400, 1000);
    m_finestra->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_finestra.get()));
}

void TestFrmPrincipale::cleanup()
{
    // The window goes first, while the archive and the registered functions it may call still
    // exist.
    m_finestra.reset();
    // Registrations are global and their lambdas hold pointers into this test. Left in place, they
    // would also spoil the tests that begin with a window or command not yet registered.
    AnnullaRegistrazioni();
    AgganciPaziente() = AgganciPazienteCorrente();
    Fasi() = FasiAvvio();
    // Default-built values take the place of the simulated screen and of the set clock, so neither
    // carries over to the next test.
    ImpostaSchermoSimulato(QSize());
    ImpostaOrologio(QDateTime());
    TipoUtenteCorrente = tuAmministratore;
    // The patient's data are overwritten in place, so the global pointer keeps its value; it may
    // still be null here.
    if (gInfoPaziente)
        *gInfoPaziente = TInfoPaziente();
    m_messaggi.reset();
    delete frmDatiStile;
    // Deleting leaves the global pointer dangling, so it is cleared before the next init() opens
    // another archive.
    frmDatiStile = nullptr;
    m_amb.reset();
}

// Every window of the record tree, and the patient list, as empty windows
// that record being built and being asked to show a record.
void TestFrmPrincipale::registraFinte()
{
    for (const char *nome : kFinestreCliniche) {
        // A copy for each turn of the loop: the lambdas below capture it by value and run long
        // after the loop has ended.
        const QString n = QLatin1String(nome);
        RegistraFinestra(n, {[this, n] {
                                 // Logged when the stub is built, not when it is brought to the
                                 // front, so the number of entries tells a new window from a
                                 // reused one.
                                 m_aperte << n;
                                 return new QWidget;
                             },
                             [this, n](QWidget *finestra, int id, bool esito) {
                                 // The stub is returned without a name, so this also checks that
                                 // the main window has named it before asking it for a record.
                                 QCOMPARE(finestra->objectName(), n);
                                 // The flag is written as 0 or 1, so record 7 with its result
                                 // reads "frmRichiesteAccertamenti 7 1".
                                 m_aperte << QStringLiteral("%1 %2 %3").arg(n).arg(id).arg(esito);
                             }});
    }
    // The patient's card is reached through a hook of the current patient and not through a
    // registered window, so it gets its own form in the log.
    AgganciPaziente().apriAnagrafica = [this](bool inModifica, int pagina) {
        m_aperte << QStringLiteral("anagrafica %1 %2").arg(inModifica).arg(pagina);
    };
}

// Clicks a node of the record tree as the user would. The caption has to match whole, shortcut
// included, as in "Visite (Ctrl+S)", and has to be found once, otherwise the click could land on
// another node.
void TestFrmPrincipale::cliccaNodo(const QString &testo)
{
    QTreeWidget *albero = m_finestra->tvCartellaClinica;
    const auto trovati = albero->findItems(testo, Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(trovati.size(), 1);
    // A node under a folded parent has no rectangle to click, so its ancestors are opened first,
    // from the nearest to the root.
    for (QTreeWidgetItem *p = trovati.first()->parent(); p; p = p->parent())
        p->setExpanded(true);
    // Lets the tree lay out the nodes just revealed before their position is read.
    QApplication::processEvents();
    const QRect r = albero->visualItemRect(trovati.first());
    // On the caption: a little past the picture.
    const QPoint punto(r.left() + 24, r.center().y());
    QVERIFY(albero->viewport()->rect().contains(punto));
    QTest::mouseClick(albero->viewport(), Qt::LeftButton, {}, punto);
}

// Key shortcuts are matched for the active window, and being shown is not enough for that, so
// scorciatoie() calls this before sending its key.
void TestFrmPrincipale::rendiAttiva()
{
    m_finestra->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_finestra.get()));
}

void TestFrmPrincipale::menuEBarraStandard()
{
    QStringList barra;
    for (QAction *a : m_finestra->menuBar()->actions())
        barra << QString(a->text()).remove(QLatin1Char('&'));
    QCOMPARE(barra, (QStringList{"Pazienti", "Aziende", "Utility", "Impostazioni", "Help"}));
    // The positions below follow the order just checked: 0 is "Pazienti", 4 is "Help".
    const auto voci = m_finestra->menuBar()->actions();
    QCOMPARE(senzaAcceleratori(voci[0]->menu()->actions()),
             (QStringList{"Pazienti", "|", "Scadenze", "|", "Stampa Cartella Clinica", "|", "Backup Archivi",
                          "Ripristino Archivi", "|", "Uscita"}));
    QVERIFY(!voci[1]->menu());  // a command on the bar itself
    // No plug-in folder: no plug-in menu.
    QCOMPARE(senzaAcceleratori(voci[2]->menu()->actions()),
             (QStringList{"Word Proc.", "Appuntamenti", "|", "Certificati e Doc.Vari", "|", "Fatture", "|",
                          "Prontuario Farmaci", "|", "Compatta Archivi", "|", "Aggiornamento Software"}));
    QCOMPARE(senzaAcceleratori(voci[3]->menu()->actions()),
             (QStringList{"Dati del Medico", "Gestione Utenti", "Preferenze", "Prestazioni", "Rischi", "Stampe",
                          "Personalizzazione Tabelle"}));
    const auto aiuto = voci[4]->menu()->actions();
    QCOMPARE(senzaAcceleratori(aiuto), (QStringList{"Sommario", "|", "Internet", "|", "About"}));
    QCOMPARE(senzaAcceleratori(aiuto[2]->menu()->actions()), (QStringList{"Pagina Principale", "Nuove Versioni", "E-Mail"}));

    auto *standard = m_finestra->findChild<QToolBar *>(QStringLiteral("Standard"));
    QVERIFY(standard);
    QCOMPARE(senzaAcceleratori(standard->actions()),
             (QStringList{"Pazienti", "Aziende", "Word Proc.", "Appuntamenti", "Preferenze", "Uscita"}));

    // The keys the practice knows; every other command has none.
    const QHash<QString, QKeySequence> tasti{
        {"acGestionePazienti", QKeySequence("Ctrl+P")}, {"acCertificatieDoc", QKeySequence("Ctrl+D")},
        {"acHelpSchermataPrincipale", QKeySequence("F1")}, {"acAnagrafe", QKeySequence("Ctrl+A")},
        {"acVisite", QKeySequence("Ctrl+S")},           {"acRichieste", QKeySequence("Ctrl+E")},
        {"acVaccinazioni", QKeySequence("Ctrl+Z")},
    };
    int comandi = 0;
    for (const QAction *a : m_finestra->actions()) {
        // The prefix picks out the commands among the window's actions and takes in
        // "actPreferenze" too. For a name not in the table value() gives an empty key sequence, so
        // the comparison also proves that the command has no key.
        if (a->objectName().startsWith(QLatin1String("ac"))) {
            ++comandi;
            QCOMPARE(a->shortcut(), tasti.value(a->objectName()));
        }
    }
    // Guards the loop above, which would pass without looking at anything if no name matched. Of
    // the 31 commands, 7 have a key and 24 have none.
    QCOMPARE(comandi, 31);

    QStringList radici;
    for (int i = 0; i < m_finestra->tvCartellaClinica->topLevelItemCount(); ++i)
        radici << m_finestra->tvCartellaClinica->topLevelItem(i)->text(0);
    // cliccaNodo() looks nodes up by these captions, and other tests take "Anamnesi" by its
    // position, 1.
    QCOMPARE(radici, (QStringList{"Dati Anagrafici e Lav. (Ctrl+A)", "Anamnesi", "Vaccinazioni (Ctrl+Z)", "Problemi",
                                  "Visite (Ctrl+S)", "Esami (Ctrl+E)"}));
}

// Rows cross the role (0 administrator, 1 doctor, 2 secretary) with having a patient and with the
// patient list being open. Without a patient, a closed list brings a question and an open one a
// plain notice. An answer of mrNone means that no dialog is expected to wait for one.
void TestFrmPrincipale::alberoCartella_data()
{
    QTest::addColumn<int>("ruolo");
    QTest::addColumn<bool>("paziente");
    QTest::addColumn<bool>("listaAperta");
    QTest::addColumn<QString>("nodo");
    QTest::addColumn<int>("risposta");
    QTest::addColumn<QStringList>("messaggi");
    QTest::addColumn<QStringList>("aperte");
    const QString visite = QStringLiteral("Visite (Ctrl+S)");
    const QString anagrafica = QStringLiteral("Dati Anagrafici e Lav. (Ctrl+A)");
    const QStringList nessuna;
    QTest::newRow("senza paziente, lista chiusa, Sì")
        << 1 << false << false << visite << int(mrYes) << QStringList{kDomanda} << QStringList{"frmGestionePazienti"};
    QTest::newRow("senza paziente, lista chiusa, No") << 1 << false << false << visite << int(mrNo) << QStringList{kDomanda} << nessuna;
    QTest::newRow("senza paziente, lista aperta") << 0 << false << true << visite << int(mrOk) << QStringList{kAvviso} << nessuna;
    QTest::newRow("segretaria senza paziente, anagrafica")
        << 2 << false << false << anagrafica << int(mrNo) << QStringList{kDomanda} << nessuna;
    // The patient is checked before the role: without one, the secretary reads the notice about
    // the patient and not the refusal, even on a node she may not open.
    QTest::newRow("segretaria senza paziente, lista aperta")
        << 2 << false << true << QStringLiteral("Problemi") << int(mrOk) << QStringList{kAvviso} << nessuna;
    QTest::newRow("amministratore, Visite") << 0 << true << false << visite << int(mrNone) << nessuna << QStringList{"frmVisite"};
    QTest::newRow("medico, Esami") << 1 << true << true << QStringLiteral("Esami (Ctrl+E)") << int(mrNone) << nessuna
                                   << QStringList{"frmRichiesteAccertamenti"};
    QTest::newRow("medico, anagrafica") << 1 << true << false << anagrafica << int(mrNone) << nessuna << QStringList{"anagrafica 1 0"};
    // This node is expected to do nothing at all, although the doctor and the patient would
    // satisfy both checks.
    QTest::newRow("medico, cartella") << 1 << true << false << QStringLiteral("Fisiologica") << int(mrNone) << nessuna << nessuna;
    QTest::newRow("segretaria, Visite") << 2 << true << false << visite << int(mrNone) << QStringList{kRiservato} << nessuna;
    // On this node the secretary gets both outcomes: the card is opened and the refusal is shown.
    // Pressing Ctrl+A, in scorciatoie_data(), opens the card without the refusal.
    QTest::newRow("segretaria, anagrafica e poi il rifiuto")
        << 2 << true << true << anagrafica << int(mrNone) << QStringList{kRiservato} << QStringList{"anagrafica 1 0"};
}

void TestFrmPrincipale::alberoCartella()
{
    QFETCH(int, ruolo);
    QFETCH(bool, paziente);
    QFETCH(bool, listaAperta);
    QFETCH(QString, nodo);
    QFETCH(int, risposta);
    QFETCH(QStringList, messaggi);
    QFETCH(QStringList, aperte);
    registraFinte();
    TipoUtenteCorrente = ruolo;
    if (paziente)
        QVERIFY(ImpostaPazienteCorrente(1));
    if (listaAperta) {
        // The list is opened by its own command, which logs it; the log is then emptied so that it
        // holds what the click alone brings.
        m_finestra->acGestionePazienti->trigger();
        QVERIFY(m_finestra->FinestraAperta(kFrmGestionePazienti));
        m_aperte.clear();
    }
    // Queued before the click, because the question is asked and answered while the click is being
    // handled.
    if (risposta != mrNone)
        m_messaggi->accoda(risposta);

    cliccaNodo(nodo);
    QCOMPARE(m_messaggi->testi(), messaggi);
    QCOMPARE(m_aperte, aperte);
    for (const auto &m : m_messaggi->mostrati()) {
        // The refusal is the plain message window, the rest are message boxes.
        const TipoDialogo atteso = m.testo == kRiservato ? mtCustom : m.testo == kDomanda ? mtConfirmation : mtInformation;
        QCOMPARE(m.tipo, atteso);
    }
    // Whatever opened is in the MDI area, and the patient stays current.
    for (const QString &n : std::as_const(aperte))
        if (n.startsWith(QLatin1String("frm")))
            QVERIFY(m_finestra->FinestraAperta(n));
    // 0 stands for no current patient. Answering Yes opens the list but does not choose anyone.
    QCOMPARE(IDPazienteCorrente(), paziente ? 1 : 0);
}

void TestFrmPrincipale::doppioClicSuUnaCartella()
{
    registraFinte();
    QTreeWidget *albero = m_finestra->tvCartellaClinica;
    QTreeWidgetItem *anamnesi = albero->topLevelItem(1);
    // Folded at the start, so the expansion found at the end comes from the double click.
    QVERIFY(!anamnesi->isExpanded());
    const QPoint centro = albero->visualItemRect(anamnesi).center();
    QTest::mouseClick(albero->viewport(), Qt::LeftButton, {}, centro);
    // With no patient set, a press that counts as a click raises the question. The double click
    // must unfold the node without raising it a second time.
    QTest::mouseDClick(albero->viewport(), Qt::LeftButton, {}, centro);
    QTest::mouseRelease(albero->viewport(), Qt::LeftButton, {}, centro);
    QVERIFY(anamnesi->isExpanded());
    // One click's worth of question, not two.
    QCOMPARE(m_messaggi->testi(), QStringList{kDomanda});
}

void TestFrmPrincipale::clicAccantoAlNodo()
{
    registraFinte();
    // With a doctor and a patient neither check can stop a click, so silence below means that the
    // click was not taken as one on a node.
    TipoUtenteCorrente = tuMedico;
    QVERIFY(ImpostaPazienteCorrente(1));
    QTreeWidget *albero = m_finestra->tvCartellaClinica;
    // The rectangle runs past the caption to the edge of the column, so a point 5 pixels from its
    // right side lies on the node's row but off its text.
    const QRect r = albero->visualItemRect(albero->findItems(QStringLiteral("Problemi"), Qt::MatchExactly).first());
    // The blank to the right of the caption, and below the last node.
    QTest::mouseClick(albero->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 5, r.center().y()));
    const QRect ultimo = albero->visualItemRect(albero->topLevelItem(albero->topLevelItemCount() - 1));
    // The same distance from the left as a click that works, but 8 pixels below the last row,
    // where there is no node.
    QTest::mouseClick(albero->viewport(), Qt::LeftButton, {}, QPoint(ultimo.left() + 24, ultimo.bottom() + 8));
    QVERIFY(m_aperte.isEmpty());
    QVERIFY(m_messaggi->mostrati().isEmpty());
    // The counter-proof: on the caption of the same node the click opens the window, so the two
    // before it were really ignored.
    QTest::mouseClick(albero->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 24, r.center().y()));
    QCOMPARE(m_aperte, QStringList{"frmProblemiCorrenti"});
}

// The title is the one shown in the message and may differ from the caption: the node "Abitudini"
// stands for "Abitudini di Vita". The window's name must be among those registraFinte() registers,
// or the second half of the test finds nothing opened.
void TestFrmPrincipale::vociDellaCartella_data()
{
    QTest::addColumn<QString>("nodo");
    QTest::addColumn<QString>("finestra");
    QTest::addColumn<QString>("titolo");
    QTest::newRow("Generale") << "Generale" << "frmAnamnesiFisiologicaGenerale" << "Anamnesi Fisiologica Generale";
    QTest::newRow("Sportiva") << "Sportiva" << "frmAnamnesiSport" << "Anamnesi Sportiva";
    QTest::newRow("Abitudini") << "Abitudini" << "frmAnamnesiAbitudinivita" << "Abitudini di Vita";
    QTest::newRow("Ginec.-Ostetrica") << "Ginec.-Ostetrica" << "frmAnamnesiOstetricaGinecologica" << "Anamnesi Ginecologica-Ostetrica";
    QTest::newRow("Handicap") << "Handicap" << "frmAnamnesihandicap" << "Anamnesi Handicap";
    QTest::newRow("Lavorativa") << "Lavorativa" << "frmAnamnesiLavorativa" << "Anamnesi Lavorativa";
    QTest::newRow("Patologica Remota") << "Patologica Remota" << "frmAnamnesiRemota" << "Anamnesi Patologica Remota";
    QTest::newRow("Familiare") << "Familiare" << "frmAnamnesiFamiliare" << "Anamnesi Familiare";
    QTest::newRow("Vaccinazioni") << "Vaccinazioni (Ctrl+Z)" << "frmVaccinazioni" << "Vaccinazioni";
    QTest::newRow("Problemi") << "Problemi" << "frmProblemiCorrenti" << "Problemi";
    QTest::newRow("Visite") << "Visite (Ctrl+S)" << "frmVisite" << "Visite";
    QTest::newRow("Esami") << "Esami (Ctrl+E)" << "frmRichiesteAccertamenti" << "Esami";
}

void TestFrmPrincipale::vociDellaCartella()
{
    QFETCH(QString, nodo);
    QFETCH(QString, finestra);
    QFETCH(QString, titolo);
    TipoUtenteCorrente = tuMedico;
    QVERIFY(ImpostaPazienteCorrente(1));
    // Before its unit registers, the window says so instead of doing nothing.
    cliccaNodo(nodo);
    QCOMPARE(m_messaggi->testi(), QStringList{QStringLiteral("La funzione \"%1\" non è ancora disponibile.").arg(titolo)});
    QCOMPARE(m_messaggi->mostrati().first().tipo, mtInformation);
    // Emptied so that the second click is judged on its own messages.
    m_messaggi->svuota();

    // Registered after the main window was built and clicked once, so the window has to be looked
    // up at the click and not remembered from before.
    registraFinte();
    cliccaNodo(nodo);
    QVERIFY(m_messaggi->mostrati().isEmpty());
    QCOMPARE(m_aperte, QStringList{finestra});
    QWidget *aperta = m_finestra->FinestraAperta(finestra);
    QVERIFY(aperta);
    // Compared by pointer: the stub must be the active window, not merely present in the area.
    QCOMPARE(m_finestra->areaMdi()->activeSubWindow()->widget(), aperta);
}

// Follows one window through its life: built at the first click, brought forward at the second,
// restored when minimised, and built anew once closed. The log of built stubs and the number of
// subwindows show which of these happened.
void TestFrmPrincipale::finestraUnica()
{
    registraFinte();
    TipoUtenteCorrente = tuMedico;
    QVERIFY(ImpostaPazienteCorrente(1));
    QMdiArea *mdi = m_finestra->areaMdi();
    cliccaNodo(QStringLiteral("Visite (Ctrl+S)"));
    QWidget *visite = m_finestra->FinestraAperta(kFrmVisite);
    QVERIFY(visite);
    cliccaNodo(QStringLiteral("Problemi"));
    QCOMPARE(mdi->activeSubWindow()->widget()->objectName(), QStringLiteral("frmProblemiCorrenti"));

    cliccaNodo(QStringLiteral("Visite (Ctrl+S)"));
    // Three clicks, two entries: the third one built nothing.
    QCOMPARE(m_aperte, (QStringList{"frmVisite", "frmProblemiCorrenti"}));
    QCOMPARE(mdi->activeSubWindow()->widget(), visite);
    QCOMPARE(mdi->subWindowList().size(), 2);

    // A minimised window comes back.
    mdi->activeSubWindow()->showMinimized();
    // Through the command this time, so that the menu's way in is held to the same rule as the
    // tree's.
    m_finestra->acVisite->trigger();
    QCOMPARE(mdi->activeSubWindow()->widget(), visite);
    QVERIFY(!mdi->activeSubWindow()->isMinimized());
    QCOMPARE(m_aperte.count(QStringLiteral("frmVisite")), 1);

    // Once closed, the next click builds a new one.
    QPointer<QWidget> vecchia = visite;
    QVERIFY(mdi->activeSubWindow()->close());
    QVERIFY(!m_finestra->FinestraAperta(kFrmVisite));
    cliccaNodo(QStringLiteral("Visite (Ctrl+S)"));
    QCOMPARE(m_aperte.count(QStringLiteral("frmVisite")), 2);
    // The closed window may be deleted later by the event loop, so the test waits for the guarded
    // pointer to become null.
    QTRY_VERIFY(!vecchia);
    // "Problemi" and the new "Visite"; a frame left behind by the closed window would make three.
    QCOMPARE(mdi->subWindowList().size(), 2);

    // A window that sized itself keeps that size inside its frame.
    const QWidget *grande = m_finestra->ApriFinestraUnica(QStringLiteral("frmGrande"), [] {
        auto *w = new QWidget;
        w->resize(600, 400);
        return w;
    });
    // The size of the widget itself: the frame has to be added around the 600 by 400 and not taken
    // out of it.
    QCOMPARE(grande->size(), QSize(600, 400));
}

void TestFrmPrincipale::aperturaSuRecord_data()
{
    // The position of the call in the array inside aperturaSuRecord(): 0 visits, 1 requests, 2
    // vaccinations, 3 problems. The two orders have to be kept in step.
    QTest::addColumn<int>("opener");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("esito");
    QTest::addColumn<QStringList>("aperte");
    QTest::newRow("visita") << 0 << 12 << false << QStringList{"frmVisite", "frmVisite 12 0"};
    // Id 0 means no particular record: the window opens and is not asked to show one.
    QTest::newRow("elenco delle visite") << 0 << 0 << false << QStringList{"frmVisite"};
    QTest::newRow("esito") << 1 << 7 << true << QStringList{"frmRichiesteAccertamenti", "frmRichiesteAccertamenti 7 1"};
    // For requests the id is not enough. Without the result flag the window opens on its list,
    // although 7 is given.
    QTest::newRow("richiesta senza esito") << 1 << 7 << false << QStringList{"frmRichiesteAccertamenti"};
    QTest::newRow("dose") << 2 << 3 << false << QStringList{"frmVaccinazioni", "frmVaccinazioni 3 0"};
    QTest::newRow("problema") << 3 << 5 << false << QStringList{"frmProblemiCorrenti", "frmProblemiCorrenti 5 0"};
}

void TestFrmPrincipale::aperturaSuRecord()
{
    QFETCH(int, opener);
    QFETCH(int, id);
    QFETCH(bool, esito);
    QFETCH(QStringList, aperte);
    registraFinte();
    TipoUtenteCorrente = tuMedico;
    QVERIFY(ImpostaPazienteCorrente(1));
    const std::function<void()> apri[] = {
        [&] { m_finestra->ApriVisite(id); },
        [&] { m_finestra->ApriRichieste(id, esito); },
        [&] { m_finestra->ApriVaccinazioni(id); },
        [&] { m_finestra->ApriProblemiCorrenti(id); },
    };
    apri[opener]();
    QCOMPARE(m_aperte, aperte);
    // The same record again: the open window is reused.
    m_aperte.clear();
    apri[opener]();
    // Without its first entry, the building of the window. For visit 12 the second call logs
    // "frmVisite 12 0" alone, and for the plain list it logs nothing.
    QCOMPARE(m_aperte, aperte.mid(1));
    QVERIFY(m_messaggi->mostrati().isEmpty());

    // The openers apply the record tree's checks to every caller.
    TipoUtenteCorrente = tuSegretaria;
    m_aperte.clear();
    // The window is already open by now, so the role has to be checked at each call and not just
    // when the window is built.
    apri[opener]();
    QVERIFY(m_aperte.isEmpty());
    QCOMPARE(m_messaggi->testi(), QStringList{kRiservato});
}

void TestFrmPrincipale::scorciatoie_data()
{
    // The letter alone; the body adds Ctrl. Role and answer are coded as in alberoCartella_data().
    QTest::addColumn<int>("tasto");
    QTest::addColumn<int>("ruolo");
    QTest::addColumn<bool>("paziente");
    QTest::addColumn<int>("risposta");
    QTest::addColumn<QStringList>("messaggi");
    QTest::addColumn<QStringList>("aperte");
    const QStringList nessuna;
    QTest::newRow("Ctrl+S medico") << int(Qt::Key_S) << 1 << true << int(mrNone) << nessuna << QStringList{"frmVisite"};
    QTest::newRow("Ctrl+S segretaria") << int(Qt::Key_S) << 2 << true << int(mrNone) << QStringList{kRiservato} << nessuna;
    QTest::newRow("Ctrl+E senza paziente") << int(Qt::Key_E) << 1 << false << int(mrNo) << QStringList{kDomanda} << nessuna;
    QTest::newRow("Ctrl+E amministratore")
        << int(Qt::Key_E) << 0 << true << int(mrNone) << nessuna << QStringList{"frmRichiesteAccertamenti"};
    QTest::newRow("Ctrl+Z senza paziente, Sì")
        << int(Qt::Key_Z) << 0 << false << int(mrYes) << QStringList{kDomanda} << QStringList{"frmGestionePazienti"};
    QTest::newRow("Ctrl+Z segretaria") << int(Qt::Key_Z) << 2 << true << int(mrNone) << QStringList{kRiservato} << nessuna;
    QTest::newRow("Ctrl+A segretaria") << int(Qt::Key_A) << 2 << true << int(mrNone) << nessuna << QStringList{"anagrafica 1 0"};
    QTest::newRow("Ctrl+A senza paziente") << int(Qt::Key_A) << 2 << false << int(mrNo) << QStringList{kDomanda} << nessuna;
    // The patient list is where a patient is chosen, so it must open with none selected and for
    // the secretary too.
    QTest::newRow("Ctrl+P segretaria") << int(Qt::Key_P) << 2 << false << int(mrNone) << nessuna << QStringList{"frmGestionePazienti"};
}

void TestFrmPrincipale::scorciatoie()
{
    QFETCH(int, tasto);
    QFETCH(int, ruolo);
    QFETCH(bool, paziente);
    QFETCH(int, risposta);
    QFETCH(QStringList, messaggi);
    QFETCH(QStringList, aperte);
    registraFinte();
    TipoUtenteCorrente = ruolo;
    if (paziente)
        QVERIFY(ImpostaPazienteCorrente(1));
    if (risposta != mrNone)
        m_messaggi->accoda(risposta);
    rendiAttiva();
    QTest::keyClick(m_finestra.get(), Qt::Key(tasto), Qt::ControlModifier);
    QCOMPARE(m_messaggi->testi(), messaggi);
    QCOMPARE(m_aperte, aperte);
}

// The window with pending edits is either inside the MDI area or a separate top-level one, and in
// both places it must be able to stop the program from closing.
void TestFrmPrincipale::uscita_data()
{
    QTest::addColumn<bool>("mdi");
    QTest::addColumn<int>("risposta");
    QTest::addColumn<bool>("chiusa");
    QTest::newRow("finestra MDI, salva") << true << int(mrYes) << true;
    QTest::newRow("finestra MDI, annulla") << true << int(mrCancel) << false;
    QTest::newRow("altra finestra, salva") << false << int(mrYes) << true;
    QTest::newRow("altra finestra, annulla") << false << int(mrCancel) << false;
}

void TestFrmPrincipale::uscita()
{
    QFETCH(bool, mdi);
    QFETCH(int, risposta);
    QFETCH(bool, chiusa);
    QPointer<FinestraConModifiche> modifiche;
    std::unique_ptr<FinestraConModifiche> esterna;
    if (mdi) {
        // The cast is sound because the name is not in use yet: the widget returned is the one
        // this factory has just made.
        modifiche = static_cast<FinestraConModifiche *>(
            m_finestra->ApriFinestraUnica(QStringLiteral("frmAnamnesiFamiliare"), [] { return new FinestraConModifiche; }));
        // A window after it, which a refusal leaves alone.
        m_finestra->ApriFinestraUnica(QStringLiteral("frmVisite"), [] { return new QWidget; });
        // Subwindows are listed in order of creation, so the first is the one with the edits. Made
        // active again, it is the one in front when the program is closed.
        m_finestra->areaMdi()->setActiveSubWindow(m_finestra->areaMdi()->subWindowList().first());
    } else {
        // Without a parent it belongs to the test, which keeps it alive to read its state after
        // the main window has closed.
        esterna = std::make_unique<FinestraConModifiche>();
        esterna->show();
        modifiche = esterna.get();
    }
    QVERIFY(modifiche);
    m_messaggi->accoda(risposta);

    // close() returns false when the event is refused, so this value tells whether the question
    // stopped the exit.
    QCOMPARE(m_finestra->close(), chiusa);
    QCOMPARE(m_messaggi->testi(), QStringList{"Salvare le modifiche?"});
    QCOMPARE(m_finestra->isVisible(), !chiusa);
    // Has to be false after either answer. If it stayed set after Cancel, the program would go on
    // behaving as if it were closing.
    QVERIFY(!UscitaProgrammaInCorso());
    if (chiusa) {
        // The guarded pointer is tested first, because it becomes null if closing has deleted the
        // window.
        QVERIFY(modifiche && modifiche->salvata);
        QVERIFY(!modifiche->isVisible());
        QVERIFY(!m_finestra->FinestraAperta(kFrmVisite));
    } else {
        // A refused exit leaves both the edits on screen and, in the area, the window opened after
        // them.
        QVERIFY(modifiche && modifiche->isVisible());
        if (mdi)
            QVERIFY(m_finestra->FinestraAperta(kFrmVisite));
    }
}

void TestFrmPrincipale::plugin()
{
    const QString cartella = CartellaPlugin();
    // Makes sure that the files below are written inside the test's own program folder.
    QVERIFY(cartella.startsWith(m_amb->cartellaProgramma()));
    QVERIFY(ScriviFile(cartella + "/Agenda.exe", "MZ"));
    QVERIFY(ScriviFile(cartella + "/Stat Lavoro.EXE", "MZ"));
    QVERIFY(ScriviFile(cartella + "/reparto", "#!/bin/sh\n"));
    // A file without the .exe ending is taken as a plug-in by its execute permission, so it has to
    // be set here.
    QVERIFY(QFile::setPermissions(cartella + "/reparto", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(ScriviFile(cartella + "/leggimi.txt", "note"));
    QVERIFY(QDir().mkpath(cartella + "/vecchi"));  // folders are executable too

    // A second window, built now that the files exist: the one from init() was built before them.
    TfrmPrincipale finestra;
    QMenu *utility = finestra.menuBar()->actions().at(2)->menu();
    QCOMPARE(utility->actions().last()->menu(), finestra.menuPlugin());
    QVERIFY(finestra.menuPlugin());
    // Sorted without regard to case. By character code "Stat Lavoro" would come before "reparto",
    // as capitals precede small letters. The .exe ending is dropped from the caption in either
    // case, and the text file and the folder are left out.
    QCOMPARE(senzaAcceleratori(finestra.menuPlugin()->actions()), (QStringList{"Agenda", "reparto", "Stat Lavoro"}));

    ProcessiRegistrati processi;
    finestra.menuPlugin()->actions().at(2)->trigger();
    QCOMPARE(processi.avvii.size(), 1);
    // The caption has lost its ending but the path started keeps it. The space in the name must
    // not split it, hence the check that no argument was passed.
    QCOMPARE(processi.avvii[0].programma, cartella + "/Stat Lavoro.EXE");
    QVERIFY(processi.avvii[0].argomenti.isEmpty());
    QVERIFY(m_messaggi->mostrati().isEmpty());

    // From here on starting a program is reported as failed, which must end in a message naming
    // the full path.
    processi.esito = false;
    finestra.menuPlugin()->actions().at(1)->trigger();
    QCOMPARE(processi.avvii.last().programma, cartella + "/reparto");
    QCOMPARE(m_messaggi->testi(), QStringList{QStringLiteral("Impossibile avviare il plug-in \"%1\".").arg(cartella + "/reparto")});
    QCOMPARE(m_messaggi->mostrati().first().tipo, mtError);
}

// Each row gives a command's object name and the title its message must show. The four rows with a
// window name are served by registering that window, the others by registering the command itself.
void TestFrmPrincipale::comandiNonDisponibili_data()
{
    QTest::addColumn<QString>("azione");
    QTest::addColumn<QString>("finestra");  // empty for a command
    QTest::addColumn<QString>("titolo");
    QTest::newRow("Pazienti") << "acGestionePazienti" << "frmGestionePazienti" << "Pazienti";
    QTest::newRow("Scadenze") << "acScadenze" << "frmScadenze" << "Scadenze";
    QTest::newRow("Aziende") << "acGestioneAziende" << "frmAziende" << "Aziende";
    QTest::newRow("Fatture") << "acFatture" << "frmFatture" << "Fatture";
    QTest::newRow("Stampa Cartella Clinica") << "acStampaCartellaClinica" << "" << "Stampa Cartella Clinica";
    QTest::newRow("Backup") << "acBackup" << "" << "Backup Archivi";
    QTest::newRow("Ripristino") << "acRipristino" << "" << "Ripristino Archivi";
    QTest::newRow("Appuntamenti") << "acAppuntamenti" << "" << "Appuntamenti";
    QTest::newRow("Certificati") << "acCertificatieDoc" << "" << "Certificati e Doc.Vari";
    QTest::newRow("Prontuario") << "acProntuarioFarmaci" << "" << "Prontuario Farmaci";
    QTest::newRow("Compatta") << "acCompatta" << "" << "Compatta Archivi";
    QTest::newRow("Aggiornamento") << "acAggiornamentoSoftware" << "" << "Aggiornamento Software";
    QTest::newRow("Dati del Medico") << "acDatiMedico" << "" << "Dati del Medico";
    QTest::newRow("Preferenze") << "actPreferenze" << "" << "Preferenze";
    QTest::newRow("Prestazioni") << "acPersPrestazioni" << "" << "Prestazioni";
    QTest::newRow("Rischi") << "acRischiario" << "" << "Rischi";
    QTest::newRow("Stampe") << "acStampe" << "" << "Stampe";
    QTest::newRow("Tabelle") << "acPersTabelle" << "" << "Personalizzazione Tabelle";
    QTest::newRow("About") << "acAbout" << "" << "About";
}

void TestFrmPrincipale::comandiNonDisponibili()
{
    QFETCH(QString, azione);
    QFETCH(QString, finestra);
    QFETCH(QString, titolo);
    auto *a = m_finestra->findChild<QAction *>(azione);
    QVERIFY(a);
    // Nothing is registered at this point, so the command has to say so.
    a->trigger();
    QCOMPARE(m_messaggi->testi(), QStringList{QStringLiteral("La funzione \"%1\" non è ancora disponibile.").arg(titolo)});
    QCOMPARE(m_messaggi->mostrati().first().tipo, mtInformation);

    m_messaggi->svuota();
    int eseguito = 0;
    // The lambdas hold references to a local counter; they stay valid for the trigger below, and
    // cleanup() removes the registrations before another test can call them.
    if (finestra.isEmpty())
        RegistraComando(azione, [&] { ++eseguito; });
    else
        RegistraFinestra(finestra, {[&] {
                                        ++eseguito;
                                        return new QWidget;
                                    },
                                    {}});
    // The same action object as before, so the registration has to be looked up when the command
    // runs.
    a->trigger();
    QCOMPARE(eseguito, 1);
    QVERIFY(m_messaggi->mostrati().isEmpty());
    if (!finestra.isEmpty())
        QVERIFY(m_finestra->FinestraAperta(finestra));
}

void TestFrmPrincipale::gestioneUtenti_data()
{
    QTest::addColumn<int>("ruolo");
    QTest::addColumn<bool>("eseguito");
    QTest::newRow("amministratore") << int(tuAmministratore) << true;
    QTest::newRow("medico") << int(tuMedico) << false;
    QTest::newRow("segretaria") << int(tuSegretaria) << false;
}

void TestFrmPrincipale::gestioneUtenti()
{
    QFETCH(int, ruolo);
    QFETCH(bool, eseguito);
    TipoUtenteCorrente = ruolo;
    bool aperta = false;
    // Registered for each role, so when it does not run the role is the reason and not a missing
    // command.
    RegistraComando(QStringLiteral("acGestioneUtenti"), [&] { aperta = true; });
    m_finestra->acGestioneUtenti->trigger();
    QCOMPARE(aperta, eseguito);
    if (eseguito) {
        QVERIFY(m_messaggi->mostrati().isEmpty());
    } else {
        QCOMPARE(m_messaggi->testi(), QStringList{"La gestione degli utenti è riservata all'Amministratore."});
        QCOMPARE(m_messaggi->mostrati().first().tipo, mtCustom);
    }
}

void TestFrmPrincipale::comandiEsterni_data()
{
    QTest::addColumn<QString>("azione");
    QTest::addColumn<QString>("indirizzo");  // "@n": the help page of context n
    QTest::newRow("F1") << "acHelpSchermataPrincipale" << "@26";
    QTest::newRow("Sommario") << "acIntroHelp" << "@33";
    QTest::newRow("Pagina Principale") << "acHome" << "https://www.velmora.it";
    QTest::newRow("Nuove Versioni") << "acDownload" << "https://www.velmora.it/download.asp";
    QTest::newRow("E-Mail") << "acEMail" << "mailto:assistenza@velmora.it";
}

void TestFrmPrincipale::comandiEsterni()
{
    QFETCH(QString, azione);
    QFETCH(QString, indirizzo);
    ProcessiRegistrati processi;
    if (indirizzo.startsWith('@')) {
        // Turns the context number after "@" into the path of the page, where the test later
        // writes the file.
        indirizzo = PaginaAiuto(indirizzo.mid(1).toInt());
        // F1 follows the focus (the navigation bar has a page of its own):
        // with none, it is the main window's.
        if (QWidget *fuoco = QApplication::focusWidget())
            fuoco->clearFocus();
        // A help page that is not installed is reported, nothing is opened.
        m_finestra->findChild<QAction *>(azione)->trigger();
        // The page has not been written yet, so the first trigger meets a missing file.
        QCOMPARE(m_messaggi->testi(), QStringList{"La pagina della guida non è disponibile."});
        QVERIFY(!FinestraGuida() || !FinestraGuida()->isVisible());
        m_messaggi->svuota();
        QVERIFY(ScriviFile(indirizzo, "<html></html>"));
        // The page opens in the program's own guide, not through the desktop.
        m_finestra->findChild<QAction *>(azione)->trigger();
        QVERIFY(FinestraGuida() && FinestraGuida()->isVisible());
        // Both sides are absolute paths, so a relative one from PaginaAiuto() compares equal.
        QCOMPARE(FinestraGuida()->paginaCorrente(), QFileInfo(indirizzo).absoluteFilePath());
        // Nothing may go to the desktop, whose requests end up in this list.
        QVERIFY(processi.url.isEmpty());
        QVERIFY(m_messaggi->mostrati().isEmpty());
        // The guide is shared by the whole program. Left on screen it would fail the next row,
        // which begins by requiring that no guide is visible.
        delete FinestraGuida();
        return;
    }
    m_finestra->findChild<QAction *>(azione)->trigger();
    QCOMPARE(processi.url, QStringList{indirizzo});
    QVERIFY(m_messaggi->mostrati().isEmpty());

    // A desktop that cannot open it is reported.
    processi.esito = false;
    m_finestra->findChild<QAction *>(azione)->trigger();
    // The number and kind of the messages are checked here, and not their wording.
    QCOMPARE(m_messaggi->mostrati().size(), 1);
    QCOMPARE(m_messaggi->mostrati().first().tipo, mtError);
}

void TestFrmPrincipale::wordProcessor_data()
{
    // Two separate causes of failure: the program file is missing, or it is there and does not
    // start. The message column holds the beginning of the expected text, empty when none is
    // expected.
    QTest::addColumn<bool>("installato");
    QTest::addColumn<bool>("avviabile");
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("avviato") << true << true << "";
    QTest::newRow("non installato") << false << true << "Il word processor non è installato:";
    QTest::newRow("non avviabile") << true << false << "Impossibile avviare il word processor";
}

void TestFrmPrincipale::wordProcessor()
{
    QFETCH(bool, installato);
    QFETCH(bool, avviabile);
    QFETCH(QString, messaggio);
    const QString programma = CartellaWordProcessor + "/Scrivela";
    // A precondition of the test: with a space in the folder, a path split into words would be
    // noticed below.
    QVERIFY(CartellaWordProcessor.contains(' '));
    if (installato) {
        QVERIFY(ScriviFile(programma, "#!/bin/sh\n"));
        // The file just written needs the execute permission to pass for an installed program.
        QVERIFY(QFile::setPermissions(programma, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    ProcessiRegistrati processi;
    processi.esito = avviabile;
    m_finestra->acWordProcessor->trigger();
    // When the program is missing no start may even be tried, so the recorder has to stay empty.
    QCOMPARE(processi.avvii.size(), installato ? 1 : 0);
    if (installato) {
        QCOMPARE(processi.avvii[0].programma, programma);
        QVERIFY(processi.avvii[0].argomenti.isEmpty());
    }
    if (messaggio.isEmpty()) {
        QVERIFY(m_messaggi->mostrati().isEmpty());
    } else {
        QCOMPARE(m_messaggi->mostrati().size(), 1);
        QVERIFY2(m_messaggi->testi().first().startsWith(messaggio), qPrintable(m_messaggi->testi().first()));
    }
}

void TestFrmPrincipale::pannelliEAlberiDelPaziente()
{
    TipoUtenteCorrente = tuMedico;
    // The texts with no patient, to compare with those further down: the company panel loses its
    // leading space and its trailing one.
    QCOMPARE(m_finestra->pannelloStato(0)->text(), QStringLiteral(" Nessun Paziente Selezionato"));
    QCOMPARE(m_finestra->pannelloStato(2)->text(), QStringLiteral("Azienda :"));
    QVERIFY(ImpostaPazienteCorrente(1));
    QCOMPARE(m_finestra->pannelloStato(0)->text(), QStringLiteral(" Mario Rossi"));
    QCOMPARE(m_finestra->pannelloStato(1)->text(), QStringLiteral(" Anni : 45"));
    // The age is read whole, whatever the system font.
    QLabel *eta = m_finestra->pannelloStato(1);
    // Room is asked for three digits though the patient is 45, and measured with the label's own
    // font, so the check does not depend on a number of pixels.
    QVERIFY(eta->sizeHint().width() >= eta->fontMetrics().horizontalAdvance(QStringLiteral(" Anni : 100")));
    // The patient was inserted with company 0, so no name follows the label.
    QCOMPARE(m_finestra->pannelloStato(2)->text(), QStringLiteral(" Azienda : "));

    // What the diary's and problems' units put there goes with the patient.
    new QTreeWidgetItem(m_finestra->tvDiarioClinico, QStringList{"12/12/2026"});
    new QTreeWidgetItem(m_finestra->tvProblemi, QStringList{" (401) Ipertensione essenziale"});
    // Passing 0 leaves no current patient, hence the false result, and the panels and the
    // patient's trees must still be cleared.
    QVERIFY(!ImpostaPazienteCorrente(0));
    QCOMPARE(m_finestra->pannelloStato(0)->text(), QStringLiteral(" Nessun Paziente Selezionato"));
    QCOMPARE(m_finestra->pannelloStato(1)->text(), QString());
    QCOMPARE(m_finestra->tvDiarioClinico->topLevelItemCount(), 0);
    QCOMPARE(m_finestra->tvProblemi->topLevelItemCount(), 0);
    // The record tree is not the patient's.
    QCOMPARE(m_finestra->tvCartellaClinica->topLevelItemCount(), 6);
}

// The bar's width goes with the screen's width, and the unfolding of "Anamnesi" with its height:
// 1280x1024 and 1366x768 both give 270, but the first unfolds it and the second does not. A width
// of 960 gives 221, narrower than the 230 of a 1024 screen.
void TestFrmPrincipale::larghezzaBarra_data()
{
    QTest::addColumn<QSize>("schermo");
    QTest::addColumn<int>("larghezza");
    QTest::addColumn<bool>("anamnesiAperta");
    QTest::newRow("800x600") << QSize(800, 600) << 195 << false;
    QTest::newRow("1024x768") << QSize(1024, 768) << 230 << false;
    QTest::newRow("1280x1024") << QSize(1280, 1024) << 270 << true;
    QTest::newRow("1366x768") << QSize(1366, 768) << 270 << false;
    QTest::newRow("1152x864") << QSize(1152, 864) << 270 << true;
    QTest::newRow("960x800: larghezza di progetto") << QSize(960, 800) << 221 << true;
}

void TestFrmPrincipale::larghezzaBarra()
{
    QFETCH(QSize, schermo);
    QFETCH(int, larghezza);
    QFETCH(bool, anamnesiAperta);
    // Group 2 starts folded, so finding it open further down is the work of the call that follows.
    QVERIFY(!m_finestra->gruppoEspanso(2));
    m_finestra->ImpostaDimInizialiLeftBar(schermo);
    QApplication::processEvents();
    // The first pane of the splitter is the navigation bar, whose own width must agree with it.
    QCOMPARE(m_finestra->splitter()->sizes().value(0), larghezza);
    QCOMPARE(m_finestra->barraNavigazione()->width(), larghezza);
    QTreeWidgetItem *anamnesi = m_finestra->tvCartellaClinica->topLevelItem(1);
    QCOMPARE(anamnesi->isExpanded(), anamnesiAperta);
    // The first entry under "Anamnesi" has children of its own and has to follow its parent, or
    // the second level would stay hidden.
    QCOMPARE(anamnesi->child(0)->isExpanded(), anamnesiAperta);
    QVERIFY(m_finestra->gruppoEspanso(2));
    // The patient's name panel ends under the splitter.
    QTRY_COMPARE(m_finestra->pannelloStato(0)->width(), larghezza - m_finestra->pannelloStato(1)->width() - 5);

    // The three groups fill the bar: the problems end at its bottom, and the
    // record tree shows its last node whole.
    QScrollArea *barra = m_finestra->barraNavigazione();
    // bottom() is the last row inside the tree, so 1 makes it a height and 5 is the margin below.
    // In a viewport 700 pixels high the tree must end at row 694.
    QTRY_COMPARE(rettangoloIn(m_finestra->tvProblemi, barra->viewport()).bottom() + 1 + 5, barra->viewport()->height());
    QTRY_VERIFY(ultimoNodoVisibile(*m_finestra));
    QTreeWidget *cartella = m_finestra->tvCartellaClinica;

    // Folding a group gives its room to the diary.
    const int diario = m_finestra->tvDiarioClinico->height();
    // Group 0 holds the record tree.
    m_finestra->espandiGruppo(0, false);
    QVERIFY(!cartella->isVisible());
    QTRY_VERIFY(m_finestra->tvDiarioClinico->height() > diario);
    // The sum must still come out the same: the room freed has gone to the diary and left no gap
    // under the problems.
    QTRY_COMPARE(rettangoloIn(m_finestra->tvProblemi, barra->viewport()).bottom() + 1 + 5, barra->viewport()->height());
}

void TestFrmPrincipale::schermata()
{
    // The window from init() was sized for another screen. It is dropped so that the one below is
    // built under the simulated one.
    m_finestra.reset();
    ImpostaSchermoSimulato(QSize(1280, 800));
    // Stands in for the login dialog: it succeeds at once and sets the role, which the enabled
    // commands below depend on.
    Fasi().login = [] {
        TipoUtenteCorrente = tuMedico;
        return true;
    };
    TfrmPrincipale finestra;
    QCOMPARE(finestra.FormShow({}), -1);
    QVERIFY(QTest::qWaitForWindowExposed(&finestra));
    QVERIFY(finestra.acDatiMedico->isEnabled());
    // After a login the doctor finds this command disabled. In gestioneUtenti(), where the window
    // is shown without one, it can still be triggered and answers with a message.
    QVERIFY(!finestra.acGestioneUtenti->isEnabled());
    // 270 is the bar's width for a screen 1280 wide, and 5 is taken off as in larghezzaBarra().
    QTRY_COMPARE(finestra.pannelloStato(0)->width(), 270 - finestra.pannelloStato(1)->width() - 5);
    // A screen taller than 768 shows the anamnesis entries, the last node whole.
    QVERIFY(finestra.tvCartellaClinica->topLevelItem(1)->child(0)->isExpanded());
    QTRY_VERIFY(ultimoNodoVisibile(finestra));

    const QImage immagine = finestra.grab().toImage();
    const QString file = m_amb->radice() + "/principale.png";
    QVERIFY(immagine.save(file));
    QVERIFY(QFileInfo(file).size() > 0);
    // An image of exactly this size means that one pixel of it is one unit of the window, so the
    // rectangles below can be used to pick its colours.
    QCOMPARE(immagine.size(), QSize(1280, 800));

    const QRect barra = rettangoloIn(finestra.barraNavigazione(), &finestra);
    const QRect mdi = rettangoloIn(finestra.areaMdi(), &finestra);
    const QRect stato = rettangoloIn(finestra.statusBar(), &finestra);
    QCOMPARE(barra.x(), 0);
    QCOMPARE(barra.width(), 270);
    QVERIFY(mdi.left() > barra.right());
    // Edges are inclusive: a window 1280 wide ends at column 1279, and one 800 high at row 799.
    QCOMPARE(mdi.right(), 1279);
    QCOMPARE(mdi.top(), barra.top());
    QVERIFY(barra.top() > 0);  // menu and tool bar above
    QVERIFY(stato.top() > barra.bottom());
    QVERIFY(stato.top() > mdi.bottom());
    QCOMPARE(stato.bottom(), 799);
    QCOMPARE(stato.width(), 1280);

    // The colours the practice knows: light blue behind the windows, the
    // name panel light yellow, the age orange, the company light green.
    QCOMPARE(immagine.pixelColor(mdi.center()), QColor(0xC6, 0xDB, 0xFF));
    const auto sfondo = [&](int pannello) {
        // Sampled 4 pixels from the right edge and at mid height, to read the background and not a
        // letter of the text.
        const QRect r = rettangoloIn(finestra.pannelloStato(pannello), &finestra);
        return immagine.pixelColor(r.right() - 4, r.center().y());
    };
    QCOMPARE(sfondo(0), QColor(0xFF, 0xFF, 0x80));
    QCOMPARE(sfondo(1), QColor(0xFF, 0x80, 0x00));
    QCOMPARE(sfondo(2), QColor(0x80, 0xFF, 0x80));
}

QTEST_MAIN(TestFrmPrincipale)
#include "tst_frmprincipale.moc"
