/*
 * Runs the program's start-up inside the test process and checks the order of its steps, the code
 * it returns and the messages it shows. The phases are functions held in the global Fasi():
 * collegaTutto replaces them with ones that write their name into a Registro, and FinestraFinta
 * writes into the same list, so phases and window calls form one sequence. Each test prepares its
 * environment first, then the phases, then calls EseguiAvvio; cleanup drops the phases afterwards.
 * The crash report test works differently: it starts a helper process and reads the files it
 * leaves.
 */
#include "core/avvio/Avvio.h"
#include "core/configurazione/Cartelle.h"
#include "core/configurazione/Config.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/avvio/Globali.h"
#include "platform/IniFile.h"
#include "platform/Messaggi.h"
#include "platform/Stampanti.h"
#include "AmbienteTest.h"

#include <QAction>
#include <QLabel>
#include <QProcess>
#include <QtTest>

namespace {
// Records which start-up steps ran, in order.
struct Registro {
    QStringList passi;
    // The answer of the fake compaction, read when the phase runs, so a test may change it at any
    // moment before the start-up.
    bool compattazioneRiuscita = true;
    // Makes a phase out of a name: passo("splash") gives a function that appends "splash" whenever
    // it is called. The function keeps the address of this object, so a Registro must not be
    // copied or go away while its phases can still be called.
    std::function<std::function<void()>(const QString &)> passo = [this](const QString &nome) {
        return [this, nome] { passi << nome; };
    };
};
}

// A slot ending in _data fills the table for the test of the same name, which then runs once for
// each row.
class TestAvvio : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void avvioUnitaDaUnaHomeNuova();
    void macchinaSenzaStampanti();
    void cartellaNonCreabile();
    void sequenzaCompleta_data();
    void sequenzaCompleta();
    void archiviMancantiEPreferenzeAnnullate();
    void compattazioneDaRigaDiComando_data();
    void compattazioneDaRigaDiComando();
    void connessioneFallita_data();
    void connessioneFallita();
    void loginAnnullato();
    void cartellaArchiviNonRaggiungibile_data();
    void cartellaArchiviNonRaggiungibile();
    void rapportoDiErrore_data();
    void rapportoDiErrore();
};

// Qt Test calls this after every test and every data row. By then the phases point to a Registro
// that has gone out of scope, so they must be dropped before another start-up can call them. The
// role is global too, and the fake login of one test changes it.
void TestAvvio::cleanup()
{
    Fasi() = FasiAvvio();
    TipoUtenteCorrente = tuAmministratore;
}

// The lower part of the start-up, without phases or window, must work in an empty home: it creates
// the settings file and the modules folder and leaves known values in the globals.
void TestAvvio::avvioUnitaDaUnaHomeNuova()
{
    AmbienteTest amb;
    QString errore;
    MessaggiScriptati messaggi;
    QVERIFY2(AvviaUnita(&errore), qPrintable(errore));
    QVERIFY(messaggi.mostrati().isEmpty());
    QCOMPARE(IDMedicoCorrente, 1);
    QCOMPARE(TipoUtenteCorrente, int(tuAmministratore));
    QVERIFY(!ChiusuraFinestreInCorso);
    QCOMPARE(VersioneProgramma, 109);
    QVERIFY(QFileInfo::exists(amb.home() + QStringLiteral("/.config/Velmora/Ocupra/Ocupra.ini")));
    QVERIFY(QFileInfo(CartellaModuli).isDir());
    // The list of municipalities is still empty at this level.
    QVERIFY(ElencoComuni.isEmpty());
    // Dates and numbers are Italian whatever the machine's locale.
    QCOMPARE(QLocale().toString(1234.5, 'f', 2), QStringLiteral("1.234,50"));
    QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
}

// A missing printer is only reported: the start-up still succeeds. The empty printer list has to
// be in place before AvviaUnita looks at it, and comparing the whole list of texts proves that
// nothing else was shown.
void TestAvvio::macchinaSenzaStampanti()
{
    AmbienteTest amb;
    SimulaStampanti({});
    MessaggiScriptati messaggi;
    QString errore;
    QVERIFY(AvviaUnita(&errore));
    QCOMPARE(messaggi.testi(), QStringList{"Attenzione ! Nessuna stampante installata"});
    QCOMPARE(messaggi.mostrati().first().tipo, mtCustom);
}

void TestAvvio::cartellaNonCreabile()
{
    // A plain file in the way stops the creation of the folder even when the tests run as root,
    // which removing write permissions would not.
    AmbienteTest amb;
    // A file where the settings folder should be.
    QVERIFY(ScriviFile(amb.home() + QStringLiteral("/.config/Velmora"), "non una cartella"));
    QString errore;
    QVERIFY(!AvviaUnita(&errore));
    // The message must carry both the reason and the path that could not be created.
    QVERIFY(errore.startsWith(QStringLiteral("Impossibile creare la cartella")));
    QVERIFY(errore.contains(QStringLiteral(".config/Velmora")));
}

namespace {
// Stands in for the main window and records the calls made to it. The pointer to the list must be
// set before EseguiAvvio, because each method writes through it without a check.
class FinestraFinta : public FinestraAvvio
{
public:
    QStringList *passi = nullptr;
    // These keep the arguments of the last abilitaComandi call, so a test can compare what the
    // role was allowed.
    bool datiMedico = false, gestioneUtenti = false;
    void mostraFinestra() override { *passi << QStringLiteral("mostra"); }
    void abilitaComandi(bool d, bool g) override { datiMedico = d; gestioneUtenti = g; *passi << QStringLiteral("comandi"); }
    void impostaDimensioniBarraLaterale() override { *passi << QStringLiteral("barra"); }
    void AggiornaTitolo() override { *passi << QStringLiteral("titolo"); }
};

// Gives every phase a version that succeeds, so a test replaces just the one it is about, and must
// do so after this call. The Registro is held by reference and must outlive the start-up;
// archiviConfermati is copied, being a parameter that ends with this function.
void collegaTutto(Registro &r, bool archiviConfermati = true)
{
    FasiAvvio &f = Fasi();
    f.mostraSplash = r.passo(QStringLiteral("splash"));
    f.chiudiSplash = r.passo(QStringLiteral("chiudiSplash"));
    f.creaModuloDati = r.passo(QStringLiteral("moduloDati"));
    f.preparaArchivioPredefinito = [&r](QString *) { r.passi << QStringLiteral("archivioPredefinito"); return true; };
    f.apriPreferenze = [&r, archiviConfermati] { r.passi << QStringLiteral("preferenze"); return archiviConfermati; };
    f.compattaArchivi = [&r] {
        r.passi << QStringLiteral("compatta");
        return r.compattazioneRiuscita;
    };
    f.apriConnessioni = [&r](QString *) { r.passi << QStringLiteral("connessioni"); return true; };
    f.archiviAperti = r.passo(QStringLiteral("archiviAperti"));
    f.login = [&r] { r.passi << QStringLiteral("login"); return true; };
    f.caricaElencoComuni = r.passo(QStringLiteral("comuni"));
    // Answers that the doctor has no name yet, which is what leads to the doctor's data being
    // asked. It records nothing, so it does not appear in the expected sequences.
    f.medicoSenzaNome = [] { return true; };
    f.apriDatiMedico = r.passo(QStringLiteral("datiMedico"));
    f.nessunPazienteCorrente = r.passo(QStringLiteral("nessunPaziente"));
    f.avviaTimer = r.passo(QStringLiteral("timer"));
}
}

// The secretary is not asked for the doctor's data although the phase says the name is missing,
// and only the administrator gets user management.
void TestAvvio::sequenzaCompleta_data()
{
    QTest::addColumn<int>("ruolo");
    QTest::addColumn<bool>("chiedeDatiMedico");
    QTest::addColumn<bool>("datiMedico");
    QTest::addColumn<bool>("gestioneUtenti");
    QTest::newRow("amministratore") << int(tuAmministratore) << true << true << true;
    QTest::newRow("medico") << int(tuMedico) << true << true << false;
    QTest::newRow("segretaria") << int(tuSegretaria) << false << false << false;
}

void TestAvvio::sequenzaCompleta()
{
    QFETCH(int, ruolo);
    QFETCH(bool, chiedeDatiMedico);
    QFETCH(bool, datiMedico);
    QFETCH(bool, gestioneUtenti);
    AmbienteTest amb;
    QVERIFY(amb.avvia());
    Registro r;
    collegaTutto(r);
    // Replaces the login set by collegaTutto with one that also sets the role, as the steps after
    // it depend on who has logged in.
    Fasi().login = [&r, ruolo] { r.passi << QStringLiteral("login"); TipoUtenteCorrente = ruolo; return true; };
    FinestraFinta finestra;
    finestra.passi = &r.passi;
    MessaggiScriptati messaggi;
    // Here -1 stands for a start-up that went through to the end, while the other tests expect a
    // cu code when the program has to stop.
    QCOMPARE(EseguiAvvio(finestra, {}), -1);
    // The preferences appear because the fake archivioPredefinito creates no file, so the standard
    // tables are still missing after it.
    QStringList attesi{"splash", "moduloDati", "archivioPredefinito", "preferenze", "connessioni", "archiviAperti", "login", "comuni"};
    if (chiedeDatiMedico)
        attesi << "datiMedico";
    attesi << "nessunPaziente" << "mostra" << "timer" << "comandi" << "barra" << "titolo" << "chiudiSplash";
    // Comparing the whole list catches a step that is missing, repeated or out of place. The
    // splash goes last, after the window has been shown and set up.
    QCOMPARE(r.passi, attesi);
    QCOMPARE(finestra.datiMedico, datiMedico);
    QCOMPARE(finestra.gestioneUtenti, gestioneUtenti);
    QVERIFY(messaggi.mostrati().isEmpty());
    // A new installation gets its default archive folder and the tree under it.
    QVERIFY(QFileInfo(gConfig->Archivi + QStringLiteral("/Esiti/Elementi Multimediali/Video")).isDir());
    QVERIFY(QFileInfo(gConfig->Archivi + QStringLiteral("/Immagini/Foto Anagrafe")).isDir());
}

void TestAvvio::archiviMancantiEPreferenzeAnnullate()
{
    AmbienteTest amb;
    QVERIFY(amb.avvia());
    Registro r;
    // The false makes the preferences dialog answer as if it had been cancelled.
    collegaTutto(r, false);
    FinestraFinta finestra;
    finestra.passi = &r.passi;
    MessaggiScriptati messaggi;
    // Without archives and without a confirmed folder the start-up stops before connections and
    // window, with an error message.
    QCOMPARE(EseguiAvvio(finestra, {}), int(cuArchiviMancanti));
    QCOMPARE(messaggi.testi(), QStringList{"Impossibile trovare gli archivi, l'applicazione non può continuare!"});
    QCOMPARE(messaggi.mostrati().first().tipo, mtError);
    QVERIFY(!r.passi.contains(QStringLiteral("connessioni")));
    QVERIFY(!r.passi.contains(QStringLiteral("mostra")));

    // With the standard tables in place the dialog is not opened.
    ScriviFile(gConfig->Archivi + QStringLiteral("/Standards.mdb"), "x");
    // Both records are emptied so that the second run is judged alone. The dialog would still
    // answer false, so reaching -1 also shows that it was not needed. The file's content does not
    // matter here, as opening the connections is faked.
    r.passi.clear();
    messaggi.svuota();
    QCOMPARE(EseguiAvvio(finestra, {}), -1);
    QVERIFY(!r.passi.contains(QStringLiteral("preferenze")));
}

// The switch counts in either case but only as the first argument: {"x", "/R"} starts the program
// normally. In the rows without compaction the riuscita column has no effect.
void TestAvvio::compattazioneDaRigaDiComando_data()
{
    QTest::addColumn<QStringList>("argomenti");
    QTest::addColumn<bool>("compatta");
    QTest::addColumn<bool>("riuscita");
    QTest::addColumn<int>("codice");
    QTest::newRow("/R") << QStringList{"/R"} << true << true << int(cuNormale);
    QTest::newRow("/r") << QStringList{"/r"} << true << true << int(cuNormale);
    QTest::newRow("/R fallita") << QStringList{"/R"} << true << false << int(cuCompattazioneFallita);
    QTest::newRow("secondo argomento") << QStringList{"x", "/R"} << false << true << -1;
    QTest::newRow("altro") << QStringList{"/X"} << false << true << -1;
}

void TestAvvio::compattazioneDaRigaDiComando()
{
    QFETCH(QStringList, argomenti);
    QFETCH(bool, compatta);
    QFETCH(bool, riuscita);
    QFETCH(int, codice);
    AmbienteTest amb;
    QVERIFY(amb.avvia());
    Registro r;
    // The fake compaction reads this through its reference to the Registro, so a failure reaches
    // EseguiAvvio as cuCompattazioneFallita.
    r.compattazioneRiuscita = riuscita;
    collegaTutto(r);
    FinestraFinta finestra;
    finestra.passi = &r.passi;
    QCOMPARE(EseguiAvvio(finestra, argomenti), codice);
    QCOMPARE(r.passi.contains(QStringLiteral("compatta")), compatta);
    // Compaction comes before any login.
    QCOMPARE(r.passi.contains(QStringLiteral("login")), !compatta);
}

// A reason goes on a new line under the fixed sentence, and an empty one adds nothing, not even
// the line break.
void TestAvvio::connessioneFallita_data()
{
    QTest::addColumn<QString>("motivo");
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("senza motivo") << "" << "Impossibile stabilire la connessione !";
    QTest::newRow("con motivo") << "Il file \"/a/CartellaClinicaTQ.mdb\" non è un archivio del programma.\nfile is not a database"
                                << "Impossibile stabilire la connessione !\n"
                                   "Il file \"/a/CartellaClinicaTQ.mdb\" non è un archivio del programma.\nfile is not a database";
}

void TestAvvio::connessioneFallita()
{
    QFETCH(QString, motivo);
    QFETCH(QString, messaggio);
    AmbienteTest amb;
    QVERIFY(amb.avvia());
    Registro r;
    collegaTutto(r);
    // The phase fills the caller's string and returns false, the way a failed opening hands over
    // its reason. The login must not be reached after that.
    Fasi().apriConnessioni = [motivo](QString *errore) {
        *errore = motivo;
        return false;
    };
    FinestraFinta finestra;
    finestra.passi = &r.passi;
    MessaggiScriptati messaggi;
    QCOMPARE(EseguiAvvio(finestra, {}), int(cuConnessioneFallita));
    QCOMPARE(messaggi.testi(), QStringList{messaggio});
    QCOMPARE(messaggi.mostrati().first().tipo, mtError);
    QVERIFY(!r.passi.contains(QStringLiteral("login")));
}

void TestAvvio::loginAnnullato()
{
    AmbienteTest amb;
    QVERIFY(amb.avvia());
    Registro r;
    collegaTutto(r);
    // Giving up the login is an ordinary way out: normal code, no message, and neither the
    // municipalities nor the window afterwards.
    Fasi().login = [] { return false; };
    FinestraFinta finestra;
    finestra.passi = &r.passi;
    MessaggiScriptati messaggi;
    QCOMPARE(EseguiAvvio(finestra, {}), int(cuNormale));
    QVERIFY(messaggi.mostrati().isEmpty());
    QVERIFY(!r.passi.contains(QStringLiteral("mostra")));
    QVERIFY(!r.passi.contains(QStringLiteral("comuni")));
}

void TestAvvio::cartellaArchiviNonRaggiungibile_data()
{
    QTest::addColumn<int>("risposta");
    QTest::newRow("No: resta la cartella di rete") << int(mrNo);
    QTest::newRow("Si: adotta la predefinita") << int(mrYes);
}

// The configured archive folder is on a share that does not exist. The user is asked whether to
// adopt the default folder, and the answer decides what is created now and what stays in the
// settings.
void TestAvvio::cartellaArchiviNonRaggiungibile()
{
    QFETCH(int, risposta);
    AmbienteTest amb;
    const QString rete = amb.radice() + QStringLiteral("/rete/Archivi");
    QVERIFY(amb.avvia());
    // The settings file is written between two starts: the first provides the environment it lives
    // in, and the second, after the globals are released, reads the share's path from it.
    ScriviFile(TConfig::NomeFileIni(), ("[Impostazioni]\nArchivi=" + rete + "\n").toUtf8());
    FinalizzaGlobali();
    QVERIFY(amb.avvia());
    MessaggiScriptati messaggi;
    // The answer is queued before the start-up, which asks the question while it runs.
    messaggi.accoda(risposta);
    // The share is still missing when the settings dialog opens: the user
    // cancels it after a "No".
    Registro r;
    collegaTutto(r, risposta == mrYes);
    FinestraFinta finestra;
    finestra.passi = &r.passi;
    QCOMPARE(EseguiAvvio(finestra, {}), risposta == mrYes ? -1 : int(cuArchiviMancanti));
    // After "Yes" there is only the question. After "No" the cancelled dialog adds the message
    // about missing archives, which makes two.
    QCOMPARE(messaggi.mostrati().size(), risposta == mrYes ? 1 : 2);
    QVERIFY(messaggi.mostrati().first().testo.contains(rete));
    QCOMPARE(messaggi.mostrati().first().tipo, mtWarning);
    QCOMPARE(messaggi.mostrati().first().pulsanti, Pulsanti(mbYes | mbNo));
    // Only an adopted default gets a new archive; otherwise the user is
    // asked where the archives are, as when they are missing.
    QCOMPARE(r.passi.contains(QStringLiteral("archivioPredefinito")), risposta == mrYes);
    QVERIFY(r.passi.contains(QStringLiteral("preferenze")));
    // After "No" the default folder must not even be created, although the session's path points
    // to it.
    QCOMPARE(QFileInfo(TConfig::CartellaArchiviPredefinita()).isDir(), risposta == mrYes);
    // This session works on the default folder either way.
    QCOMPARE(gConfig->Archivi, TConfig::CartellaArchiviPredefinita());
    // Saving must not replace the share's path with the folder used just for this session: after
    // "No" the file still holds the share, so it is tried again at the next start. The value is
    // read through a new IniFile to see what was really written.
    QVERIFY(gConfig->Salva());
    const QString memorizzata = IniFile(TConfig::NomeFileIni()).leggiStringa(QStringLiteral("Impostazioni"), QStringLiteral("Archivi"), QString());
    QCOMPARE(memorizzata, risposta == mrYes ? TConfig::CartellaArchiviPredefinita() : rete);
}

void TestAvvio::rapportoDiErrore_data()
{
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QString>("errore");
    QTest::newRow("eccezione") << "eccezione" << "prova di errore";
    QTest::newRow("segnale") << "segnale" << "Segmentation fault";
}

void TestAvvio::rapportoDiErrore()
{
    QFETCH(QString, modo);
    QFETCH(QString, errore);
    QTemporaryDir dir;
    // Two crashes one after the other: the second report is a file of its
    // own, named after the moment and the process, and the first one stays.
    const QRegularExpression forma(QStringLiteral("^BugReport-(\\d{8}-\\d{6}-\\d{3})-(\\d+)\\.txt$"));
    QStringList nomi;
    for (int volta = 0; volta < 2; ++volta) {
        // The report's time must fall between these two moments, with a second of margin on each
        // side of the helper's run.
        const QDateTime prima = QDateTime::currentDateTime().addSecs(-1);
        QProcess p;
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/crash_helper"), {dir.path(), modo});
        QVERIFY(p.waitForStarted(20000));
        // The process id has to be taken while the helper runs, since QProcess gives 0 once it has
        // ended.
        const qint64 pid = p.processId();
        QVERIFY(p.waitForFinished(20000));
        // A crash may show as death by signal or as an exit code other than zero, and either is
        // accepted for both modes.
        QVERIFY(p.exitStatus() == QProcess::CrashExit || p.exitCode() != 0);
        const QDateTime dopo = QDateTime::currentDateTime().addSecs(1);
        const QStringList rapporti = QDir(dir.path()).entryList({QStringLiteral("BugReport-*.txt")}, QDir::Files);
        // One report after the first round and two after the second: a crash adds exactly one file
        // and overwrites none.
        QCOMPARE(rapporti.size(), volta + 1);
        for (const QString &n : nomi)
            QVERIFY(rapporti.contains(n));
        // The new report is the one whose name was not seen in an earlier round.
        QString nuovo;
        for (const QString &n : rapporti)
            if (!nomi.contains(n))
                nuovo = n;
        const QRegularExpressionMatch m = forma.match(nuovo);
        QVERIFY2(m.hasMatch(), qPrintable(nuovo));
        // The first group of the name holds date, time and milliseconds, read with the same
        // pattern of 8, 6 and 3 digits; the second is compared with the helper's process id.
        const QDateTime momento = QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMdd-HHmmss-zzz"));
        QVERIFY2(momento >= prima && momento <= dopo, qPrintable(nuovo));
        QCOMPARE(m.captured(2).toLongLong(), pid);
        nomi << nuovo;
    }
    // The contents are read after both crashes, so the first report is also checked for having
    // survived the second.
    for (const QString &n : nomi) {
        const QString testo = QString::fromUtf8(LeggiFile(dir.path() + QLatin1Char('/') + n));
        QVERIFY(testo.contains(QStringLiteral("Bug Report Ocupra 1.09")));
        QVERIFY(testo.contains(QStringLiteral("La preghiamo di riportare le procedure necessarie e riprodurre l'errore. Grazie.")));
        QVERIFY2(testo.contains(errore), qPrintable(testo));
        QVERIFY(testo.contains(QStringLiteral("Stack:")));
    }
}

// The macro creates the application object, which applicationDirPath above needs in order to find
// the helper beside the test program.
QTEST_MAIN(TestAvvio)
#include "tst_avvio.moc"
