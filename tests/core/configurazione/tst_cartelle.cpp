/*
 * Checks where the program keeps its folders and files: the per-user folders, the archive tree,
 * the names of result files and registry photos, and the search, saving and deletion of those
 * files. Before each test and each data row, init starts a fresh environment, points the global
 * configuration at an archive folder under its root and makes patient 12 current. The functions
 * under test read those globals, so expected names such as 12_345.rvf depend on what init has set.
 * Cleanup drops the environment again, and no test relies on files left by another.
 */
#include "core/avvio/Avvio.h"
#include "core/configurazione/Cartelle.h"
#include "core/configurazione/Config.h"
#include "core/avvio/Globali.h"
#include "core/pazienti/InfoPaziente.h"
#include "platform/CartelleSpeciali.h"
#include "AmbienteTest.h"

#include <QImage>
#include <QtTest>

// QtTest runs the private slots as tests, except init and cleanup, which it calls around each test
// and data row, and the _data slots, which supply the rows for the slot they are named after.
class TestCartelle : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cartelleDellUtente();
    void alberoDegliArchivi();
    void alberoSenzaCartellaArchivi();
    void nomiDeiFile_data();
    void nomiDeiFile();
    void ricercaImmagineIgnoraMaiuscole_data();
    void ricercaImmagineIgnoraMaiuscole();
    void salvaImmagine_data();
    void salvaImmagine();
    void cancellaFileDelPaziente();

private:
    // Null outside a running test: init fills it and cleanup resets it.
    std::unique_ptr<AmbienteTest> m_amb;
};

void TestCartelle::init()
{
    // Start-up comes first because the lines below dereference gConfig and gInfoPaziente. If it
    // fails, QVERIFY returns from init before they are touched.
    m_amb = std::make_unique<AmbienteTest>();
    QVERIFY(m_amb->avvia());
    const QString archivi = m_amb->radice() + QStringLiteral("/Archivi");
    // The folder has to exist, since the archive tree is not created below a missing path;
    // alberoSenzaCartellaArchivi tests that case.
    QDir().mkpath(archivi);
    gConfig->ImpostaArchivi(archivi);
    gInfoPaziente->IDPaziente = 12;
}

void TestCartelle::cleanup()
{
    m_amb.reset();
}

void TestCartelle::cartelleDellUtente()
{
    const QString h = m_amb->home();
    QCOMPARE(CartellaAppDataProduttore(), h + QStringLiteral("/.config/Velmora"));
    QCOMPARE(CartellaLocalAppDataProduttore(), h + QStringLiteral("/.local/share/Velmora"));
    QCOMPARE(CartellaDatiVariante(), h + QStringLiteral("/.config/Velmora/Ocupra"));
    QCOMPARE(CartellaShared, h + QStringLiteral("/.local/share/Velmora/Shared"));
    QCOMPARE(CartellaModuli, CartellaDocumentiVariante() + QStringLiteral("/Moduli"));
    QCOMPARE(CartellaTemp(), CartellaDocumentiVariante() + QStringLiteral("/Temp"));
    QCOMPARE(CartellaWordProcessor, m_amb->cartellaProgramma() + QStringLiteral("/Word Processor"));
    QCOMPARE(CartellaPlugin(), m_amb->cartellaProgramma() + QStringLiteral("/Plug-ins"));
    QCOMPARE(CartellaMMLocali(), m_amb->cartellaProgramma() + QStringLiteral("/MMLocali"));
    // Start-up created the per-user folders, not the shared one.
    for (const QString &c : {CartellaAppDataProduttore(), CartellaLocalAppDataProduttore(), CartellaDocumentiProduttore(),
                             CartellaDatiVariante(), CartellaDocumentiVariante(), CartellaModuli})
        QVERIFY2(QFileInfo(c).isDir(), qPrintable(c));
    QVERIFY(!QFileInfo::exists(CartellaShared));

    // The general-practice edition has its own folders beside.
    m_amb->impostaVariante(false);
    // The same call now answers with the other edition's folder, so a path obtained before a
    // change of edition no longer applies after it.
    QCOMPARE(CartellaDatiVariante(), h + QStringLiteral("/.config/Velmora/Clinora"));
    QCOMPARE(TConfig::NomeFileIni(), h + QStringLiteral("/.config/Velmora/Clinora/Clinora.ini"));
}

void TestCartelle::alberoDegliArchivi()
{
    QString errore;
    QVERIFY2(CreaCartelleArchivio(&errore), qPrintable(errore));
    const QString a = gConfig->Archivi;
    for (const char *sotto : {"Esiti", "Esiti/Referti Testuali", "Esiti/Elementi Multimediali",
                                 "Esiti/Elementi Multimediali/Immagini", "Esiti/Elementi Multimediali/Audio",
                                 "Esiti/Elementi Multimediali/Video", "Immagini", "Immagini/Foto Anagrafe"})
        QVERIFY2(QFileInfo(a + QLatin1Char('/') + QString::fromUtf8(sotto)).isDir(), sotto);
    // Temp lies outside the archive, under the edition's documents folder, yet it must exist too
    // by this point.
    QVERIFY(QFileInfo(CartellaTemp()).isDir());
    // The documents folders are not created by the program.
    QVERIFY(!QFileInfo::exists(CartellaDocumenti()));
    // Only the path is compared; the test does not ask for the folder to exist.
    QCOMPARE(CartellaCertificati(), a + QStringLiteral("/Documenti/Certificati e Documenti Vari"));
    // A second run finds everything in place.
    QVERIFY(CreaCartelleArchivio(&errore));
}

void TestCartelle::alberoSenzaCartellaArchivi()
{
    // Both "manca" and the folder below it are missing. Creating missing parents here would leave
    // a new, empty archive in the place of one that is merely out of reach, so the call must fail
    // and leave the disk as it was.
    gConfig->ImpostaArchivi(m_amb->radice() + QStringLiteral("/manca/Archivi"));
    QString errore;
    QVERIFY(!CreaCartelleArchivio(&errore));
    QVERIFY(errore.startsWith(QStringLiteral("Impossibile creare la cartella")));
    QVERIFY(!QFileInfo::exists(m_amb->radice() + QStringLiteral("/manca")));
}

// The second column is the image name expected for patient 12 and number 345. The extension keeps
// the spelling of the configured format, so "Jpg" gives 12_345.Jpg and not 12_345.jpg.
void TestCartelle::nomiDeiFile_data()
{
    QTest::addColumn<QString>("formato");
    QTest::addColumn<QString>("immagine");
    QTest::newRow("predefinito") << "Jpg" << "12_345.Jpg";
    QTest::newRow("png") << "png" << "12_345.png";
}

void TestCartelle::nomiDeiFile()
{
    QFETCH(QString, formato);
    QFETCH(QString, immagine);
    gConfig->FormatoImmagini = formato;
    const QString mm = gConfig->Archivi + QStringLiteral("/Esiti/Elementi Multimediali/");
    QCOMPARE(NomeFileRefertoTestuale(345), gConfig->Archivi + QStringLiteral("/Esiti/Referti Testuali/12_345.rvf"));
    // The letter selects both folder and extension. Audio and video have fixed extensions, while
    // only the image name follows the configured format.
    QCOMPARE(NomeFileElementoMM(345, QStringLiteral("A")), mm + QStringLiteral("Audio/12_345.wav"));
    QCOMPARE(NomeFileElementoMM(345, QStringLiteral("V")), mm + QStringLiteral("Video/12_345.avi"));
    QCOMPARE(NomeFileElementoMM(345, QStringLiteral("I")), mm + QStringLiteral("Immagini/") + immagine);
    // An unknown letter gives an empty name rather than a guess, so a caller has to test for it
    // before using the path.
    QCOMPARE(NomeFileElementoMM(345, QStringLiteral("X")), QString());
    // The photo belongs to the patient and not to a result, so its name is the patient number
    // alone: 12.Jpg or 12.png.
    QCOMPARE(NomeFileFotoAnagrafe(), gConfig->Archivi + QStringLiteral("/Immagini/Foto Anagrafe/12.") + formato);
}

void TestCartelle::ricercaImmagineIgnoraMaiuscole_data()
{
    QTest::addColumn<QString>("suDisco");
    QTest::addColumn<QString>("formato");
    QTest::newRow("stesso formato") << "12_345.Jpg" << "Jpg";
    QTest::newRow("formato maiuscolo") << "12_345.Jpg" << "JPG";
    QTest::newRow("formato minuscolo") << "12_345.Jpg" << "jpg";
    QTest::newRow("salvata in png, ora jpg") << "12_345.png" << "Jpg";
    // Here the extension differs from the configured one in kind as well as in case.
    QTest::newRow("copiata da Windows") << "12_345.PNG" << "Jpg";
    QTest::newRow("tiff") << "12_345.tiff" << "png";
}

void TestCartelle::ricercaImmagineIgnoraMaiuscole()
{
    QFETCH(QString, suDisco);
    QFETCH(QString, formato);
    QString errore;
    QVERIFY(CreaCartelleArchivio(&errore));
    gConfig->FormatoImmagini = formato;
    // With nothing on disk the search gives an empty string, which also proves that the later hit
    // comes from the file written below.
    QCOMPARE(CercaImmagineEsito(345), QString());
    const QString file = CartellaImmaginiEsiti() + QLatin1Char('/') + suDisco;
    // One byte is enough, because the search goes by name and does not need a readable image.
    QVERIFY(ScriviFile(file, "x"));
    QCOMPARE(CercaImmagineEsito(345), file);
    // Another patient's image with a similar name is not found.
    gInfoPaziente->IDPaziente = 1;
    // The name sought is now 1_345. A match on the leading digit alone would wrongly accept
    // 12_345.
    QCOMPARE(CercaImmagineEsito(345), QString());
    gInfoPaziente->IDPaziente = 12;

    // Takes the extension from the first dot on, so the row with 12_345.PNG looks for the photo
    // 12.PNG.
    const QString foto = CartellaFotoAnagrafe() + QStringLiteral("/12") + suDisco.mid(suDisco.indexOf(QLatin1Char('.')));
    QVERIFY(ScriviFile(foto, "x"));
    QCOMPARE(CercaFotoAnagrafe(), foto);
}

void TestCartelle::salvaImmagine_data()
{
    QTest::addColumn<QString>("formato");
    QTest::addColumn<QString>("estensione");
    QTest::newRow("jpg") << "jpg" << ".Jpg";
    QTest::newRow("Jpg") << "Jpg" << ".Jpg";
    QTest::newRow("PNG") << "PNG" << ".png";
    QTest::newRow("bmp") << "bmp" << ".bmp";
    // An empty extension marks the row where saving must fail.
    QTest::newRow("jpeg fuori tabella") << "jpeg" << "";
}

void TestCartelle::salvaImmagine()
{
    QFETCH(QString, formato);
    QFETCH(QString, estensione);
    gConfig->FormatoImmagini = formato;
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    QString errore;
    // The path passed in ends in .wav on purpose: the extension comes from the format and replaces
    // it, so "jpg" turns foto.wav into foto.Jpg.
    const QString scritto = SalvaImmagine(img, m_amb->radice() + QStringLiteral("/foto.wav"), &errore);
    if (estensione.isEmpty()) {
        QCOMPARE(scritto, QString());
        QVERIFY(!errore.isEmpty());
        // A refused format must leave nothing behind, neither under the name passed in nor under
        // one with another extension.
        QCOMPARE(QDir(m_amb->radice()).entryList({"foto.*"}, QDir::Files), QStringList());
        return;
    }
    QCOMPARE(scritto, m_amb->radice() + QStringLiteral("/foto") + estensione);
    // Loading the file again shows that it holds a real image and not just the right name.
    QVERIFY(!QImage(scritto).isNull());
}

void TestCartelle::cancellaFileDelPaziente()
{
    QString errore;
    QVERIFY(CreaCartelleArchivio(&errore));
    const QStringList delPaziente1{CartellaRefertiTestuali() + "/1_4.rvf", CartellaAudioEsiti() + "/1_5.wav",
                                    CartellaVideoEsiti() + "/1_6.avi", CartellaImmaginiEsiti() + "/1_7.Jpg"};
    // Near misses that must survive: 12_4 starts with the same digit, 21_7 has a 1 just before the
    // underscore, and 1.Jpg is patient 1's own registry photo, which this deletion does not cover.
    const QStringList altri{CartellaRefertiTestuali() + "/12_4.rvf", CartellaAudioEsiti() + "/12_5.wav",
                            CartellaImmaginiEsiti() + "/21_7.Jpg", CartellaFotoAnagrafe() + "/1.Jpg"};
    for (const QString &f : delPaziente1 + altri)
        QVERIFY(ScriviFile(f, "x"));
    // Patient 12 is still the current one, so the deletion has to follow its argument and not
    // gInfoPaziente.
    CancellaFileMultimedialiPaziente(1);
    for (const QString &f : delPaziente1)
        QVERIFY2(!QFileInfo::exists(f), qPrintable(f));
    for (const QString &f : altri)
        QVERIFY2(QFileInfo::exists(f), qPrintable(f));
}

// The class is declared in this source file, so the moc output has to be included below for its
// meta-object to be linked.
QTEST_MAIN(TestCartelle)
#include "tst_cartelle.moc"
