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

#include <QLockFile>
#include <QSqlQuery>
#include <QtTest>

namespace {
constexpr qint64 kUnOra = 3600;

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

private:
    std::unique_ptr<AmbienteTest> m_amb;
    QByteArray m_tmpdir;
};

void TestResidui::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->avvia(&errore) && m_amb->preparaArchivio(&errore), qPrintable(errore));
    // The system's temporary folder too is the test's own.
    m_tmpdir = qgetenv("TMPDIR");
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
    Fasi() = FasiAvvio();
    m_amb.reset();
}

void TestResidui::zipIncompletiAccantoAlBackup_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<qint64>("eta");
    QTest::addColumn<bool>("rimosso");
    QTest::newRow("zip di un backup interrotto") << "Archivio_Pazienti_01_12_2026.Zip.incompleto-AbC123" << kUnOra << true;
    QTest::newRow("file di libzip accanto") << "Archivio_Pazienti_01_12_2026.Zip.incompleto-AbC123.x9Y8z7" << kUnOra
                                            << true;
    QTest::newRow("di un altro giorno") << "Archivio_Pazienti_30_11_2026.Zip.incompleto-Qw12Er" << kUnOra << true;
    QTest::newRow("zip del disco interrotto") << "Archivio_Pazienti_Xy12Zw.Zip.tmp.incompleto-AbC123" << kUnOra << true;
    // Another workstation's backup may be writing it right now.
    QTest::newRow("scritto da poco") << "Archivio_Pazienti_01_12_2026.Zip.incompleto-AbC123.x9Y8z7" << qint64(60)
                                     << false;
    QTest::newRow("un backup") << "Archivio_Pazienti_30_11_2026.Zip" << kUnOra << false;
    QTest::newRow("nome che non è dei nostri") << "Archivio_Pazienti_30_11_2026.Zip.backup1" << kUnOra << false;
    QTest::newRow("file dell'utente") << "appunti.incompleto-AbC123" << kUnOra << false;
}

void TestResidui::zipIncompletiAccantoAlBackup()
{
    QFETCH(QString, nome);
    QFETCH(qint64, eta);
    QFETCH(bool, rimosso);
    const QString destinazione = m_amb->radice() + QStringLiteral("/Chiavetta");
    const QString residuo = destinazione + QLatin1Char('/') + nome;
    QVERIFY(ScriviFile(residuo, QByteArray(1000, 'z')));
    QVERIFY(InvecchiaFile(residuo, eta));

    // The next backup into the same folder.
    const QString zip = PercorsoFileBackup(destinazione, QDate(2026, 12, 1));
    CreazioneZip creazione;
    QCOMPARE(creazione.crea(CartellaArchivi(), zip), CreazioneZip::Riuscita);

    QCOMPARE(QFileInfo::exists(residuo), !rimosso);
    QVERIFY(VociZip(zip).contains(QStringLiteral("CartellaClinicaTQ.mdb")));
    QStringList attesi{QFileInfo(zip).fileName()};
    if (!rimosso && nome != attesi.first())
        attesi << nome;
    attesi.sort();
    QCOMPARE(QDir(destinazione).entryList(QDir::Files | QDir::Hidden, QDir::Name), attesi);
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

    QCOMPARE(QFileInfo::exists(file), zip && !rimosso);
    QCOMPARE(QFileInfo::exists(file + QStringLiteral(".lck")), !blocco.isEmpty() && !rimosso);
}

void TestResidui::allAvvio()
{
    const QString copie = CartellaTemp() + QStringLiteral("/CopieBackup-AbC123");
    QVERIFY(QDir().mkpath(copie));
    QVERIFY(QFile::copy(PercorsoArchivio(CartellaArchivi(), TipoArchivio::CartellaClinica), copie + QStringLiteral("/1.db")));
    const QString disco = CartellaDocumentiVariante() + QStringLiteral("/Archivio_Pazienti_AbC123.Zip.tmp");
    QVERIFY(ScriviFile(disco, "zip del disco"));
    MessaggiScriptati messaggi;
    FinestraAvvioResidui finestra;
    QCOMPARE(EseguiAvvio(finestra, {}), -1);
    QVERIFY(!QFileInfo::exists(copie));
    QVERIFY(!QFileInfo::exists(disco));
    QVERIFY(messaggi.mostrati().isEmpty());
}

QTEST_MAIN(TestResidui)
#include "tst_residui.moc"
