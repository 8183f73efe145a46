/*
 * Checks that F1 opens the right help page from wherever the focus is: a child window, a modal
 * dialog or a message box. For each data row the setup builds a test archive with one patient,
 * stub help pages and a visible main window, and the cleanup takes them down again. The tests open
 * windows through main-window actions or clicks in the record tree, send F1 and compare the file
 * name of the page shown by the guide. Modal windows are handled in a callback registered
 * beforehand. The last test looks for keys bound twice, which would stop Qt from firing either
 * binding.
 */
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/pazienti/PazienteCorrente.h"
#include "platform/Aiuto.h"
#include "platform/FrmGuida.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "practice/CollegamentiStudio.h"
#include "record/CollegamentiCartella.h"
#include "core/avvio/Avvio.h"
#include "core/avvio/CollegamentiAvvio.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QtTest>

#include <set>

// F1 as the user presses it: a real key event on the focused widget, through
// Qt's shortcut map, in the real main window with the real windows open.
class TestTastoAiuto : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void f1NellaFinestraAttiva_data();
    void f1NellaFinestraAttiva();
    void f1NeiDialoghi_data();
    void f1NeiDialoghi();
    void f1NelMessaggio_data();
    void f1NelMessaggio();
    void nessunaScorciatoiaDoppia();

private:
    // Clicks the record-tree node with this exact text.
    void apriDallaCartella(const QString &nodo);
    QWidget *apri(const QString &comando);
    QString paginaMostrata() const;
    // Declared in the order they are built. cleanup() releases them in reverse, so the window goes
    // first and the test environment last.
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_messaggi;
    std::unique_ptr<TfrmPrincipale> m_finestra;
};

// Qt Test runs this before each data row, so every row has its own archive and main window. The
// order counts: the archive is opened before the patient is inserted, and the links are registered
// before the window is built.
void TestTastoAiuto::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    QVERIFY(q.exec("INSERT INTO Anagrafica (Nome, Cognome, Maschio, data_nascita, TDP, IDAzienda) VALUES "
                   "('Mario', 'Rossi', 1, '1980-12-13', 1, 0)"));
    // A fixed clock keeps anything that depends on today the same on each run. The patient, born
    // on 13 December 1980, is still 45 on this day.
    ImpostaOrologio(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    CollegaFasiAvvio();
    CollegaCartellaClinica();
    CollegaStudio();
    // One page per context, saying which.
    QVERIFY(ScriviFile(PaginaAiuto(0), "<html><head><title>Sommario</title></head><body>Sommario</body></html>"));
    // The range covers the contexts named in the tables below, the highest being 57. Context 0 is
    // the contents page written above, index.html.
    for (int contesto = 1; contesto <= 60; ++contesto)
        QVERIFY(ScriviFile(PaginaAiuto(contesto), QStringLiteral("<html><body>Pagina %1</body></html>").arg(contesto).toUtf8()));
    m_messaggi = std::make_unique<MessaggiScriptati>();
    TipoUtenteCorrente = tuMedico;
    m_finestra = std::make_unique<TfrmPrincipale>();
    m_finestra->setGeometry(0, 0, 1400, 1000);
    m_finestra->show();
    // Shortcuts are delivered only in the active window, so the test waits for it to be exposed
    // and then active before going on.
    QVERIFY(QTest::qWaitForWindowExposed(m_finestra.get()));
    m_finestra->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_finestra.get()));
    QVERIFY(ImpostaPazienteCorrente(1));
    // Two F1 bindings in one window make Qt fire neither and say so.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("[Aa]mbiguous")));
}

// Also runs after a failed row, so it must cope with a setup that stopped halfway; pointers are
// tested or can be null.
void TestTastoAiuto::cleanup()
{
    // The guide is reached through a global function and not through the main window. Left alive,
    // its page could be taken for the answer to the next row.
    if (TfrmGuida *guida = FinestraGuida())
        delete guida;
    m_finestra.reset();
    // Undoes the links and startup phases registered in init(), which would otherwise pile up from
    // row to row.
    AnnullaRegistrazioni();
    Fasi() = FasiAvvio();
    ImpostaOrologio(QDateTime());
    TipoUtenteCorrente = tuAmministratore;
    // The object is emptied in place and not deleted, so that other holders of the pointer are not
    // left dangling.
    if (gInfoPaziente)
        *gInfoPaziente = TInfoPaziente();
    m_messaggi.reset();
    // The data module goes before the environment, and the global is cleared so that nothing uses
    // the deleted object.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestTastoAiuto::apriDallaCartella(const QString &testo)
{
    // The node must be unique in the whole tree. Its ancestors are expanded first, because an item
    // inside a closed branch has no visible rectangle to click.
    QTreeWidget *albero = m_finestra->tvCartellaClinica;
    const auto trovati = albero->findItems(testo, Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(trovati.size(), 1);
    for (QTreeWidgetItem *p = trovati.first()->parent(); p; p = p->parent())
        p->setExpanded(true);
    // Lets the tree lay itself out after the expansion, before positions are read.
    QApplication::processEvents();
    // Clicks 24 pixels in from the left edge of the item, halfway down its row, on the viewport,
    // whose coordinates visualItemRect uses.
    const QRect r = albero->visualItemRect(trovati.first());
    QTest::mouseClick(albero->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 24, r.center().y()));
}

// "acXxx": the main window's command; anything else: a record-tree node.
QWidget *TestTastoAiuto::apri(const QString &comando)
{
    if (comando.startsWith(QLatin1String("ac")))
        m_finestra->findChild<QAction *>(comando)->trigger();
    else
        apriDallaCartella(comando);
    // The result is whatever subwindow is active after the command, or null if there is none. It
    // does not prove by itself that the command opened it.
    QMdiSubWindow *attiva = m_finestra->areaMdi()->activeSubWindow();
    return attiva ? attiva->widget() : nullptr;
}

// Empty when there is no guide or it is hidden, so a page left over in a closed guide does not
// count as shown.
QString TestTastoAiuto::paginaMostrata() const
{
    const TfrmGuida *guida = FinestraGuida();
    return guida && guida->isVisible() ? QFileInfo(guida->paginaCorrente()).fileName() : QString();
}

void TestTastoAiuto::f1NellaFinestraAttiva_data()
{
    QTest::addColumn<QString>("comando");  // what opens the window ("": none, the main window)
    QTest::addColumn<QString>("fuoco");    // widget class or name to focus ("": the one Qt chose)
    QTest::addColumn<QString>("pagina");
    QTest::newRow("elenco pazienti, casella Cerca") << "acGestionePazienti" << "QLineEdit" << "28.html";
    QTest::newRow("visite") << "acVisite" << "" << "57.html";
    QTest::newRow("scadenze") << "acScadenze" << "" << "49.html";
    QTest::newRow("anamnesi familiare") << "Familiare" << "" << "6.html";
    QTest::newRow("anamnesi lavorativa") << "Lavorativa" << "" << "10.html";
    QTest::newRow("anamnesi fisiologica") << "Generale" << "" << "7.html";
    // The focus goes to the first usable item view, since a grid handles keys itself and could
    // keep F1 from reaching the help.
    QTest::newRow("anamnesi remota, griglia") << "Patologica Remota" << "QAbstractItemView" << "11.html";
    QTest::newRow("vaccinazioni") << "acVaccinazioni" << "" << "56.html";
    QTest::newRow("esami") << "acRichieste" << "" << "24.html";
    QTest::newRow("problemi") << "Problemi" << "" << "46.html";
    QTest::newRow("aziende") << "acGestioneAziende" << "" << "13.html";
    QTest::newRow("fatture") << "acFatture" << "" << "25.html";
    // With no command, the second column is an object name in the main window and not a class.
    QTest::newRow("albero della cartella") << "" << "tvCartellaClinica" << "27.html";
    QTest::newRow("diario clinico") << "" << "tvDiarioClinico" << "27.html";
    QTest::newRow("finestra principale") << "" << "frmPrincipale" << "26.html";
}

void TestTastoAiuto::f1NellaFinestraAttiva()
{
    QFETCH(QString, comando);
    QFETCH(QString, fuoco);
    QFETCH(QString, pagina);
    QWidget *figlia = nullptr;
    if (!comando.isEmpty()) {
        figlia = apri(comando);
        QVERIFY(figlia);
    }
    // Three ways to pick the target: the widget Qt focused by itself, the first visible and
    // enabled widget of a class in the child window, or a named widget of the main window.
    QWidget *bersaglio = nullptr;
    if (fuoco.isEmpty()) {
        bersaglio = QApplication::focusWidget();
    } else if (figlia) {
        for (QWidget *w : figlia->findChildren<QWidget *>())
            if (w->inherits(qPrintable(fuoco)) && w->isVisible() && w->isEnabled()) {
                bersaglio = w;
                break;
            }
    } else {
        // findChild looks only at descendants, so the main window has to be recognised by its own
        // name.
        bersaglio = fuoco == m_finestra->objectName() ? m_finestra.get() : m_finestra->findChild<QWidget *>(fuoco);
    }
    QVERIFY(bersaglio);
    bersaglio->setFocus();
    // setFocus can be refused, for example by the widget's focus policy. Without this check F1
    // would be tried from the wrong place.
    QCOMPARE(QApplication::focusWidget(), bersaglio);
    if (figlia)
        QVERIFY(figlia->isAncestorOf(bersaglio));

    QTest::keyClick(bersaglio, Qt::Key_F1);
    QCOMPARE(paginaMostrata(), pagina);
    // No message box may appear on the way, such as one about a missing page.
    QVERIFY(m_messaggi->mostrati().isEmpty());
}

void TestTastoAiuto::f1NeiDialoghi_data()
{
    QTest::addColumn<QString>("comando");  // "acXxx" or "acXxx/button of the window it opens"
    QTest::addColumn<QString>("pagina");
    QTest::newRow("dati visita, dalle visite") << "acVisite/Nuovo" << "32.html";
    QTest::newRow("scadenza, dalle scadenze") << "acScadenze/Nuova" << "49.html";
    QTest::newRow("rischi") << "acRischiario" << "48.html";
    QTest::newRow("preferenze") << "actPreferenze" << "45.html";
    QTest::newRow("personalizzazione tabelle") << "acPersTabelle" << "44.html";
    QTest::newRow("appuntamenti") << "acAppuntamenti" << "27.html";
}

void TestTastoAiuto::f1NeiDialoghi()
{
    QFETCH(QString, comando);
    QFETCH(QString, pagina);
    QString vista;
    Qt::WindowModality modalita = Qt::NonModal;
    // Registered before the dialog is opened, because the click or trigger below does not return
    // until the dialog closes.
    QuandoModale([&](QWidget *dialogo) {
        // The focused widget is used only if it belongs to the dialog; otherwise the key goes to
        // the dialog itself.
        QWidget *fuoco = QApplication::focusWidget();
        QTest::keyClick(fuoco && dialogo->isAncestorOf(fuoco) ? fuoco : dialogo, Qt::Key_F1);
        vista = paginaMostrata();
        if (TfrmGuida *guida = FinestraGuida()) {
            // Read while the guide is open: over a modal dialog it must be application modal, or
            // it could not receive input.
            modalita = guida->windowModality();
            // The guide opened over the dialog can be used, and closed.
            QCOMPARE(QApplication::activeModalWidget(), guida);
            guida->close();
        }
        // Once the guide is closed, the dialog must be the active modal window again.
        QCOMPARE(QApplication::activeModalWidget(), dialogo);
        // Left as it was opened: an editor would ask about its new row.
        if (auto *d = qobject_cast<QDialog *>(dialogo))
            d->done(QDialog::Rejected);
        else
            dialogo->close();
    });
    // "acVisite/Nuovo" splits into the command that opens the window and the caption of the button
    // to press in it; a single part is triggered directly.
    const QStringList passi = comando.split(QLatin1Char('/'));
    if (passi.size() == 1) {
        m_finestra->findChild<QAction *>(comando)->trigger();
    } else {
        QWidget *figlia = apri(passi[0]);
        QVERIFY(figlia);
        QPushButton *pulsante = nullptr;
        // Only visible buttons count, and the caption must match exactly.
        for (QPushButton *b : figlia->findChildren<QPushButton *>())
            if (b->text() == passi[1] && b->isVisible())
                pulsante = b;
        QVERIFY(pulsante);
        QTest::mouseClick(pulsante, Qt::LeftButton);
    }
    QCOMPARE(vista, pagina);
    QCOMPARE(modalita, Qt::ApplicationModal);

    // Later, from the main window, the same guide opens beside it.
    m_finestra->activateWindow();
    // Activation comes from the window system with a delay, so it is polled for.
    QTRY_COMPARE(QApplication::activeWindow(), m_finestra.get());
    QTest::keyClick(m_finestra.get(), Qt::Key_F1);
    // The modality must follow the place F1 was pressed from: a guide left application modal would
    // block the main window.
    QCOMPARE(FinestraGuida()->windowModality(), Qt::NonModal);
}

void TestTastoAiuto::f1NelMessaggio_data()
{
    QTest::addColumn<bool>("pulsante");
    QTest::addColumn<int>("contesto");
    QTest::addColumn<QString>("pagina");
    QTest::newRow("F1, contesto 0") << false << 0 << "index.html";
    QTest::newRow("F1, contesto 13") << false << 13 << "13.html";
    QTest::newRow("Aiuto, contesto 0") << true << 0 << "index.html";
    QTest::newRow("Aiuto, contesto 25") << true << 25 << "25.html";
}

// Context 0 leads to the contents page; any other number leads to the page of that number, whether
// F1 or the button asks for it.
void TestTastoAiuto::f1NelMessaggio()
{
    QFETCH(bool, pulsante);
    QFETCH(int, contesto);
    QFETCH(QString, pagina);
    m_messaggi.reset();  // the real message box
    QString vista;
    QuandoModale([&](QWidget *box) {
        if (pulsante) {
            const auto pulsanti = box->findChildren<QPushButton *>();
            // The caption includes the ampersand that marks the keyboard mnemonic.
            auto aiuto = std::find_if(pulsanti.begin(), pulsanti.end(),
                                      [](QPushButton *b) { return b->text() == QStringLiteral("&Aiuto"); });
            QVERIFY(aiuto != pulsanti.end());
            QTest::mouseClick(*aiuto, Qt::LeftButton);
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        }
        vista = paginaMostrata();
        // The guide is closed before the box beneath it, so that the box can be closed in turn and
        // MessaggioDlg can return.
        if (FinestraGuida())
            FinestraGuida()->close();
        box->close();
    });
    // mbHelp puts the help button in the box; the callback above runs while this call is waiting.
    MessaggioDlg(QStringLiteral("Prova"), mtInformation, mbOK | mbHelp, contesto);
    QCOMPARE(vista, pagina);
}

// With every list window of the main window open, no key is bound twice
// where the focus sits: in the main window itself or in any of its windows.
void TestTastoAiuto::nessunaScorciatoiaDoppia()
{
    const QStringList comandi = {"acGestionePazienti", "acVisite", "acScadenze", "acVaccinazioni", "acRichieste",
                                 "acGestioneAziende", "acFatture", "Problemi", "Familiare", "Lavorativa", "Generale",
                                 "Sportiva", "Abitudini", "Ginec.-Ostetrica", "Handicap", "Patologica Remota"};
    for (const QString &c : comandi)
        QVERIFY2(apri(c), qPrintable(c));
    const auto finestre = m_finestra->areaMdi()->subWindowList();
    // Each command must have opened a window of its own; a command that merely reactivated another
    // one would make the count fall short.
    QCOMPARE(finestre.size(), comandi.size());

    // The bindings live where the focus is in `dove`: the main window's own
    // and those of the widgets between it and `dove`.
    const auto attivi = [](QWidget *radice) {
        QList<QPair<QKeySequence, QString>> tasti;
        // One action may be attached to several widgets. Remembering the objects already seen
        // keeps it from being reported as a clash with itself.
        std::set<const QObject *> visti;
        const auto aggiungi = [&](const QObject *o, const QKeySequence &k, Qt::ShortcutContext c, bool abilitato,
                                  const QString &nome) {
            // Widget-only shortcuts are left out because they work just on their own widget. The
            // insert comes last, so an object is marked as seen only when one of its keys is
            // accepted.
            if (k.isEmpty() || !abilitato || c == Qt::WidgetShortcut || !visti.insert(o).second)
                return;
            tasti.append({k, nome});
        };
        QList<QWidget *> widget = radice->findChildren<QWidget *>();
        // findChildren does not include the root, whose own actions count too.
        widget.prepend(radice);
        for (QWidget *w : widget) {
            // A separate top-level window has its own shortcuts, so its own actions are not mixed
            // with these.
            if (w != radice && w->isWindow())
                continue;
            for (QAction *a : w->actions())
                for (const QKeySequence &k : a->shortcuts())
                    aggiungi(a, k, a->shortcutContext(), a->isEnabled(), a->objectName());
            // Direct children only: the outer loop already visits each descendant widget in turn.
            for (QShortcut *s : w->findChildren<QShortcut *>(Qt::FindDirectChildrenOnly))
                aggiungi(s, s->key(), s->context(), s->isEnabled(), s->parent()->objectName());
        }
        return tasti;
    };
    const auto principali = [&] {
        QList<QPair<QKeySequence, QString>> tasti;
        for (QAction *a : m_finestra->actions())
            for (const QKeySequence &k : a->shortcuts())
                if (a->isEnabled() && a->shortcutContext() != Qt::WidgetShortcut)
                    tasti.append({k, a->objectName()});
        return tasti;
    }();
    // An empty list would let the comparisons below pass without checking anything.
    QVERIFY(!principali.isEmpty());
    const auto nessunDoppio = [](const QList<QPair<QKeySequence, QString>> &tasti, const QString &dove) {
        // Groups the names by the text of the key. If F1 maps to two names, the result is a
        // sentence naming the place, the key and both owners; an empty string means no clash.
        QMap<QString, QStringList> perTasto;
        for (const auto &[k, nome] : tasti)
            perTasto[k.toString()] << nome;
        for (auto it = perTasto.cbegin(); it != perTasto.cend(); ++it)
            if (it.value().size() > 1)
                return QStringLiteral("%1: %2 bound to %3").arg(dove, it.key(), it.value().join(QStringLiteral(", ")));
        return QString();
    };
    // The main window is checked alone first, so a clash within it is reported under its own name
    // and not under that of a child.
    QString esito = nessunDoppio(principali, QStringLiteral("frmPrincipale"));
    QVERIFY2(esito.isEmpty(), qPrintable(esito));
    for (QMdiSubWindow *sotto : finestre) {
        // Each child is joined with the main window but never with its siblings, so two child
        // windows may use the same key.
        const auto tasti = principali + attivi(sotto->widget());
        esito = nessunDoppio(tasti, sotto->widget()->objectName());
        QVERIFY2(esito.isEmpty(), qPrintable(esito));
    }

    // And F1 reaches every one of them.
    for (QMdiSubWindow *sotto : finestre) {
        m_finestra->areaMdi()->setActiveSubWindow(sotto);
        QWidget *fuoco = QApplication::focusWidget();
        // Activating a subwindow must also bring the focus inside it, or F1 would be answered for
        // another window.
        QVERIFY(fuoco && sotto->isAncestorOf(fuoco));
        QTest::keyClick(fuoco, Qt::Key_F1);
        const int contesto = ContestoAiutoDi(sotto->widget());
        // Zero would lead to the contents page, so each window needs a context of its own or one
        // it inherits.
        QVERIFY2(contesto > 0, qPrintable(sotto->widget()->objectName()));
        QCOMPARE(paginaMostrata(), QFileInfo(PaginaAiuto(contesto)).fileName());
        // Closed after each window, so that a page left open cannot satisfy the next comparison.
        // The main window must then be active again before the next F1.
        FinestraGuida()->close();
        m_finestra->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), m_finestra.get());
    }
}

QTEST_MAIN(TestTastoAiuto)
#include "tst_tastoaiuto.moc"
