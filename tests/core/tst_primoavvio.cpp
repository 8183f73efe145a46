/*
 * Runs the program's start-up in a test environment and checks how each start ends. A test builds
 * an AmbienteTest, calls AvviaUnita, then CollegaFasiAvvio, and finally FormShow on a main window,
 * while QuandoModale supplies the action for the dialog expected on the way and MessaggiScriptati
 * records the messages. Here a result of -1 goes with a visible window and a close code with a
 * hidden one. The start-up steps and the archive module are globals, so cleanup puts both back
 * after each test.
 */
#include "core/Archivio.h"
#include "core/Avvio.h"
#include "core/CollegamentiAvvio.h"
#include "core/Config.h"
#include "core/DatiStile.h"
#include "core/FrmPrincipale.h"
#include "core/Globali.h"
#include "platform/Messaggi.h"
#include "core/Impostazioni.h"
#include "core/Login.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QLineEdit>
#include <QPushButton>

#include <QSqlQuery>
#include <QtTest>

// Start-up from a fresh home folder, with the real steps wired.
class TestPrimoAvvio : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void nuovaInstallazioneCreaLArchivio();
    void loginAnnullato();
    void cartellaScelta();
};

void TestPrimoAvvio::cleanup()
{
    // Start-up leaves the archive module in a global pointer. Clearing it after the delete keeps
    // the next test from reading a dangling address; deleting null does nothing, which covers a
    // start that ended before creating it.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    // Drops the wired steps too, including the one the first test blanks out.
    Fasi() = FasiAvvio();
}

void TestPrimoAvvio::nuovaInstallazioneCreaLArchivio()
{
    AmbienteTest amb;
    MessaggiScriptati messaggi;
    QString errore;
    QVERIFY2(AvviaUnita(&errore), qPrintable(errore));
    CollegaFasiAvvio();
    // No physician data yet: the first start would ask for them.
    Fasi().apriDatiMedico = {};
    TfrmPrincipale finestra;
    // The first login on a new archive offers the administrator with its
    // password already typed.
    QuandoModale([](QWidget *d) {
        auto *login = qobject_cast<TfrmLogin *>(d);
        QVERIFY(login);
        QCOMPARE(login->edPassword->text(), QStringLiteral("tulimbek"));
        login->btAccedi->click();
    });
    // The dialog action has to be registered before this call, because the login opens inside
    // FormShow.
    QCOMPARE(finestra.FormShow({}), -1);
    QVERIFY2(messaggi.mostrati().isEmpty(), qPrintable(messaggi.testi().join('\n')));
    QCOMPARE(IDMedicoCorrente, 1);
    QCOMPARE(TipoUtenteCorrente, int(tuAmministratore));
    const QString archivi = TConfig::CartellaArchiviPredefinita();
    for (TipoArchivio t : TipiArchivio())
        QVERIFY(QFileInfo::exists(PercorsoArchivio(archivi, t)));
    QVERIFY(frmDatiStile && frmDatiStile->Connesso());
    QVERIFY(QFileInfo(archivi + QStringLiteral("/Esiti/Referti Testuali")).isDir());
    QCOMPARE(finestra.windowTitle(), QStringLiteral("Ocupra 1.09"));
    QVERIFY(finestra.isVisible());
    QVERIFY(finestra.acGestioneUtenti->isEnabled());
    QVERIFY(ElencoComuniCaricato);
    QVERIFY(ElencoComuni.contains(QStringLiteral("Forlì")));

    // A second start opens the same archive: nothing is recreated.
    QSqlQuery(frmDatiStile->cnStandards()).exec(QStringLiteral("INSERT INTO Stati (Descrizione) VALUES ('Prova')"));
    // The row written above is a marker: if the second start built the archive again, the count
    // below would be 0 instead of 1.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    TfrmPrincipale seconda;
    QuandoModale([](QWidget *d) { qobject_cast<TfrmLogin *>(d)->btAccedi->click(); });
    QCOMPARE(seconda.FormShow({}), -1);
    QSqlQuery q(frmDatiStile->cnStandards());
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Stati WHERE Descrizione = 'Prova'")) && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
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
    // Cancelling the login is an ordinary end, so the code is the normal one and no message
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
    // The folder exists but is empty, so the start cannot fail merely because the path is missing.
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
    // Proves that the refused start left the folder without an archive.
    QVERIFY(CartellaSenzaArchivio(scelta));
    QVERIFY(!finestra.isVisible());
}

QTEST_MAIN(TestPrimoAvvio)
#include "tst_primoavvio.moc"
