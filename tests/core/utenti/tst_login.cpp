/*
 * Runs the login window against an archive that is prepared anew for each test. init opens the
 * archive through m_dati, installs m_msg to record the messages shown, and sets IDMedicoCorrente
 * and TipoUtenteCorrente to -1, so a value still at -1 after a test's action means nobody was
 * logged in. Tests that need particular users or a remembered user set them up before the window
 * is built, then drive it with keys and clicks, either directly or through the modal EseguiLogin.
 * The outcome is read back from the two globals, gConfig, the ini file and the Medici table.
 */
#include "core/configurazione/Config.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/utenti/FrmLogin.h"
#include "core/utenti/Password.h"
#include "platform/IniFile.h"
#include "platform/Messaggi.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {
const QString kNonValidi = QStringLiteral("Impossibile accedere, Nome Utente o Password non validi !");
}

// The login window over a real archive: the first start, the checks of user
// and password, what a successful login leaves behind.
class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void primoAccessoSuArchivioVuoto();
    void passwordErrata_data();
    void passwordErrata();
    void passwordProposta_data();
    void passwordProposta();
    void ultimoUtenteOffertoPerPrimo_data();
    void ultimoUtenteOffertoPerPrimo();
    void accessoConRuoloDelloUtente();
    void passwordInChiaroAccettataERicifrata();
    void annullaNonAccede();
    void impostazioniNonSalvateNonImpedisconoLAccesso();

private:
    int aggiungiUtente(const QString &nome, const QString &passwordMemorizzata, int tipo);
    QString passwordMemorizzata(int id);
    int righeMedici();
    int ultimoUtenteNelFileIni();
    void mostra(QWidget &finestra);

    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
    TfrmDatiStile *m_dati = nullptr;
};

void TestLogin::init()
{
    // The steps depend on each other: the archive is prepared inside the started environment, and
    // ApriConnessioni needs that archive to be there.
    m_amb = std::make_unique<AmbienteTest>();
    QVERIFY(m_amb->avvia());
    QString errore;
    QVERIFY2(m_amb->preparaArchivio(&errore), qPrintable(errore));
    m_dati = new TfrmDatiStile;
    QVERIFY(m_dati->ApriConnessioni());
    m_msg = std::make_unique<MessaggiScriptati>();
    // These globals outlive a single test in this process, so a login made by an earlier test
    // would otherwise still show here.
    IDMedicoCorrente = -1;
    TipoUtenteCorrente = -1;
}

void TestLogin::cleanup()
{
    // Teardown runs opposite to init: m_dati, which holds connections to the archive, goes before
    // the environment the archive was prepared in. m_dati is a plain pointer owned by this class,
    // so it is deleted by hand and set to null.
    m_msg.reset();
    delete m_dati;
    m_dati = nullptr;
    m_amb.reset();
}

// Stores the password text exactly as given, so the caller chooses between a hash and the clear
// text of an old archive. Returns the id the database gave the new row. A failed insert ends the
// whole run with qFatal, because QVERIFY contains a bare return and can't be used in a function
// that returns a value.
int TestLogin::aggiungiUtente(const QString &nome, const QString &passwordMemorizzata, int tipo)
{
    QSqlQuery q(m_dati->cnCartellaClinica());
    q.prepare("INSERT INTO Medici (UserName, Password, TipoUtente, Cognome) VALUES (?, ?, ?, ?)");
    q.addBindValue(nome);
    q.addBindValue(passwordMemorizzata);
    q.addBindValue(tipo);
    q.addBindValue(QStringLiteral("Cognome di ") + nome);
    if (!q.exec())
        qFatal("%s", qPrintable(q.lastError().text()));
    return q.lastInsertId().toInt();
}

QString TestLogin::passwordMemorizzata(int id)
{
    QSqlQuery q(m_dati->cnCartellaClinica());
    q.prepare("SELECT Password FROM Medici WHERE IDMedico = ?");
    q.addBindValue(id);
    // A failed query and an id with no row both give a null string.
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

int TestLogin::righeMedici()
{
    QSqlQuery q(m_dati->cnCartellaClinica());
    // The fallback of -1 keeps a failed query apart from a table that is really empty, which gives
    // 0.
    return q.exec("SELECT COUNT(*) FROM Medici") && q.next() ? q.value(0).toInt() : -1;
}

int TestLogin::ultimoUtenteNelFileIni()
{
    // Opens the ini file anew instead of asking gConfig, so the tests see what was saved and not
    // just what is in memory. The -1 passed last differs from the 0 that tests expect when nobody
    // has logged in.
    return IniFile(TConfig::NomeFileIni()).leggiIntero(QStringLiteral("Impostazioni"), QStringLiteral("IDUltimoUtente"), -1);
}

void TestLogin::mostra(QWidget &finestra)
{
    finestra.show();
    // hasFocus is true only in the active window, so the focus checks need the window to be
    // active, not just visible. When the wait fails, QVERIFY returns from this helper alone and
    // the calling test carries on, already marked as failed.
    QApplication::setActiveWindow(&finestra);
    QVERIFY(QTest::qWaitForWindowActive(&finestra));
}

void TestLogin::primoAccessoSuArchivioVuoto()
{
    QCOMPARE(righeMedici(), 0);
    // What the window shows is copied out here and compared after EseguiLogin has returned. A
    // check that failed inside the lambda would leave it before the Return key is sent, with the
    // modal window still open.
    bool proposta = false, nascosta = false, focalizzata = false;
    QString utente;
    // Has to be registered before EseguiLogin, which doesn't return until the window is closed.
    QuandoModale([&](QWidget *w) {
        auto *login = qobject_cast<TfrmLogin *>(w);
        QVERIFY(login);
        QCOMPARE(login->windowTitle(), QStringLiteral("Login"));
        utente = login->cbUtenti->currentText();
        proposta = login->edPassword->text() == kPasswordAmministratorePredefinita;
        nascosta = login->edPassword->echoMode() == QLineEdit::Password;
        focalizzata = login->edPassword->hasFocus();
        QTest::keyClick(login->edPassword, Qt::Key_Return);
    });
    QVERIFY(EseguiLogin(*m_dati));
    QCOMPARE(utente, kUtenteAmministratorePredefinito);
    QVERIFY(proposta);
    QVERIFY(nascosta);
    QVERIFY(focalizzata);
    QVERIFY2(m_msg->testi().isEmpty(), qPrintable(m_msg->testi().join('|')));

    QSqlQuery q(m_dati->cnCartellaClinica());
    QVERIFY(q.exec("SELECT IDMedico, UserName, Password, TipoUtente FROM Medici") && q.next());
    const int id = q.value(0).toInt();
    QCOMPARE(q.value(1).toString(), kUtenteAmministratorePredefinito);
    // The account created at first start must hold a hash: the stored text differs from the
    // default password and yet verifies against it.
    QVERIFY(q.value(2).toString() != kPasswordAmministratorePredefinita);
    QVERIFY(VerificaPassword(kPasswordAmministratorePredefinita, q.value(2).toString()));
    QCOMPARE(q.value(3).toInt(), int(tuAmministratore));
    // No second row: the first start adds exactly one account.
    QVERIFY(!q.next());

    // The same id must reach every place that remembers the user: the global, the current Medico
    // record, the configuration in memory and the ini file.
    QCOMPARE(IDMedicoCorrente, id);
    QCOMPARE(TipoUtenteCorrente, int(tuAmministratore));
    QCOMPARE(m_dati->Medico().value("IDMedico").toInt(), id);
    QCOMPARE(gConfig->IDUltimoUtente, id);
    QCOMPARE(ultimoUtenteNelFileIni(), id);

    // The next start finds the account and does not add another.
    TfrmLogin ancora(*m_dati);
    mostra(ancora);
    QCOMPARE(righeMedici(), 1);
}

// Near misses of the right password: cut short, one space too long, in other case, empty. A
// comparison that trimmed its input or ignored case would let some of them in.
void TestLogin::passwordErrata_data()
{
    QTest::addColumn<QString>("digitata");
    QTest::newRow("diversa") << "segreta";
    QTest::newRow("solo l'inizio") << "tulim";
    QTest::newRow("con uno spazio in più") << "tulimbek ";
    QTest::newRow("in maiuscolo") << "TULIMBEK";
    QTest::newRow("vuota") << "";
    // The stored text itself is no password.
    QTest::newRow("il testo memorizzato") << "*memorizzata*";
}

void TestLogin::passwordErrata()
{
    QFETCH(QString, digitata);
    const int id = aggiungiUtente(kUtenteAmministratorePredefinito, HashPassword(kPasswordAmministratorePredefinita), 0);
    // The data row can only carry a marker, since the hash is salted and its text isn't known
    // until the user has been stored.
    if (digitata == QLatin1String("*memorizzata*"))
        digitata = passwordMemorizzata(id);
    TfrmLogin login(*m_dati);
    mostra(login);
    login.edPassword->setText(digitata);
    // Focus is moved away from the password on purpose, so that finding it there after the refusal
    // shows that the window put it back.
    login.cbUtenti->setFocus();
    QTest::mouseClick(login.btAccedi, Qt::LeftButton);

    QCOMPARE(m_msg->testi(), QStringList{kNonValidi});
    QCOMPARE(m_msg->mostrati().first().tipo, mtWarning);
    QCOMPARE(m_msg->mostrati().first().pulsanti, Pulsanti(mbOK));
    QVERIFY(login.isVisible());
    QVERIFY(login.edPassword->hasFocus());
    // A refused login must leave no trace, neither in the globals nor in the ini file.
    QCOMPARE(IDMedicoCorrente, -1);
    QCOMPARE(TipoUtenteCorrente, -1);
    QCOMPARE(ultimoUtenteNelFileIni(), 0);

    // No limit on attempts: the right password still gets in.
    login.edPassword->setText(kPasswordAmministratorePredefinita);
    QTest::mouseClick(login.btAccedi, Qt::LeftButton);
    QCOMPARE(login.result(), int(QDialog::Accepted));
    QCOMPARE(IDMedicoCorrente, id);
}

// The default password is filled in only while the administrator is the sole user and still has
// it, whether stored as a hash or in clear. A changed password or a second user leaves the field
// empty.
void TestLogin::passwordProposta_data()
{
    QTest::addColumn<QStringList>("passwordUtenti");  // one user each, the first the administrator
    QTest::addColumn<QString>("proposta");
    const QString predefinita = kPasswordAmministratorePredefinita;
    QTest::newRow("amministratore con la password predefinita") << QStringList{HashPassword(predefinita)} << predefinita;
    QTest::newRow("password predefinita cambiata") << QStringList{HashPassword("nuovapass")} << "";
    QTest::newRow("un secondo utente") << QStringList{HashPassword(predefinita), HashPassword("altrapass")} << "";
    QTest::newRow("archivio vecchio, predefinita in chiaro") << QStringList{predefinita} << predefinita;
    QTest::newRow("archivio vecchio, cambiata in chiaro") << QStringList{"tulimbek2"} << "";
}

void TestLogin::passwordProposta()
{
    QFETCH(QStringList, passwordUtenti);
    QFETCH(QString, proposta);
    // User 0 gets the administrator's name and type 0; the others become Utente1, Utente2 and so
    // on with type 1.
    for (int i = 0; i < passwordUtenti.size(); ++i)
        aggiungiUtente(i == 0 ? kUtenteAmministratorePredefinito : QStringLiteral("Utente%1").arg(i), passwordUtenti[i],
                       i == 0 ? 0 : 1);
    TfrmLogin login(*m_dati);
    mostra(login);
    QCOMPARE(login.edPassword->text(), proposta);
    QVERIFY(login.edPassword->hasFocus());
}

// The three users go into an empty table, so their ids are 1, 2 and 3 and the value 3 means
// Bianchi. Neither 0 nor 99 matches a row, and the choice falls back to Amministratore.
void TestLogin::ultimoUtenteOffertoPerPrimo_data()
{
    QTest::addColumn<int>("ultimo");
    QTest::addColumn<QString>("offerto");
    QTest::newRow("ultimo utente registrato") << 3 << "Bianchi";
    QTest::newRow("nessuno registrato") << 0 << "Amministratore";
    QTest::newRow("utente non più presente") << 99 << "Amministratore";
}

void TestLogin::ultimoUtenteOffertoPerPrimo()
{
    QFETCH(int, ultimo);
    QFETCH(QString, offerto);
    aggiungiUtente("Amministratore", HashPassword("amministra"), 0);
    aggiungiUtente("Rossi", HashPassword("rossi123"), 1);
    aggiungiUtente("Bianchi", HashPassword("bianchi123"), 2);
    // Set before the window is built, because the test makes no later call that could change the
    // user on offer.
    gConfig->IDUltimoUtente = ultimo;
    TfrmLogin login(*m_dati);
    mostra(login);
    QCOMPARE(login.cbUtenti->count(), 3);
    QCOMPARE(login.cbUtenti->currentText(), offerto);
}

void TestLogin::accessoConRuoloDelloUtente()
{
    aggiungiUtente("Amministratore", HashPassword("amministra"), 0);
    const int rossi = aggiungiUtente("Rossi", HashPassword("rossi123"), 1);
    const int bianchi = aggiungiUtente("Bianchi", HashPassword("bianchi123"), 2);
    gConfig->IDUltimoUtente = rossi;
    TfrmLogin login(*m_dati);
    mostra(login);
    // Another user's password does not open this one.
    QTest::keyClicks(login.edPassword, "bianchi123");
    QTest::keyClick(login.edPassword, Qt::Key_Return);
    QCOMPARE(m_msg->testi(), QStringList{kNonValidi});
    QVERIFY(login.isVisible());

    login.cbUtenti->setCurrentIndex(login.cbUtenti->findText("Bianchi"));
    // Nothing is typed again: the text refused for Rossi is still in the field and is the right
    // one for Bianchi, so changing the user is enough.
    QTest::mouseClick(login.btAccedi, Qt::LeftButton);
    QCOMPARE(login.result(), int(QDialog::Accepted));
    QCOMPARE(IDMedicoCorrente, bianchi);
    // Bianchi was stored with type 2, which must come out as tuSegretaria.
    QCOMPARE(TipoUtenteCorrente, int(tuSegretaria));
    QCOMPARE(m_dati->Medico().value("Cognome").toString(), QStringLiteral("Cognome di Bianchi"));
    QCOMPARE(ultimoUtenteNelFileIni(), bianchi);
}

void TestLogin::passwordInChiaroAccettataERicifrata()
{
    aggiungiUtente("Amministratore", HashPassword("amministra"), 0);
    const int verdi = aggiungiUtente("Verdi", "segreta1", 1);
    gConfig->IDUltimoUtente = verdi;
    {
        TfrmLogin login(*m_dati);
        mostra(login);
        // First all but the last character, to show that clear text is compared whole. The refusal
        // must also leave the stored value as it was, without hashing it.
        QTest::keyClicks(login.edPassword, "segreta");
        QTest::keyClick(login.edPassword, Qt::Key_Return);
        QCOMPARE(m_msg->testi(), QStringList{kNonValidi});
        QCOMPARE(passwordMemorizzata(verdi), QStringLiteral("segreta1"));

        // One more character completes the password. This works only if the refusal kept the typed
        // text and left it unselected, since typing over a selection would replace it.
        QTest::keyClicks(login.edPassword, "1");
        QTest::keyClick(login.edPassword, Qt::Key_Return);
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(IDMedicoCorrente, verdi);
    }
    const QString ora = passwordMemorizzata(verdi);
    QVERIFY(ora.startsWith("pbkdf2-sha256$"));
    QVERIFY(VerificaPassword("segreta1", ora));
    // Still just the message from the first attempt: the conversion to a hash happens without
    // telling the user.
    QCOMPARE(m_msg->testi(), QStringList{kNonValidi});

    // The next login goes through the hash.
    IDMedicoCorrente = -1;
    TfrmLogin ancora(*m_dati);
    mostra(ancora);
    QTest::keyClicks(ancora.edPassword, "segreta1");
    QTest::mouseClick(ancora.btAccedi, Qt::LeftButton);
    QCOMPARE(ancora.result(), int(QDialog::Accepted));
    QCOMPARE(IDMedicoCorrente, verdi);
    // A new hash would have a new salt and so a different text; equality shows that a value
    // already hashed isn't written again.
    QCOMPARE(passwordMemorizzata(verdi), ora);
}

void TestLogin::annullaNonAccede()
{
    QuandoModale([](QWidget *w) {
        // The lambda receives a plain QWidget, so the button is looked up by its object name.
        QTest::mouseClick(w->findChild<QPushButton *>("btAnnulla"), Qt::LeftButton);
    });
    QVERIFY(!EseguiLogin(*m_dati));
    QCOMPARE(IDMedicoCorrente, -1);
    QCOMPARE(TipoUtenteCorrente, -1);
    QCOMPARE(ultimoUtenteNelFileIni(), 0);
    QVERIFY(m_msg->testi().isEmpty());
}

void TestLogin::impostazioniNonSalvateNonImpedisconoLAccesso()
{
    // The folder of the ini file is gone (a home on a share that dropped).
    const QString cartella = QFileInfo(TConfig::NomeFileIni()).absolutePath();
    // Done after init has read the configuration, so only the saving at login meets the missing
    // folder.
    QVERIFY(QDir(cartella).removeRecursively());
    TfrmLogin login(*m_dati);
    mostra(login);
    // The archive has no users, so the window itself supplies the administrator and the default
    // password, and one click is enough.
    QTest::mouseClick(login.btAccedi, Qt::LeftButton);
    QCOMPARE(login.result(), int(QDialog::Accepted));
    QCOMPARE(IDMedicoCorrente, login.cbUtenti->currentData().toInt());
    // The failed save is reported once as an error, but the login has already been accepted.
    QCOMPARE(m_msg->mostrati().size(), 1);
    QCOMPARE(m_msg->mostrati().first().tipo, mtError);
    QVERIFY2(m_msg->testi().first().contains("non esiste"), qPrintable(m_msg->testi().first()));
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
