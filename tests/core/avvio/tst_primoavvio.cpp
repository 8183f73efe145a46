/*
 * Drives the program's start through TfrmPrincipale::FormShow, against a temporary environment,
 * and checks how it ends. A test prepares the environment, calls AvviaUnita, wires the steps,
 * optionally damages or changes something, and then calls FormShow, which returns -1 when the main
 * window stays open and an exit code otherwise. Modal dialogs block that call, so their answers
 * are armed with QuandoModale or a timer beforehand. The data module, the registrations and the
 * start-up steps are global, and cleanup resets them after each row.
 */
#include "core/archivi/Archivio.h"
#include "core/avvio/Avvio.h"
#include "core/avvio/CollegamentiAvvio.h"
#include "core/configurazione/Config.h"
#include "core/archivi/DatiStile.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/avvio/Globali.h"
#include "platform/Messaggi.h"
#include "core/configurazione/FrmImpostazioni.h"
#include "core/utenti/FrmLogin.h"
#include "core/utenti/FrmDatiMedico.h"
#include "core/utenti/Password.h"
#include "platform/Aiuto.h"
#include "practice/CollegamentiStudio.h"
#include "record/CollegamentiCartella.h"
#include "platform/FrmGuida.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"
#include "PermessiUtente.h"

#include <QAction>
#include <QComboBox>
#include <QDirIterator>
#include <QListWidget>
#include <QTextBrowser>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <QSqlQuery>
#include <QtTest>

// Start-up from a fresh home folder, with the real steps wired.
class TestPrimoAvvio : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this after each row, also after a failed one, so a test may return early
    // without tidying up.
    void cleanup();
    void nuovaInstallazioneCreaLArchivio();
    void comandiPerRuolo_data();
    void comandiPerRuolo();
    void loginAnnullato();
    void cartellaScelta();
    void compattazioneRichiesta_data();
    void compattazioneRichiesta();
    void archivioIlleggibile_data();
    void archivioIlleggibile();
    void guidaDellEdizione_data();
    void guidaDellEdizione();
};

void TestPrimoAvvio::cleanup()
{
    delete FinestraGuida();
    AnnullaRegistrazioni();
    delete frmDatiStile;
    // The pointer is global: left dangling, it would be used or deleted again by the next row.
    frmDatiStile = nullptr;
    // Some tests empty a step such as apriDatiMedico; a fresh FasiAvvio keeps that change from
    // reaching the next row.
    Fasi() = FasiAvvio();
}

void TestPrimoAvvio::nuovaInstallazioneCreaLArchivio()
{
    AmbienteTest amb;
    MessaggiScriptati messaggi;
    QString errore;
    QVERIFY2(AvviaUnita(&errore), qPrintable(errore));
    // The wiring comes before apriDatiMedico is emptied, because wiring afterwards could fill that
    // step in again.
    CollegaFasiAvvio();
    // No physician data yet: the first start would ask for them.
    Fasi().apriDatiMedico = {};
    TfrmPrincipale finestra;
    // The first login on a new archive offers the administrator with its
    // password already typed.
    QuandoModale([](QWidget *d) {
        auto *login = qobject_cast<TfrmLogin *>(d);
        // Inside the lambda a failed QVERIFY leaves only the lambda, not the test; it marks the
        // failure and prevents a call through a null pointer.
        QVERIFY(login);
        QCOMPARE(login->edPassword->text(), QStringLiteral("tulimbek"));
        login->btAccedi->click();
    });
    // -1 is not an exit code: it says that the start went through and the window stays open.
    QCOMPARE(finestra.FormShow({}), -1);
    QVERIFY2(messaggi.mostrati().isEmpty(), qPrintable(messaggi.testi().join('\n')));
    QCOMPARE(IDMedicoCorrente, 1);
    QCOMPARE(TipoUtenteCorrente, int(tuAmministratore));
    const QString archivi = TConfig::CartellaArchiviPredefinita();
    // Goes through the whole list of archive types, so a type added to TipiArchivio is checked
    // without touching this test.
    for (TipoArchivio t : TipiArchivio())
        QVERIFY(QFileInfo::exists(PercorsoArchivio(archivi, t)));
    QVERIFY(frmDatiStile && frmDatiStile->Connesso());
    QVERIFY(QFileInfo(archivi + QStringLiteral("/Esiti/Referti Testuali")).isDir());
    QCOMPARE(finestra.windowTitle(), QStringLiteral("Ocupra 1.09"));
    QVERIFY(finestra.isVisible());
    QVERIFY(finestra.acGestioneUtenti->isEnabled());
    QVERIFY(ElencoComuniCaricato);
    // A name with an accented letter shows that the list was read with the right text encoding.
    QVERIFY(ElencoComuni.contains(QStringLiteral("Forlì")));

    // A second start opens the same archive: nothing is recreated.
    QSqlQuery(frmDatiStile->cnStandards()).exec(QStringLiteral("INSERT INTO Stati (Descrizione) VALUES ('Prova')"));
    // Deleting the data module before the second start makes that start open the files again;
    // clearing the pointer keeps it from meeting a deleted object.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    TfrmPrincipale seconda;
    QuandoModale([](QWidget *d) { qobject_cast<TfrmLogin *>(d)->btAccedi->click(); });
    QCOMPARE(seconda.FormShow({}), -1);
    // The row inserted before the second start is the marker: a recreated archive would have lost
    // it and given 0 instead of 1.
    QSqlQuery q(frmDatiStile->cnStandards());
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Stati WHERE Descrizione = 'Prova'")) && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

void TestPrimoAvvio::comandiPerRuolo_data()
{
    QTest::addColumn<int>("ruolo");
    QTest::addColumn<bool>("datiMedico");
    QTest::addColumn<bool>("gestioneUtenti");
    QTest::newRow("amministratore") << int(tuAmministratore) << true << true;
    QTest::newRow("medico") << int(tuMedico) << true << false;
    QTest::newRow("segretaria") << int(tuSegretaria) << false << false;
}

void TestPrimoAvvio::comandiPerRuolo()
{
    QFETCH(int, ruolo);
    QFETCH(bool, datiMedico);
    QFETCH(bool, gestioneUtenti);
    AmbienteTest amb;
    QString errore;
    QVERIFY(AvviaUnita(&errore));
    QVERIFY(amb.preparaArchivio(&errore));
    int idUtente = 0;
    {
        // A separate data module, closed at the end of this block, adds the user before the start
        // opens its own connections.
        TfrmDatiStile dati;
        QVERIFY(dati.ApriConnessioni());
        QSqlQuery q(dati.cnCartellaClinica());
        // The empty Cognome and Nome are deliberate: they are what makes the start ask a physician
        // for his data.
        q.prepare("INSERT INTO Medici (UserName, Password, TipoUtente, Cognome, Nome) VALUES ('utente', ?, ?, '', '')");
        // The table holds the hash, while the login below types the plain password.
        q.addBindValue(HashPassword(QStringLiteral("segreta")));
        q.addBindValue(ruolo);
        QVERIFY(q.exec());
        idUtente = q.lastInsertId().toInt();
    }
    CollegaFasiAvvio();
    // A physician without name data is asked for them in the physician
    // window; a secretary never is.
    bool chiestiDati = false;
    MessaggiScriptati messaggi;
    TfrmPrincipale finestra;
    QuandoModale([&](QWidget *d) {
        auto *login = qobject_cast<TfrmLogin *>(d);
        // Chosen by name, so the test does not depend on the user's position in the list.
        login->cbUtenti->setCurrentIndex(login->cbUtenti->findText(QStringLiteral("utente")));
        login->edPassword->setText(QStringLiteral("segreta"));
        if (ruolo != tuSegretaria) {
            // Armed from inside the login handler and before the click, because accepting the
            // login is what leads to the second dialog. For a secretary no answer is armed, since
            // none should be needed.
            QuandoModale([&](QWidget *w) {
                auto *dati = qobject_cast<TfrmDatiMedico *>(w);
                QVERIFY(dati);
                chiestiDati = true;
                dati->txtNome->setText(QStringLiteral("Anna"));
                dati->txtCognome->setText(QStringLiteral("Verdi"));
                dati->btConferma->click();
            });
        }
        login->btAccedi->click();
    });
    QCOMPARE(finestra.FormShow({}), -1);
    QVERIFY2(messaggi.testi().isEmpty(), qPrintable(messaggi.testi().join('|')));
    QCOMPARE(TipoUtenteCorrente, ruolo);
    QCOMPARE(chiestiDati, ruolo != tuSegretaria);
    // The surname typed in the dialog must have reached the archive data; for a secretary it stays
    // empty, as inserted.
    QCOMPARE(frmDatiStile->Medico().value("Cognome").toString(),
             ruolo != tuSegretaria ? QStringLiteral("Verdi") : QString());
    QCOMPARE(finestra.acDatiMedico->isEnabled(), datiMedico);
    QCOMPARE(finestra.acGestioneUtenti->isEnabled(), gestioneUtenti);
    QCOMPARE(finestra.pannelloStato(0)->text(), QStringLiteral(" Nessun Paziente Selezionato"));
    // The last user is remembered for the next login.
    QCOMPARE(IDMedicoCorrente, idUtente);
    // The variable in memory and the saved setting are checked separately, both against the id of
    // the inserted row.
    QCOMPARE(gConfig->IDUltimoUtente, idUtente);
}

void TestPrimoAvvio::loginAnnullato()
{
    AmbienteTest amb;
    QString errore;
    QVERIFY(AvviaUnita(&errore));
    CollegaFasiAvvio();
    MessaggiScriptati messaggi;
    TfrmPrincipale finestra;
    QuandoModale([](QWidget *d) { qobject_cast<TfrmLogin *>(d)->btAnnulla->click(); });
    // Cancelling the login counts as a normal end, so the exit code is cuNormale and no message
    // appears.
    QCOMPARE(finestra.FormShow({}), int(cuNormale));
    QVERIFY(!finestra.isVisible());
    QVERIFY(messaggi.mostrati().isEmpty());
}

void TestPrimoAvvio::cartellaScelta()
{
    // A folder the user chose that holds no archive is not filled behind his
    // back: the settings dialog opens, and cancelling it ends the program.
    AmbienteTest amb;
    QString errore;
    QVERIFY(AvviaUnita(&errore));
    const QString scelta = amb.radice() + QStringLiteral("/Server/Archivi");
    // The folder exists but is empty, which differs from a missing folder: the case under test is
    // a valid choice with no archive in it.
    QDir().mkpath(scelta);
    gConfig->ImpostaArchivi(scelta);
    CollegaFasiAvvio();
    MessaggiScriptati messaggi;
    TfrmPrincipale finestra;
    QuandoModale([](QWidget *d) {
        auto *preferenze = qobject_cast<TfrmImpostazioni *>(d);
        QVERIFY(preferenze);
        preferenze->btAnnulla->click();
    });
    QCOMPARE(finestra.FormShow({}), int(cuArchiviMancanti));
    QCOMPARE(messaggi.testi(), QStringList{"Impossibile trovare gli archivi, l'applicazione non può continuare!"});
    // Checked after the start has ended, to show that no archive was created in the chosen folder
    // along the way.
    QVERIFY(CartellaSenzaArchivio(scelta));
    QVERIFY(!finestra.isVisible());
}

void TestPrimoAvvio::compattazioneRichiesta_data()
{
    QTest::addColumn<QStringList>("argomenti");
    QTest::addColumn<bool>("compatta");
    QTest::newRow("/R") << QStringList{"/R"} << true;
    QTest::newRow("/r") << QStringList{"/r"} << true;
    // The switch counts only as the first argument. Here it comes second, so the start goes on to
    // the login as usual.
    QTest::newRow("/R come secondo argomento") << QStringList{"x", "/R"} << false;
}

void TestPrimoAvvio::compattazioneRichiesta()
{
    QFETCH(QStringList, argomenti);
    QFETCH(bool, compatta);
    AmbienteTest amb;
    QString errore;
    QVERIFY(AvviaUnita(&errore));
    QVERIFY(amb.preparaArchivio(&errore));
    CollegaFasiAvvio();
    Fasi().apriDatiMedico = {};
    MessaggiScriptati messaggi;
    TfrmPrincipale finestra;
    bool loginMostrato = false;
    // Context object of the timer: when the test returns within three seconds its destruction
    // cancels the timer, so the lambda never touches variables that are gone. It is declared after
    // loginMostrato and is therefore destroyed first.
    QObject guardia;
    if (compatta) {
        // Should the login appear all the same, the test must not hang on it.
        QTimer::singleShot(3000, &guardia, [&] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                loginMostrato = true;
                w->close();
            }
        });
    } else {
        // Without the switch the login is expected, and cancelling it ends the start.
        QuandoModale([&](QWidget *d) {
            auto *login = qobject_cast<TfrmLogin *>(d);
            loginMostrato = login != nullptr;
            if (login)
                login->btAnnulla->click();
        });
    }
    // The switch is dealt with before any login, and the program ends.
    QCOMPARE(finestra.FormShow(argomenti), int(cuNormale));
    // Both cases end with cuNormale, so the exit code alone cannot tell them apart; whether the
    // login appeared does.
    QCOMPARE(loginMostrato, !compatta);
    QCOMPARE(messaggi.testi(),
             compatta ? QStringList{"Compattazione effettuata con successo. Sarà necessario riavviare il programma."}
                      : QStringList{});
    // The message list is empty in the other case, where first() would have nothing to return.
    if (compatta)
        QCOMPARE(messaggi.mostrati().first().tipo, mtCustom);
    QVERIFY(!finestra.isVisible());
}

void TestPrimoAvvio::archivioIlleggibile_data()
{
    QTest::addColumn<int>("archivio");
    QTest::addColumn<QString>("guasto");
    // Below the known message: the file and the cause (%1: the file), then,
    // when there is one, the driver's text.
    QTest::addColumn<QString>("causa");
    QTest::addColumn<bool>("tecnico");
    // In these rows the path is left as "%1" and filled in by the test, because the temporary
    // folder is known only at run time.
    QTest::newRow("file estraneo") << int(TipoArchivio::CartellaClinica) << "estraneo"
                                   << "Il file \"%1\" non è un archivio del programma." << true;
    QTest::newRow("file troncato") << int(TipoArchivio::Standards) << "troncato"
                                   << "L'archivio \"%1\" è danneggiato: il file è troncato, più corto di quanto dichiara "
                                      "la sua intestazione."
                                   << true;
    QTest::newRow("file di sola lettura") << int(TipoArchivio::Lookups) << "solaLettura"
                                          << "L'archivio \"%1\" è di sola lettura: il file non ha il permesso di scrittura."
                                          << true;
    // A missing file is described by two lines, without a driver text; the other faults have
    // three.
    QTest::newRow("file mancante") << int(TipoArchivio::CartellaClinica) << "mancante" << "Il file \"%1\" non esiste."
                                   << false;
}

void TestPrimoAvvio::archivioIlleggibile()
{
    QFETCH(int, archivio);
    QFETCH(QString, guasto);
    QFETCH(QString, causa);
    QFETCH(bool, tecnico);
    AmbienteTest amb;
    QString errore;
    QVERIFY(AvviaUnita(&errore));
    QVERIFY(amb.preparaArchivio(&errore));
    const QString percorso = PercorsoArchivio(gConfig->Archivi, TipoArchivio(archivio));
    PermessiUtente permessi;
    // The damage is done after the archive has been prepared and before the start, so a single
    // fault separates this run from a good one.
    if (guasto == QLatin1String("estraneo")) {
        QVERIFY(ScriviFile(percorso, "non è un archivio"));
    } else if (guasto == QLatin1String("troncato")) {
        // Cutting the file to 1500 bytes keeps its beginning, where the header is, so the expected
        // message speaks of a truncated archive and not of a foreign file.
        QVERIFY(QFile::resize(percorso, 1500));
    } else if (guasto == QLatin1String("solaLettura")) {
        // File permissions do not restrain every process, an administrator's for instance. The row
        // is then skipped, because the fault could not be produced.
        if (!permessi.attivi())
            QSKIP(qPrintable(QStringLiteral("i permessi dei file non fermano questo processo: ") + permessi.motivo()));
        QVERIFY(ImpostaPermessi(percorso, 0444));
    } else {
        QVERIFY(QFile::remove(percorso));
    }
    CollegaFasiAvvio();
    MessaggiScriptati messaggi;
    TfrmPrincipale finestra;
    bool loginMostrato = false;
    QObject guardia;
    // No dialog is expected here, so this is a safeguard against hanging: a login that did appear
    // would be recorded and closed after three seconds.
    QTimer::singleShot(3000, &guardia, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            loginMostrato = true;
            w->close();
        }
    });
    // The result is kept and the permissions restored before the first check, because a failed
    // QCOMPARE returns at once and would leave the file read-only. In the row with the missing
    // file the restoring has nothing to act on, and its result is ignored.
    const int codice = finestra.FormShow({});
    ImpostaPermessi(percorso, 0644);
    QCOMPARE(codice, int(cuConnessioneFallita));
    QVERIFY(!loginMostrato);
    // Settles that exactly one message exists before first() is used on the list.
    QCOMPARE(messaggi.mostrati().size(), 1);
    QCOMPARE(messaggi.mostrati().first().tipo, mtError);
    const QStringList righe = messaggi.mostrati().first().testo.split(QLatin1Char('\n'));
    QCOMPARE(righe.first(), QStringLiteral("Impossibile stabilire la connessione !"));
    // value(1) gives an empty string when there is no second line, so a short message fails the
    // comparison instead of reading out of bounds. The path is expected with the platform's
    // separators.
    QCOMPARE(righe.value(1), causa.arg(QDir::toNativeSeparators(percorso)));
    QCOMPARE(righe.size(), tecnico ? 3 : 2);
    QVERIFY(!finestra.isVisible());
}

void TestPrimoAvvio::guidaDellEdizione_data()
{
    QTest::addColumn<bool>("occupazionale");
    QTest::addColumn<QString>("libro");      // the folder of its guide, in the program's
    QTest::addColumn<QString>("sommario");   // what its contents page says
    QTest::addColumn<int>("lavoratore");     // pages the guide's search finds for "lavoratore": >0 some, 0 none
    QTest::newRow("Ocupra") << true << "Aiuto" << "il programma per lo studio del medico competente" << 1;
    QTest::newRow("Clinora") << false << "Aiuto/Clinora" << "il programma per lo studio del medico di medicina generale"
                             << 0;
}

// Each edition, started by its executable's name, opens its own guide from
// every way in: F1 in the main window, in a list window and in a dialog,
// Help › "Sommario", a message box's help button, and inside the guide its
// contents button and its search.
void TestPrimoAvvio::guidaDellEdizione()
{
    QFETCH(bool, occupazionale);
    QFETCH(QString, libro);
    QFETCH(QString, sommario);
    QFETCH(int, lavoratore);
    AmbienteTest amb(occupazionale);
    // Both guides as the build lays them out beside the program.
    const QString installata = QStringLiteral(GUIDA_INSTALLATA);
    // Relative paths are kept, so the subfolder with the other edition's guide lands in the same
    // place under "Aiuto". The target folder is made first because QFile::copy does not create it.
    for (QDirIterator it(installata, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        const QString copia = amb.cartellaProgramma() + QStringLiteral("/Aiuto/") + QDir(installata).relativeFilePath(file);
        QVERIFY(QDir().mkpath(QFileInfo(copia).path()));
        QVERIFY(QFile::copy(file, copia));
    }
    QString errore;
    QVERIFY2(AvviaUnita(&errore), qPrintable(errore));
    // All three wirings are needed here, since the test also opens the patient list and the
    // settings dialog from the main window.
    CollegaFasiAvvio();
    CollegaCartellaClinica();
    CollegaStudio();
    Fasi().apriDatiMedico = {};
    TfrmPrincipale finestra;
    {
        // The scripted messages end with this block, so that MessaggioDlg further down opens a
        // real box with a help button to click.
        MessaggiScriptati messaggi;
        QuandoModale([](QWidget *d) { qobject_cast<TfrmLogin *>(d)->btAccedi->click(); });
        QCOMPARE(finestra.FormShow({}), -1);
        QVERIFY2(messaggi.mostrati().isEmpty(), qPrintable(messaggi.testi().join('\n')));
    }
    // The patient list and the reminders would open on their own later.
    finestra.TimerGestionePazienti->stop();
    finestra.TimerAppuntamenti->stop();
    const QDir cartella(amb.cartellaProgramma() + QLatin1Char('/') + libro);
    QCOMPARE(CartellaAiuto(), cartella.path());

    // A guide window that exists but is hidden counts as closed. mostrata then gives a null
    // string, so a comparison fails cleanly instead of going through a null pointer.
    const auto guida = [] { return FinestraGuida() && FinestraGuida()->isVisible() ? FinestraGuida() : nullptr; };
    const auto mostrata = [&] { return guida() ? guida()->paginaCorrente() : QString(); };
    const auto chiudiGuida = [&] {
        if (guida())
            guida()->close();
        // The main window must be active again before the next way in is tried, because keys and
        // focus depend on it; activation can take a while, hence the retrying check.
        finestra.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &finestra);
    };

    finestra.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&finestra));
    finestra.setFocus();
    QTest::keyClick(&finestra, Qt::Key_F1);
    QCOMPARE(mostrata(), cartella.filePath(QStringLiteral("26.html")));

    // In the guide: its contents button, and a search that reads this
    // edition's pages only.
    QTest::mouseClick(guida()->btSommario, Qt::LeftButton);
    QCOMPARE(mostrata(), cartella.filePath(QStringLiteral("index.html")));
    QVERIFY2(guida()->browser->toPlainText().contains(sommario), qPrintable(guida()->browser->toPlainText().left(400)));
    // Typed key by key and without Enter, so the results must appear as the text changes.
    QTest::keyClicks(guida()->txtCerca, QStringLiteral("lavoratore"));
    // Only presence is compared: the 1 in the table means "some pages", not exactly one.
    QCOMPARE(guida()->lstRisultati->count() > 0, lavoratore > 0);
    // Without this the second word would be appended to the first and the search would be for
    // "lavoratorepressione".
    guida()->txtCerca->clear();
    QTest::keyClicks(guida()->txtCerca, QStringLiteral("pressione"));
    QVERIFY(guida()->lstRisultati->count() > 0);
    // One guide's folder lies inside the other's, so a search that went down into subfolders would
    // mix the editions. Each result must sit directly in this edition's folder.
    for (int i = 0; i < guida()->lstRisultati->count(); ++i)
        QCOMPARE(QFileInfo(guida()->lstRisultati->item(i)->data(Qt::UserRole).toString()).absolutePath(), cartella.path());
    chiudiGuida();

    finestra.acIntroHelp->trigger();
    QCOMPARE(mostrata(), cartella.filePath(QStringLiteral("index.html")));
    chiudiGuida();

    finestra.acGestionePazienti->trigger();
    // F1 goes to the widget that holds the focus in the opened list. Were that still the main
    // window, the check would only repeat the first one.
    QWidget *fuoco = QApplication::focusWidget();
    QVERIFY(fuoco && fuoco != &finestra);
    QTest::keyClick(fuoco, Qt::Key_F1);
    QCOMPARE(mostrata(), cartella.filePath(QStringLiteral("28.html")));
    chiudiGuida();

    QString nelDialogo;
    QuandoModale([&](QWidget *dialogo) {
        QWidget *f = QApplication::focusWidget();
        // The key goes to the focused widget if it belongs to the dialog, otherwise to the dialog
        // itself, so the test works even when nothing inside has the focus.
        QTest::keyClick(f && dialogo->isAncestorOf(f) ? f : dialogo, Qt::Key_F1);
        // The page is copied out before the guide is closed; reject then ends the dialog, trigger
        // returns, and the comparison takes place outside the handler.
        nelDialogo = mostrata();
        if (guida())
            guida()->close();
        qobject_cast<QDialog *>(dialogo)->reject();
    });
    finestra.actPreferenze->trigger();
    QCOMPARE(nelDialogo, cartella.filePath(QStringLiteral("45.html")));

    QString dalMessaggio;
    QuandoModale([&](QWidget *box) {
        // The button is found by its Italian label with the shortcut mark. If none matches,
        // nothing is clicked, mostrata stays empty and the final comparison fails.
        for (QPushButton *b : box->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("&Aiuto"))
                QTest::mouseClick(b, Qt::LeftButton);
        dalMessaggio = mostrata();
        if (guida())
            guida()->close();
        // Closing the box lets the blocked MessaggioDlg call return.
        box->close();
    });
    MessaggioDlg(QStringLiteral("Prova"), mtInformation, mbOK | mbHelp, 0);
    QCOMPARE(dalMessaggio, cartella.filePath(QStringLiteral("index.html")));
}

QTEST_MAIN(TestPrimoAvvio)
#include "tst_primoavvio.moc"
