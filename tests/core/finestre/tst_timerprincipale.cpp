/*
 * Checks the main window's three timers by calling their handlers directly, on a clock held at
 * 15/03/2024 10:00, so that no test waits for an interval to pass. Each test first calls
 * prepara(), which opens the archive, connects the record and practice parts and shows the main
 * window; cleanup() undoes this along with the global state it touched. Handlers that open a modal
 * window block until it is closed, so the reply is given to QuandoModale() before the call. Sounds
 * and messages are collected and counted.
 */
#include "core/archivi/DatiStile.h"
#include "core/avvio/Avvio.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Config.h"
#include "core/aiuto/FrmTips.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/pazienti/PazienteCorrente.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "platform/Suono.h"
#include "practice/CollegamentiStudio.h"
#include "practice/planner/FrmAvvisaAppuntamenti.h"
#include "practice/scadenze/FrmModificaScadenza.h"
#include "practice/scadenze/FrmScadenze.h"
#include "record/CollegamentiCartella.h"
#include "record/pazienti/FrmGestionePazienti.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QTextBrowser>
#include "platform/IniFile.h"
#include <QtTest>

// The main window's background timers, run through their handlers with a
// fixed clock: the patient list at start-up, the appointment reminders and
// the deadline warning with the next-deadline panel.
class TestTimerPrincipale : public QObject
{
    Q_OBJECT
private slots:
    // Builds nothing: the tests call prepara() themselves, because they choose the occupazionale
    // flag.
    void init();
    void cleanup();
    void avvioAccendeITimer();
    void timerGestionePazienti();
    void timerGestionePazientiSuggerimento();
    void timerAppuntamenti();
    void timerAppuntamentiSenzaAvvisi();
    void timerScadenze_data();
    void timerScadenze();
    void selezionaAvviaTimerScadenze();
    void chiusuraFermaITimer();
    void avvisoAttraversoLaFinestraRegistrata();

private:
    void prepara(bool occupazionale);
    void esegui(const QString &sql);
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
    std::unique_ptr<TfrmPrincipale> m_principale;
    // The start-up hooks as they were before the test, put back by cleanup().
    FasiAvvio m_fasi;
};

void TestTimerPrincipale::init()
{
    // Fasi() gives access to one shared object, so a copy is kept: what a test's main window or
    // connections set there must not reach the next test.
    m_fasi = Fasi();
    AnnullaRegistrazioni();
}

// The order matters: the archive must be open before the patients are inserted, and the main
// window comes last, with clock, settings and registrations already in place.
void TestTimerPrincipale::prepara(bool occupazionale)
{
    m_amb = std::make_unique<AmbienteTest>(occupazionale);
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_msg = std::make_unique<MessaggiScriptati>();
    // The "now" of all the rows below; dates in the tests are to be read against it.
    ImpostaOrologio(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    QVERIFY(gConfig);
    // Deadlines up to 22/03/2024 fall within the warning.
    gConfig->SegnalaScadenzeGiorniPrima = 7;
    IDMedicoCorrente = 1;
    esegui("INSERT INTO Anagrafica (IDPaziente, Nome, Cognome, Maschio, TDP, IDMedico) VALUES"
           " (1, 'Mario', 'Rossi', 1, 1, 1), (2, 'Anna', 'Bianchi', 0, 1, 1)");
    CollegaCartellaClinica();
    CollegaStudio();
    m_principale = std::make_unique<TfrmPrincipale>();
    // The global does not own the window; m_principale does, and cleanup() clears both.
    frmPrincipale = m_principale.get();
    m_principale->setGeometry(0, 0, 1200, 900);
    m_principale->show();
}

void TestTimerPrincipale::cleanup()
{
    // The window goes first, while the archive and the registrations it may use still exist.
    m_principale.reset();
    frmPrincipale = nullptr;
    AnnullaRegistrazioni();
    Fasi() = m_fasi;
    ImpostaPazienteCorrente(0);
    ImpostaOrologio(QDateTime());
    m_msg.reset();
    // Before the environment that holds the archive. Deleting null does nothing, so this also
    // serves a test whose archive never opened.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

// Stops the whole program on a failed statement: a test going on without its rows could pass for
// the wrong reason, above all those that expect no warning.
void TestTimerPrincipale::esegui(const QString &sql)
{
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

void TestTimerPrincipale::avvioAccendeITimer()
{
    prepara(true);
    TfrmPrincipale &p = *m_principale;
    // Off until start-up ends.
    QVERIFY(!p.TimerGestionePazienti->isActive());
    QVERIFY(!p.TimerAppuntamenti->isActive());
    QVERIFY(!p.TimerScadenze->isActive());
    QVERIFY(Fasi().avviaTimer);
    // Called through the hook, as start-up does, to show that it is wired to this window.
    Fasi().avviaTimer();
    QVERIFY(p.TimerGestionePazienti->isActive());
    QVERIFY(p.TimerGestionePazienti->isSingleShot());
    // The patient list opens once, shortly after start-up, while the reminder check repeats every
    // 30 seconds.
    QCOMPARE(p.TimerGestionePazienti->interval(), 100);
    QVERIFY(p.TimerAppuntamenti->isActive());
    QVERIFY(!p.TimerAppuntamenti->isSingleShot());
    QCOMPARE(p.TimerAppuntamenti->interval(), 30000);
    // Has its interval but stays off: it is choosing a patient that starts it, as
    // selezionaAvviaTimerScadenze() shows.
    QVERIFY(!p.TimerScadenze->isActive());
    QCOMPARE(p.TimerScadenze->interval(), 300);
    // Nothing opened before the timer fires.
    QVERIFY(!p.FinestraAperta(QLatin1String(kFrmGestionePazienti)));
}

void TestTimerPrincipale::timerGestionePazienti()
{
    prepara(true);
    TfrmPrincipale &p = *m_principale;
    p.AvviaTimer();
    // Called while the timer is still counting; the handler must stop it, or the list would be
    // asked for a second time.
    p.TimerGestionePazientiTimer();
    QVERIFY(!p.TimerGestionePazienti->isActive());
    QVERIFY(qobject_cast<TfrmGestionePazienti *>(p.FinestraAperta(QLatin1String(kFrmGestionePazienti))));
    QCOMPARE(p.areaMdi()->subWindowList().size(), 1);
    // The reminder check goes on.
    QVERIFY(p.TimerAppuntamenti->isActive());
}

void TestTimerPrincipale::timerGestionePazientiSuggerimento()
{
    // With tips beside the program, the tip of the day comes over the
    // patient list, already open.
    prepara(true);
    TfrmPrincipale &p = *m_principale;
    // Writes Tip001.htm and Tip002.htm: two are needed to see the counter move on.
    for (int n = 1; n <= 2; ++n)
        QVERIFY(ScriviFile(m_amb->cartellaProgramma() + QStringLiteral("/Tips Data/Tip00%1.htm").arg(n),
                           QStringLiteral("<p>Consiglio %1</p>").arg(n).toUtf8()));
    bool elencoAperto = false;
    QString titolo;
    QString testo;
    // The tip is modal and holds up the handler, so whether the list is already open has to be
    // noted from in here.
    QuandoModale([&](QWidget *d) {
        elencoAperto = p.FinestraAperta(QLatin1String(kFrmGestionePazienti)) != nullptr;
        titolo = d->windowTitle();
        testo = d->findChild<QTextBrowser *>(QStringLiteral("wbTip"))->toPlainText();
        d->findChild<QPushButton *>(QStringLiteral("btnChiudi"))->click();
    });
    p.AvviaTimer();
    p.TimerGestionePazientiTimer();
    QVERIFY(elencoAperto);
    QCOMPARE(titolo, QStringLiteral("Suggerimento del giorno..."));
    QCOMPARE(testo, QStringLiteral("Consiglio 1"));
    // The first tip has been shown and the file now names the next one, 2. The 0 is just the value
    // for a missing key.
    QCOMPARE(IniFile(FileIniSuggerimenti()).leggiIntero(QStringLiteral("Tips Manager"), QStringLiteral("Tip Corrente"), 0), 2);

    // Once per start-up: the patient list that a restore brings up again
    // (it starts the same timer) comes without the tip, which does not move
    // on. Should a tip come all the same, the guard closes it and says so.
    bool mostratoAncora = false;
    // With an interval of 0 it fires at every turn of the event loop, also inside a modal window's
    // own loop, so an unexpected tip is closed instead of hanging the test.
    QTimer guardia;
    guardia.setInterval(0);
    connect(&guardia, &QTimer::timeout, this, [&] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            mostratoAncora = true;
            d->reject();
        }
    });
    guardia.start();
    p.TimerGestionePazienti->start();
    p.TimerGestionePazientiTimer();
    guardia.stop();
    QVERIFY(!mostratoAncora);
    QVERIFY(p.FinestraAperta(QLatin1String(kFrmGestionePazienti)));
    // Still 2: had a tip been used up without being seen, the number would have changed.
    QCOMPARE(IniFile(FileIniSuggerimenti()).leggiIntero(QStringLiteral("Tips Manager"), QStringLiteral("Tip Corrente"), 0), 2);
}

void TestTimerPrincipale::timerAppuntamenti()
{
    prepara(true);
    TfrmPrincipale &p = *m_principale;
    SuoniScriptati suoni;
    // The reminder is due at 10:00:01, one second after the fixed clock, for an appointment at
    // 10:30.
    esegui("INSERT INTO Appuntamenti (IDAppuntamento, Inizio, Fine, Titolo, IDRisorsa, Promemoria, AvvertiInData)"
           " VALUES (1, '2024-03-15 10:30:00', '2024-03-15 11:00:00', 'Rossi Mario', 1, 1, '2024-03-15 10:00:01')");
    p.TimerAppuntamenti->start();

    // A second before the reminder: nothing.
    p.TimerAppuntamentiTimer();
    QVERIFY(suoni.suonati.isEmpty());
    QVERIFY(p.TimerAppuntamenti->isActive());

    // Exactly the due time, which already counts as due.
    ImpostaOrologio(QDateTime(QDate(2024, 3, 15), QTime(10, 0, 1)));
    // Starts as true, so the check below passes only if the callback ran and found the timer off.
    bool attivoDurante = true;
    QStringList righe;
    QuandoModale([&](QWidget *d) {
        auto *f = qobject_cast<TfrmAvvisaAppuntamenti *>(d);
        QVERIFY(f);
        attivoDurante = p.TimerAppuntamenti->isActive();
        // The first column is the title and the second the start, with date and time.
        for (int r = 0; r < f->GridAvvisi->rowCount(); ++r)
            righe << f->GridAvvisi->item(r, 0)->text() + QLatin1Char('|') + f->GridAvvisi->item(r, 1)->text();
        f->reject();
    });
    p.TimerAppuntamentiTimer();
    // Off while its window was open, on again for the next check.
    QVERIFY(!attivoDurante);
    QCOMPARE(righe, QStringList{QStringLiteral("Rossi Mario|15/03/2024 10:30:00")});
    QCOMPARE(suoni.suonati.size(), 1);
    QVERIFY(p.TimerAppuntamenti->isActive());
    // Started afresh when the window closed: nearly the whole 30000 ms are left, with a second
    // allowed for a slow machine.
    QCOMPARE(p.TimerAppuntamenti->remainingTime() > 29000, true);
}

void TestTimerPrincipale::timerAppuntamentiSenzaAvvisi()
{
    prepara(true);
    TfrmPrincipale &p = *m_principale;
    SuoniScriptati suoni;
    // Cleared reminders ("not postponed" is NULL) never come back.
    esegui("INSERT INTO Appuntamenti (IDAppuntamento, Inizio, Fine, Titolo, IDRisorsa, Promemoria, AvvertiInData,"
           " AvvertiInDataPosposta) VALUES (1, '2024-03-15 10:30:00', '2024-03-15 11:00:00', 'Rossi Mario', 1, 0,"
           " '2024-03-15 09:00:00', NULL)");
    // The timer was never started here, so finding it active afterwards shows that the handler
    // itself turns it on, even with nothing to announce.
    p.TimerAppuntamentiTimer();
    QVERIFY(suoni.suonati.isEmpty());
    QVERIFY(p.TimerAppuntamenti->isActive());
    QVERIFY(m_msg->testi().isEmpty());
}

// The warning and the panel follow different rules, so each row states both: whether the
// deadline's editor opens, and what the panel says in which colour.
void TestTimerPrincipale::timerScadenze_data()
{
    QTest::addColumn<bool>("occupazionale");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("descrizione");
    QTest::addColumn<bool>("avviso");
    QTest::addColumn<QString>("pannello");
    QTest::addColumn<QColor>("colore");
    // Green goes with a next deadline, light blue with none.
    const QColor verde(0, 255, 0);
    const QColor azzurro(0xC6, 0xDB, 0xFF);
    // Today 15/03/2024, warning 7 days before.
    QTest::newRow("fra 7 giorni") << true << "2024-03-22" << "Rinnovo" << true
                                  << " Prossima scadenza : Rinnovo (22/03/2024)" << verde;
    // The time of day must not push the deadline past the limit: 22/03 at 08:30 is still the
    // seventh day.
    QTest::newRow("fra 7 giorni, con l'ora") << true << "2024-03-22 08:30:00" << "Rinnovo" << true
                                            << " Prossima scadenza : Rinnovo (22/03/2024)" << verde;
    // One day beyond the limit: no warning, but the panel already names it.
    QTest::newRow("fra 8 giorni") << true << "2024-03-23" << "Rinnovo" << false
                                  << " Prossima scadenza : Rinnovo (23/03/2024)" << verde;
    QTest::newRow("oggi") << true << "2024-03-15" << "Rinnovo" << true << " Prossima scadenza : Rinnovo (15/03/2024)"
                          << verde;
    // A missed deadline is still warned about, while the panel looks only from today onwards and
    // finds none.
    QTest::newRow("scaduta") << true << "2024-03-10" << "Rinnovo" << true << " Nessuna scadenza" << azzurro;
    QTest::newRow("descrizione lunga") << true << "2024-04-20" << "Controllo audiometrico annuale" << false
                                       << " Prossima scadenza : Controllo audiometrico annuale (20/04/2024)" << verde;
    QTest::newRow("medicina generale") << false << "2024-03-22" << "Rinnovo" << true
                                       << " Prossima scadenza : Rinnovo (22/03/2024)" << verde;
    QTest::newRow("medicina generale, nessuna") << false << "2024-03-10" << "Rinnovo" << true << " Nessuna scadenza"
                                                << azzurro;
}

void TestTimerPrincipale::timerScadenze()
{
    QFETCH(bool, occupazionale);
    QFETCH(QString, data);
    QFETCH(QString, descrizione);
    QFETCH(bool, avviso);
    QFETCH(QString, pannello);
    QFETCH(QColor, colore);
    prepara(occupazionale);
    TfrmPrincipale &p = *m_principale;
    SuoniScriptati suoni;
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    q.prepare(QStringLiteral("INSERT INTO Scadenze (IDScadenza, IDPaziente, Data, Descrizione, Rispettata, Segnala)"
                             " VALUES (7, 1, ?, ?, 0, 1)"));
    // Bound as text, so the form with the time and the one without reach the table just as the row
    // writes them.
    q.addBindValue(data);
    q.addBindValue(descrizione);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QVERIFY(ImpostaPazienteCorrente(1));
    // The deadline panel is the third or the second by number, depending on the occupazionale
    // flag.
    const int numero = occupazionale ? 3 : 2;
    // Old text in the panel, so that the handler has to replace it in the rows without a deadline
    // too.
    p.impostaPannelloStato(numero, QStringLiteral("vecchio"));

    qint64 aperta = 0;
    // Prepared only where a window is due; in the other rows no reply is waiting.
    if (avviso)
        QuandoModale([&](QWidget *d) {
            auto *e = qobject_cast<TfrmModificaScadenza *>(d);
            QVERIFY(e);
            auto *lista = qobject_cast<TfrmScadenze *>(p.FinestraAperta(QLatin1String(kFrmScadenze)));
            // Gives the deadline's ID only if the editor is changing an existing one and the list
            // behind it stands on the same row; otherwise 0, which fails the comparison with 7.
            aperta = e->InModifica && lista ? lista->IDScadenzaCorrente() : 0;
            e->btAnnulla->click();
        });
    p.TimerScadenze->start();
    p.TimerScadenzeTimer();
    // One warning for each choice of patient: the handler stops its own timer.
    QVERIFY(!p.TimerScadenze->isActive());
    QCOMPARE(aperta, avviso ? 7 : 0);
    QCOMPARE(suoni.suonati.size(), avviso ? 1 : 0);
    // Cancelling the editor leaves the deadlines window open behind it.
    QCOMPARE(p.FinestraAperta(QLatin1String(kFrmScadenze)) != nullptr, avviso);
    QCOMPARE(p.pannelloStato(numero)->text(), pannello);
    QCOMPARE(p.pannelloStato(numero)->palette().color(QPalette::Window), colore);
    QVERIFY(m_msg->testi().isEmpty());
}

void TestTimerPrincipale::selezionaAvviaTimerScadenze()
{
    prepara(true);
    TfrmPrincipale &p = *m_principale;
    // No patient at first, so that choosing Rossi is a real change.
    ImpostaPazienteCorrente(0);
    p.acGestionePazienti->trigger();
    auto *lista = qobject_cast<TfrmGestionePazienti *>(p.FinestraAperta(QLatin1String(kFrmGestionePazienti)));
    QVERIFY(lista);
    // Takes lista by reference because it is assigned again when the list is reopened further
    // down.
    const auto seleziona = [&lista](const QString &cognome) {
        QAbstractItemModel *m = lista->GridPazienti->model();
        // The model may load its rows in blocks; all are fetched first, or a patient further down
        // would not be found.
        while (m->canFetchMore(QModelIndex()))
            m->fetchMore(QModelIndex());
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->index(r, c).data().toString().contains(cognome)) {
                    lista->GridPazienti->setCurrentIndex(m->index(r, c));
                    return true;
                }
        return false;
    };
    QVERIFY(seleziona(QStringLiteral("Rossi")));
    QVERIFY(!p.TimerScadenze->isActive());
    // This button makes the selected patient the current one, and the change starts the deadline
    // timer.
    lista->SBEdit->click();
    QCOMPARE(IDPazienteCorrente(), 1);
    QVERIFY(p.TimerScadenze->isActive());
    // Run by hand to turn the timer off, so that the check at the end shows whether the second
    // choice started it again.
    p.TimerScadenzeTimer();

    // Choosing the patient already current does not warn again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Pending deletions have been carried out above, so the list found now is not one about to
    // disappear.
    p.acGestionePazienti->trigger();
    lista = qobject_cast<TfrmGestionePazienti *>(p.FinestraAperta(QLatin1String(kFrmGestionePazienti)));
    QVERIFY(lista);
    QVERIFY(seleziona(QStringLiteral("Rossi")));
    lista->SBEdit->click();
    QVERIFY(!p.TimerScadenze->isActive());
}

void TestTimerPrincipale::chiusuraFermaITimer()
{
    prepara(true);
    TfrmPrincipale &p = *m_principale;
    p.AvviaTimer();
    // All three are running before the window closes, otherwise finding them off would prove
    // nothing.
    p.TimerScadenze->start();
    QVERIFY(p.close());
    QVERIFY(!p.TimerGestionePazienti->isActive());
    QVERIFY(!p.TimerAppuntamenti->isActive());
    QVERIFY(!p.TimerScadenze->isActive());
}

// The warning opens the deadlines window the practice registered for the
// menu command, so that both reach the same window.
void TestTimerPrincipale::avvisoAttraversoLaFinestraRegistrata()
{
    prepara(true);
    TfrmPrincipale &p = *m_principale;
    SuoniScriptati suoni;
    int create = 0;
    // Registered after prepara(), which connects the practice, so that this counting function is
    // the one in force when the warning opens the window.
    RegistraFinestra(QLatin1String(kFrmScadenze), {[&create] {
                                                       ++create;
                                                       return new TfrmScadenze;
                                                   },
                                                   {}});
    // Due tomorrow, well within the seven days.
    esegui("INSERT INTO Scadenze (IDScadenza, IDPaziente, Data, Descrizione, Rispettata, Segnala)"
           " VALUES (7, 1, '2024-03-16', 'Rinnovo', 0, 1)");
    QVERIFY(ImpostaPazienteCorrente(1));
    // The window from the first round stays open for the second. The reply is prepared again each
    // time, ahead of the handler that needs it.
    for (int volta = 0; volta < 2; ++volta) {
        QuandoModale([](QWidget *d) {
            auto *e = qobject_cast<TfrmModificaScadenza *>(d);
            QVERIFY(e);
            e->btAnnulla->click();
        });
        p.TimerScadenzeTimer();
    }
    // The second warning brings the open window to front.
    QCOMPARE(create, 1);
    // The sound belongs to the warning and not to the creation of the window, so it is heard both
    // times.
    QCOMPARE(suoni.suonati.size(), 2);
    QCOMPARE(p.areaMdi()->subWindowList().size(), 1);
    QVERIFY(m_msg->testi().isEmpty());
}

QTEST_MAIN(TestTimerPrincipale)
#include "tst_timerprincipale.moc"
