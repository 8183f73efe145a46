#include "core/configurazione/Cartelle.h"
#include "platform/DialogoFile.h"
#include "platform/Messaggi.h"
#include "platform/Scanner.h"
#include "record/multimedia/FrmAcquisizioneImmagine.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

// The patient's photo taken from a file or a scanner, and the source
// chooser of the image editor.
class TestAcquisizioneImmagine : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sorgenti_data();
    void sorgenti();
    void daFile_data();
    void daFile();
    void daScanner();
    void sceltaSorgente_data();
    void sceltaSorgente();

private:
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
    std::unique_ptr<FileDialogScriptati> m_file;
    std::unique_ptr<ScannerScriptato> m_scanner;
};

void TestAcquisizioneImmagine::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->avvia(&errore) && m_amb->preparaArchivio(&errore), qPrintable(errore));
    m_msg = std::make_unique<MessaggiScriptati>();
    m_file = std::make_unique<FileDialogScriptati>();
    m_scanner = std::make_unique<ScannerScriptato>();
}

void TestAcquisizioneImmagine::cleanup()
{
    m_scanner.reset();
    m_file.reset();
    m_msg.reset();
    m_amb.reset();
}

void TestAcquisizioneImmagine::sorgenti_data()
{
    QTest::addColumn<QStringList>("elenco");
    QTest::newRow("nessuno scanner") << QStringList();
    QTest::newRow("uno scanner") << QStringList{"Scanner piano"};
}

void TestAcquisizioneImmagine::sorgenti()
{
    QFETCH(QStringList, elenco);
    m_scanner->elenco = elenco;
    TfrmAcquisizioneImmagine f;
    QCOMPARE(f.windowTitle(), QStringLiteral("Selezionare la modalità di acquisizione"));
    QVERIFY(f.GestioneAnnotazioni);
    QCOMPARE(f.cbSorgente->count(), elenco.size());
    QCOMPARE(f.rbPeriferica->isEnabled(), !elenco.isEmpty());
    QCOMPARE(f.rbFile->isChecked(), elenco.isEmpty());
    QCOMPARE(f.cbSorgente->isEnabled(), !elenco.isEmpty());
}

void TestAcquisizioneImmagine::daFile_data()
{
    QTest::addColumn<QByteArray>("contenuto");
    QTest::addColumn<bool>("annulla");
    QTest::addColumn<bool>("acquisita");
    QTest::addColumn<QString>("messaggio");

    QImage img(20, 30, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    QTest::newRow("immagine") << png << false << true << QString();
    QTest::newRow("annullato") << png << true << false << QString();
    QTest::newRow("non un'immagine") << QByteArray("testo") << false << false << "Impossibile leggere l'immagine";
}

void TestAcquisizioneImmagine::daFile()
{
    QFETCH(QByteArray, contenuto);
    QFETCH(bool, annulla);
    QFETCH(bool, acquisita);
    QFETCH(QString, messaggio);
    const QString scelta = m_amb->radice() + QStringLiteral("/scelta.png");
    ScriviFile(scelta, contenuto);
    m_file->accoda(annulla ? QString() : scelta);
    const QString foto = NomeFileFotoAnagrafe(7);
    TfrmAcquisizioneImmagine f;
    f.NomeFile = foto;
    f.btnAcquisisci->click();
    QCOMPARE(f.Acquisita, acquisita);
    QCOMPARE(f.result(), acquisita ? int(QDialog::Accepted) : 0);
    QCOMPARE(QFileInfo::exists(foto), acquisita);
    if (acquisita)
        QCOMPARE(QImage(foto).size(), QSize(20, 30));
    if (messaggio.isEmpty())
        QVERIFY(m_msg->mostrati().isEmpty());
    else
        QVERIFY(m_msg->testi().value(0).startsWith(messaggio));
}

void TestAcquisizioneImmagine::daScanner()
{
    m_scanner->elenco = QStringList{"Scanner piano", "Fotocamera documenti"};
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::green);
    m_scanner->immagine = img;
    const QString foto = NomeFileFotoAnagrafe(7);
    TfrmAcquisizioneImmagine f;
    f.NomeFile = foto;
    QVERIFY(f.rbPeriferica->isChecked());
    f.cbSorgente->setCurrentIndex(1);
    f.btnAcquisisci->click();
    QVERIFY(f.Acquisita);
    QCOMPARE(m_scanner->ultimaSorgente, 1);
    QCOMPARE(QImage(foto).size(), QSize(16, 16));
    QVERIFY(m_file->richieste().isEmpty());
}

void TestAcquisizioneImmagine::sceltaSorgente_data()
{
    QTest::addColumn<bool>("acquisisci");
    QTest::newRow("Acquisisci") << true;
    QTest::newRow("Annulla") << false;
}

void TestAcquisizioneImmagine::sceltaSorgente()
{
    QFETCH(bool, acquisisci);
    m_scanner->elenco = QStringList{"Scanner piano", "Fotocamera documenti"};
    QImage img(5, 5, QImage::Format_RGB32);
    img.fill(Qt::white);
    m_scanner->immagine = img;
    QString titolo;
    int iniziale = -1;
    QuandoModale([&](QWidget *w) {
        auto *s = qobject_cast<TfrmSelezionaTWAIN *>(w);
        QVERIFY(s);
        titolo = s->windowTitle();
        iniziale = s->cbSorgente->currentIndex();
        s->cbSorgente->setCurrentIndex(1);
        (acquisisci ? s->btnAcquisisci : s->btnAnnulla)->click();
    });
    QImage letta;
    QCOMPARE(SelezionaSorgenteEAcquisisci(nullptr, letta), acquisisci);
    QCOMPARE(titolo, QStringLiteral("Sorgente"));
    QCOMPARE(iniziale, 0);
    QCOMPARE(m_scanner->acquisizioni, acquisisci ? 1 : 0);
    if (acquisisci) {
        QCOMPARE(m_scanner->ultimaSorgente, 1);
        QCOMPARE(letta.size(), QSize(5, 5));
    }
}

QTEST_MAIN(TestAcquisizioneImmagine)
#include "tst_acquisizioneimmagine.moc"
