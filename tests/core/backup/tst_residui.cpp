/*
 * Plants what an interrupted backup or disc writing leaves behind, then checks which of it is
 * removed and which is kept. Leftovers are planted with a chosen name, age, content and lock, and
 * removal is triggered in one of three ways: by a new backup into the same folder, by calling the
 * clean-up directly, or by a whole program start. The last test makes a real leftover instead, by
 * killing a child process in the middle of a backup. The tests share an environment rebuilt for
 * each row, whose temporary folder replaces the system's, so that counting lock files there is
 * exact.
 */
#include "core/archivi/Archivio.h"
#include "core/avvio/Avvio.h"
#include "core/backup/FileBackup.h"
#include "core/backup/Residui.h"
#include "core/configurazione/Cartelle.h"
#include "platform/Messaggi.h"
#include "AmbienteTest.h"
#include "ArchivioPrecedente.h"
#include "LetturaZip.h"
#include "ResiduiProva.h"

#include "core/avvio/Globali.h"
#include "core/configurazione/Config.h"
#include "platform/IniFile.h"

#include <QLockFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// An hour is long enough for a leftover without a lock to count as abandoned, while the 60 seconds
// used in other rows are not. The exact limit between the two is deliberately not tested here.
constexpr qint64 kUnOra = 3600;

// Lets EseguiAvvio run its steps without a real main window: the calls it makes on the window do
// nothing, so what the tests observe is the effect on files and messages alone.
class FinestraAvvioResidui : public FinestraAvvio
{
public:
    void mostraFinestra() override {}
    void abilitaComandi(bool, bool) override {}
    void impostaDimensioniBarraLaterale() override {}
    void AggiornaTitolo() override {}
};
} // namespace

class TestResidui : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void zipIncompletiAccantoAlBackup_data();
    void zipIncompletiAccantoAlBackup();
    void copieNelleCartelleTemporanee_data();
    void copieNelleCartelleTemporanee();
    void zipDelDisco_data();
    void zipDelDisco();
    void allAvvio();
    void allAvvioNellaCartellaDellUltimoBackup_data();
    void allAvvioNellaCartellaDellUltimoBackup();
    void backupUccisoAMeta();

private:
    std::unique_ptr<AmbienteTest> m_amb;
    // The value of TMPDIR before the test. A null array means that the variable was not set at
    // all, which differs from set but empty, and cleanup relies on that difference to put back the
    // exact former state.
    QByteArray m_tmpdir;
};

void TestResidui::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->avvia(&errore) && m_amb->preparaArchivio(&errore), qPrintable(errore));
    // The system's temporary folder too is the test's own.
    m_tmpdir = qgetenv("TMPDIR");
    // The folder must exist before TMPDIR names it, and TMPDIR must be changed before anything
    // asks for QDir::tempPath(), which reads the variable on Unix. Without this the lock counts
    // would include files of other programs and of earlier runs.
    QVERIFY(QDir().mkpath(m_amb->radice() + QStringLiteral("/tmp")));
    qputenv("TMPDIR", (m_amb->radice() + QStringLiteral("/tmp")).toUtf8());
    QVERIFY(QDir().mkpath(CartellaTemp()));
}

void TestResidui::cleanup()
{
    if (m_tmpdir.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", m_tmpdir);
    // The start-up phases are global, so what one test registers would otherwise still be in force
    // in the next. The environment goes last, after the variable no longer points inside it.
    Fasi() = FasiAvvio();
    m_amb.reset();
}

void TestResidui::zipIncompletiAccantoAlBackup_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<qint64>("eta");
    QTest::addColumn<QString>("blocco");  // its lock in this machine's temporary folder
    QTest::addColumn<bool>("rimosso");
    QTest::newRow("zip di un backup interrotto") << "Archivio_Pazienti_01_12_2026.Zip.incompleto-AbC123" << kUnOra << ""
                                                 << true;
    QTest::newRow("file di libzip accanto") << "Archivio_Pazienti_01_12_2026.Zip.incompleto-AbC123.x9Y8z7" << kUnOra
                                            << "" << true;
    QTest::newRow("di un altro giorno") << "Archivio_Pazienti_30_11_2026.Zip.incompleto-Qw12Er" << kUnOra << "" << true;
    QTest::newRow("zip del disco interrotto") << "Archivio_Pazienti_Xy12Zw.Zip.tmp.incompleto-AbC123" << kUnOra << ""
                                              << true;
    // Another workstation's backup may be writing it right now.
    QTest::newRow("scritto da poco") << "Archivio_Pazienti_01_12_2026.Zip.incompleto-AbC123.x9Y8z7" << qint64(60) << ""
                                     << false;
    // The process of this machine that wrote it has ended: no need to wait.
    QTest::newRow("scritto da poco, processo finito")
        << "Archivio_Pazienti_01_12_2026.Zip.incompleto-AbC123.x9Y8z7" << qint64(60) << "abbandonato" << true;
    // Still being written here, however long since its last write.
    QTest::newRow("fermo da un'ora, in scrittura qui")
        << "Archivio_Pazienti_01_12_2026.Zip.incompleto-AbC123" << kUnOra << "in uso" << false;
    QTest::newRow("scritto da poco, blocco di un'altra macchina")
        << "Archivio_Pazienti_01_12_2026.Zip.incompleto-AbC123" << qint64(60) << "altra macchina" << false;
    QTest::newRow("fermo da un'ora, blocco di un'altra macchina")
        << "Archivio_Pazienti_01_12_2026.Zip.incompleto-AbC123" << kUnOra << "altra macchina" << true;
    QTest::newRow("un backup") << "Archivio_Pazienti_30_11_2026.Zip" << kUnOra << "" << false;
    QTest::newRow("nome che non è dei nostri") << "Archivio_Pazienti_30_11_2026.Zip.backup1" << kUnOra << "" << false;
    QTest::newRow("file dell'utente") << "appunti.incompleto-AbC123" << kUnOra << "" << false;
}

namespace {
// The lock of a leftover as the backup that wrote it took it: named after the
// zip being written, which libzip's own file beside it shares.
bool bloccaResiduo(const QString &residuo, const QString &blocco, std::unique_ptr<QLockFile> *inUso)
{
    // Group 1 is the name of the zip being written and the optional second part is libzip's own
    // suffix. "Archivio_Pazienti_01_12_2026.Zip.incompleto-AbC123.x9Y8z7" gives
    // "Archivio_Pazienti_01_12_2026.Zip.incompleto-AbC123", so both files lead to the same lock.
    static const QRegularExpression zip(QStringLiteral("^(.*\\.incompleto-[A-Za-z0-9]{6})(\\.[A-Za-z0-9]{6})?$"));
    const QRegularExpressionMatch m = zip.match(residuo);
    // A name that no backup writes has no lock to take: such a row is valid only with an empty
    // lock column. The same check at the end makes a misspelt lock kind fail the test instead of
    // passing unnoticed.
    if (!m.hasMatch())
        return blocco.isEmpty();
    const QString percorso = PercorsoBloccoZipIncompleto(m.captured(1), QDir::tempPath());
    // The lock object is handed to the caller, since a QLockFile lets go of its lock when it is
    // destroyed: kept in here, it would be gone before the clean-up could meet it.
    if (blocco == QLatin1String("in uso"))
        return bool(*inUso = BloccaZipIncompleto(m.captured(1), QDir::tempPath()));
    if (blocco == QLatin1String("abbandonato"))
        return ScriviBloccoAbbandonato(percorso);
    if (blocco == QLatin1String("altra macchina"))
        return ScriviBloccoDiAltraMacchina(percorso);
    return blocco.isEmpty();
}
} // namespace

void TestResidui::zipIncompletiAccantoAlBackup()
{
    QFETCH(QString, nome);
    QFETCH(qint64, eta);
    QFETCH(QString, blocco);
    QFETCH(bool, rimosso);
    const QString destinazione = m_amb->radice() + QStringLiteral("/Chiavetta");
    const QString residuo = destinazione + QLatin1Char('/') + nome;
    QVERIFY(ScriviFile(residuo, QByteArray(1000, 'z')));
    // The age is set after the content is written, because writing would bring the modification
    // time back to now.
    QVERIFY(InvecchiaFile(residuo, eta));
    std::unique_ptr<QLockFile> inUso;
    QVERIFY(bloccaResiduo(residuo, blocco, &inUso));

    // The next backup into the same folder.
    const QString zip = PercorsoFileBackup(destinazione, QDate(2026, 12, 1));
    // No clean-up is called explicitly: removing the leftovers is a side effect of creating the
    // next zip in the same folder. The new backup has to succeed whether or not the leftover could
    // be removed.
    CreazioneZip creazione;
    QCOMPARE(creazione.crea(CartellaArchivi(), zip), CreazioneZip::Riuscita);

    QCOMPARE(QFileInfo::exists(residuo), !rimosso);
    QVERIFY(VociZip(zip).contains(QStringLiteral("CartellaClinicaTQ.mdb")));
    // The whole folder is compared, hidden files included, so an extra file left by the new backup
    // fails the test as surely as a leftover wrongly kept. Both lists are sorted, since the order
    // of the names changes with the row.
    QStringList attesi{QFileInfo(zip).fileName()};
    if (!rimosso && nome != attesi.first())
        attesi << nome;
    attesi.sort();
    QCOMPARE(QDir(destinazione).entryList(QDir::Files | QDir::Hidden, QDir::Name), attesi);
    // The backup's own lock went with it; a lock taken over went with its zip.
    QStringList blocchi = QDir(QDir::tempPath()).entryList({QStringLiteral("ZipIncompleto-*")}, QDir::Files | QDir::Hidden);
    // The condition as a whole chooses between 0 and 1. A lock of another machine stays even when
    // its zip is removed for age: the row "fermo da un'ora, blocco di un'altra macchina" expects
    // the zip gone and one lock left, while "abbandonato" expects neither.
    QCOMPARE(blocchi.size(), blocco.isEmpty() || (rimosso && blocco != QLatin1String("altra macchina")) ? 0 : 1);
}

void TestResidui::copieNelleCartelleTemporanee_data()
{
    QTest::addColumn<bool>("diSistema");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("contenuto");
    QTest::addColumn<QString>("blocco");
    QTest::addColumn<bool>("rimossa");
    QTest::newRow("copie di un backup interrotto") << false << "CopieBackup-AbC123" << "archivio" << "" << true;
    QTest::newRow("nella cartella del sistema") << true << "CopieBackup-AbC123" << "archivio" << "" << true;
    QTest::newRow("blocco di un processo finito") << false << "CopieBackup-AbC123" << "archivio" << "abbandonato"
                                                  << true;
    QTest::newRow("copie di un backup in corso") << false << "CopieBackup-AbC123" << "archivio" << "in uso" << false;
    // The prefix "Backup-" is too common to prove where a folder comes from, so its content
    // decides as well. A copy of one of the program's archives or a still empty copy is enough to
    // remove it; a foreign database or a photo keeps it.
    QTest::newRow("nome di prima") << false << "Backup-AbC123" << "archivio" << "" << true;
    QTest::newRow("nome di prima, copia non iniziata") << true << "Backup-AbC123" << "vuoto" << "" << true;
    QTest::newRow("nome di prima, archivio d'altri") << true << "Backup-AbC123" << "estraneo" << "" << false;
    QTest::newRow("nome di prima, altri file") << false << "Backup-AbC123" << "foto" << "" << false;
    QTest::newRow("cartella d'altri") << false << "Documenti-AbC123" << "archivio" << "" << false;
}

void TestResidui::copieNelleCartelleTemporanee()
{
    QFETCH(bool, diSistema);
    QFETCH(QString, nome);
    QFETCH(QString, contenuto);
    QFETCH(QString, blocco);
    QFETCH(bool, rimossa);
    // QDir::tempPath() is the test's own folder here, as init has redirected it, so even the rows
    // for the system's folder touch nothing outside the environment.
    const QString cartella = (diSistema ? QDir::tempPath() : CartellaTemp()) + QLatin1Char('/') + nome;
    QVERIFY(QDir().mkpath(cartella));
    const QString copia = cartella + QStringLiteral("/1.db");
    if (contenuto == QLatin1String("archivio")) {
        QVERIFY(QFile::copy(PercorsoArchivio(CartellaArchivi(), TipoArchivio::CartellaClinica), copia));
    } else if (contenuto == QLatin1String("vuoto")) {
        QVERIFY(ScriviFile(copia, QByteArray()));
    } else if (contenuto == QLatin1String("estraneo")) {
        ConnessioneSemplice c(copia);
        QVERIFY(QSqlQuery(c.db()).exec(QStringLiteral("CREATE TABLE t (a)")));
    } else {
        QVERIFY(ScriviFile(cartella + QStringLiteral("/foto.jpg"), "foto"));
    }
    std::unique_ptr<QLockFile> inUso;
    // The lock of the copies lies inside their folder, so removing the folder takes the lock with
    // it. A lock in use has to be held until after the clean-up, hence the variable outside the
    // branch.
    if (blocco == QLatin1String("in uso"))
        QVERIFY(inUso = BloccaCopieBackup(cartella));
    else if (blocco == QLatin1String("abbandonato"))
        QVERIFY(ScriviBloccoAbbandonato(cartella + QStringLiteral("/in-uso.lck")));

    RimuoviResiduiBackup();

    QCOMPARE(QFileInfo::exists(cartella), !rimossa);
}

void TestResidui::zipDelDisco_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<bool>("zip");
    QTest::addColumn<QString>("blocco");
    QTest::addColumn<bool>("rimosso");
    QTest::newRow("zip di un disco interrotto") << "Archivio_Pazienti_AbC123.Zip.tmp" << true << "" << true;
    QTest::newRow("blocco di un processo finito") << "Archivio_Pazienti_AbC123.Zip.tmp" << true << "abbandonato" << true;
    QTest::newRow("blocco rimasto solo") << "Archivio_Pazienti_AbC123.Zip.tmp" << false << "abbandonato" << true;
    QTest::newRow("disco in scrittura") << "Archivio_Pazienti_AbC123.Zip.tmp" << true << "in uso" << false;
    // The six letters and digits of the temporary name are what marks it as the program's. A date
    // in their place, as in 24_03_2010, looks like something the user named, and is kept although
    // no lock protects it.
    QTest::newRow("nome che non è dei nostri") << "Archivio_Pazienti_24_03_2010.Zip.tmp" << true << "" << false;
}

void TestResidui::zipDelDisco()
{
    QFETCH(QString, nome);
    QFETCH(bool, zip);
    QFETCH(QString, blocco);
    QFETCH(bool, rimosso);
    const QString file = CartellaDocumentiVariante() + QLatin1Char('/') + nome;
    if (zip)
        QVERIFY(ScriviFile(file, QByteArray(1000, 'z')));
    std::unique_ptr<QLockFile> inUso;
    if (blocco == QLatin1String("in uso"))
        QVERIFY(inUso = BloccaZipDisco(file));
    else if (blocco == QLatin1String("abbandonato"))
        QVERIFY(ScriviBloccoAbbandonato(file + QStringLiteral(".lck")));

    RimuoviResiduiBackup();

    // The row "blocco rimasto solo" never creates the zip, so the zip must be absent and the stale
    // lock must go on its own. With a lock in use both files stay; with an abandoned one both go.
    QCOMPARE(QFileInfo::exists(file), zip && !rimosso);
    QCOMPARE(QFileInfo::exists(file + QStringLiteral(".lck")), !blocco.isEmpty() && !rimosso);
}

void TestResidui::allAvvio()
{
    const QString copie = CartellaTemp() + QStringLiteral("/CopieBackup-AbC123");
    QVERIFY(QDir().mkpath(copie));
    QVERIFY(QFile::copy(PercorsoArchivio(CartellaArchivi(), TipoArchivio::CartellaClinica), copie + QStringLiteral("/1.db")));
    const QString disco = CartellaDocumentiVariante() + QStringLiteral("/Archivio_Pazienti_AbC123.Zip.tmp");
    // The content is no zip at all: the leftover of a disc is recognised by its name, not by
    // opening it.
    QVERIFY(ScriviFile(disco, "zip del disco"));
    MessaggiScriptati messaggi;
    FinestraAvvioResidui finestra;
    QCOMPARE(EseguiAvvio(finestra, {}), -1);
    QVERIFY(!QFileInfo::exists(copie));
    QVERIFY(!QFileInfo::exists(disco));
    QVERIFY(messaggi.mostrati().isEmpty());
}

void TestResidui::allAvvioNellaCartellaDellUltimoBackup_data()
{
    QTest::addColumn<bool>("ricordata");  // the settings name the folder as the last backup's
    QTest::addColumn<qint64>("eta");
    QTest::addColumn<QString>("blocco");
    QTest::addColumn<bool>("rimosso");
    // Killed a moment ago and the program started again at once.
    QTest::newRow("interrotto da poco, processo finito") << true << qint64(60) << "abbandonato" << true;
    QTest::newRow("interrotto da tempo") << true << kUnOra << "" << true;
    QTest::newRow("in corso qui") << true << qint64(60) << "in uso" << false;
    QTest::newRow("in corso qui da più di dieci minuti") << true << kUnOra << "in uso" << false;
    QTest::newRow("scritto da poco da un'altra postazione") << true << qint64(60) << "" << false;
    QTest::newRow("in corso su un'altra macchina") << true << qint64(60) << "altra macchina" << false;
    // The start looks only into the folder that the settings remember. Here they name "Altrove",
    // so an hour-old leftover in "Chiavetta" stays although it would be removed from a remembered
    // folder.
    QTest::newRow("cartella che nessun backup ha usato") << false << kUnOra << "" << false;
}

void TestResidui::allAvvioNellaCartellaDellUltimoBackup()
{
    QFETCH(bool, ricordata);
    QFETCH(qint64, eta);
    QFETCH(QString, blocco);
    QFETCH(bool, rimosso);
    const QString destinazione = m_amb->radice() + QStringLiteral("/Chiavetta");
    const QString zip = destinazione + QStringLiteral("/Archivio_Pazienti_01_12_2026.Zip.incompleto-AbC123");
    const QString diLibzip = zip + QStringLiteral(".x9Y8z7");
    const QStringList restano{QStringLiteral("Archivio_Pazienti_30_11_2026.Zip"), QStringLiteral("appunti.txt")};
    for (const QString &nome : restano)
        QVERIFY(ScriviFile(destinazione + QLatin1Char('/') + nome, "dell'utente"));
    // The state libzip leaves when interrupted: an empty file under the name it was given and the
    // data in its own temporary file beside it. Both must meet the same fate, so both get the same
    // age and share one lock.
    QVERIFY(ScriviFile(zip, QByteArray()));
    QVERIFY(ScriviFile(diLibzip, QByteArray(1000, 'z')));
    for (const QString &file : {zip, diLibzip})
        QVERIFY(InvecchiaFile(file, eta));
    std::unique_ptr<QLockFile> inUso;
    QVERIFY(bloccaResiduo(zip, blocco, &inUso));
    {
        // The settings are written to disk and only then reloaded into gConfig, because the start
        // reads the remembered folder from there. The inner block ends the use of the IniFile
        // before the reload.
        IniFile ini(TConfig::NomeFileIni());
        ini.scriviStringa(QStringLiteral("Impostazioni"), QStringLiteral("UltimaCartellaBackup"),
                          ricordata ? destinazione : m_amb->radice() + QStringLiteral("/Altrove"));
        QVERIFY(ini.salva());
    }
    gConfig->Carica();

    MessaggiScriptati messaggi;
    FinestraAvvioResidui finestra;
    QCOMPARE(EseguiAvvio(finestra, {}), -1);

    QStringList attesi = restano;
    if (!rimosso)
        attesi << QFileInfo(zip).fileName() << QFileInfo(diLibzip).fileName();
    attesi.sort();
    QCOMPARE(QDir(destinazione).entryList(QDir::Files | QDir::Hidden, QDir::Name), attesi);
    QVERIFY(messaggi.mostrati().isEmpty());
    // A lock whose process has ended does not outlive the start.
    const QStringList blocchi = QDir(QDir::tempPath()).entryList({QStringLiteral("ZipIncompleto-*")}, QDir::Files | QDir::Hidden);
    // The lock count differs from the fate of the zip: "scritto da poco da un'altra postazione"
    // keeps its files with no lock here, so 0 is right for it. Locks in use or of another machine
    // are the ones that stay.
    QCOMPARE(blocchi.size(), blocco == QLatin1String("in uso") || blocco == QLatin1String("altra macchina") ? 1 : 0);
}

// A backup into a folder killed half-way, as the system kills a program:
// the zip it was writing stays in the folder, with its lock naming a process
// that is gone. The next start removes both without waiting for the zip to
// grow old.
void TestResidui::backupUccisoAMeta()
{
    // Enough to pack that the backup is killed while writing the zip.
    QByteArray immagine(2 << 20, '\0');
    // Random bytes hardly compress, so 2 MB of them keep the zip writer busy and its partial
    // output large. The fixed seed gives the same bytes at each run.
    QRandomGenerator generatore(7);
    for (char &c : immagine)
        c = char(generatore.generate());
    QVERIFY(ScriviFile(CartellaArchivi() + QStringLiteral("/Immagini/grande.bmp"), immagine));
    const QString destinazione = m_amb->radice() + QStringLiteral("/Chiavetta");
    QVERIFY(QDir().mkpath(destinazione));
    QVERIFY(gConfig->MemorizzaUltimaCartellaBackup(destinazione));
    const QString zip = PercorsoFileBackup(destinazione, QDate(2026, 12, 1));

    // The backup has to die as a process of its own, since a lock counts as abandoned only once
    // the process it names is gone. Forking carries over the environment and the open settings
    // without starting another program.
    const pid_t figlio = ::fork();
    QVERIFY(figlio >= 0);
    if (figlio == 0) {
        // A child that hangs is ended by the alarm instead of stopping the test.
        ::alarm(60);
        CreazioneZip creazione;
        creazione.cartellaTemporanea = CartellaTemp();
        // SIGKILL cannot be caught, so no destructor runs and nothing is tidied up: zip and lock
        // stay as they were at that instant. The half-way mark puts the kill after the copies of
        // the archives and during the packing.
        creazione.progresso = [](int percento, const QString &) {
            if (percento >= 50)
                ::kill(::getpid(), SIGKILL);
        };
        // Reaching the line after this one means that the backup ended without being killed. The
        // child then leaves with code 3 through _exit, which skips the parent's clean-up code, and
        // the check on the signal below fails.
        creazione.crea(CartellaArchivi(), zip);
        ::_exit(3);
    }
    int stato = 0;
    QCOMPARE(::waitpid(figlio, &stato, 0), figlio);
    QVERIFY2(WIFSIGNALED(stato) && WTERMSIG(stato) == SIGKILL, qPrintable(QString::number(stato)));

    // Both lambdas read the folders anew at each call, so the same two serve for the state before
    // the start and the state after it.
    const auto residui = [&] {
        return QDir(destinazione).entryInfoList({QStringLiteral("*.incompleto-*")}, QDir::Files | QDir::Hidden);
    };
    const auto blocchi = [] {
        return QDir(CartellaTemp()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    qint64 scritti = 0;
    for (const QFileInfo &r : residui())
        scritti += r.size();
    // The zip was half-written, and its lock is the only thing the process
    // left in the temporary folder (the copies of the archives had lost
    // their names before the zip was begun).
    QVERIFY2(scritti > 0, qPrintable(QString::number(residui().size())));
    QCOMPARE(blocchi().size(), 1);
    QVERIFY2(blocchi().first().startsWith(QLatin1String("ZipIncompleto-")), qPrintable(blocchi().first()));
    // The final name appears only when a backup is complete, so a half-written zip can never be
    // mistaken for a good one.
    QVERIFY(!QFileInfo::exists(zip));

    gConfig->Carica();
    MessaggiScriptati messaggi;
    FinestraAvvioResidui finestra;
    QCOMPARE(EseguiAvvio(finestra, {}), -1);
    QCOMPARE(residui().size(), 0);
    QCOMPARE(blocchi(), QStringList());
    QCOMPARE(QDir(destinazione).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(messaggi.mostrati().isEmpty());
}

QTEST_MAIN(TestResidui)
#include "tst_residui.moc"
