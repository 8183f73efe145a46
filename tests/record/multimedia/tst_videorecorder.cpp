/*
 * Runs the recorder dialog against a scripted camera factory, so the tests decide what the device
 * offers and read back what it was told. init builds a fresh dialog with one source; a test then
 * adjusts the shared script and opens the dialog through esegui, which acts on it from inside its
 * modal loop and closes it. Outcomes are checked after exec returns, partly on the dialog and
 * partly on the script.
 */
#include "platform/Messaggi.h"
#include "platform/Videocamera.h"
#include "record/multimedia/FrmVideoRecorder.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

// The recorder's settings buttons and its frame rate with a scripted camera.
class TestVideoRecorder : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void frame_data();
    void frame();
    void configuraSorgente();
    void formatoVideo_data();
    void formatoVideo();
    void formatiAssenti();
    void compressione();
    void aperturaNonRiuscita();

private:
    // Runs the recorder modally and hands it to azione.
    void esegui(const std::function<void(TfrmVideoRecorder *)> &azione);
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
    std::unique_ptr<FabbricaVideocamereScriptate> m_camere;
    std::unique_ptr<TfrmVideoRecorder> m_r;
};

void TestVideoRecorder::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    m_msg = std::make_unique<MessaggiScriptati>();
    m_camere = std::make_unique<FabbricaVideocamereScriptate>();
    // One source is the default for the whole class. Formats are left unset here, which is what
    // formatiAssenti relies on to get the message that the format window is not available.
    m_camere->copione.sorgenti = QStringList{"Webcam USB"};
    m_r = std::make_unique<TfrmVideoRecorder>();
    m_r->FileCattura = m_amb->radice() + QStringLiteral("/1_1.avi");
}

void TestVideoRecorder::cleanup()
{
    // The reverse of init: the dialog goes before the camera factory and the message script it was
    // created under, and the environment holding its output folder goes last.
    m_r.reset();
    m_camere.reset();
    m_msg.reset();
    m_amb.reset();
}

void TestVideoRecorder::esegui(const std::function<void(TfrmVideoRecorder *)> &azione)
{
    // Registered before exec, because exec blocks until the dialog closes; the callback runs while
    // it is open. Capturing azione by reference is fine since exec returns before esegui does.
    QuandoModale([&](QWidget *w) {
        QCOMPARE(w, m_r.get());
        azione(m_r.get());
        // The action may already have closed the dialog. If it is still open it has to be closed
        // here, otherwise exec would not return.
        if (m_r->isVisible())
            m_r->btnChiudi->click();
    });
    m_r->exec();
}

void TestVideoRecorder::frame_data()
{
    QTest::addColumn<int>("scritto");
    QTest::addColumn<int>("tenuto");
    // The spin box clamps to its range of 5 to 25, so a written 2 is kept as 5 and a written 30 as
    // 25.
    QTest::newRow("sotto il minimo") << 2 << 5;
    QTest::newRow("minimo") << 5 << 5;
    QTest::newRow("massimo") << 25 << 25;
    QTest::newRow("oltre il massimo") << 30 << 25;
}

void TestVideoRecorder::frame()
{
    QFETCH(int, scritto);
    QFETCH(int, tenuto);
    // Values are collected inside the callback and compared after it, because a failing QCOMPARE
    // in a lambda returns from the lambda alone and the test would carry on.
    int iniziale = 0;
    esegui([&](TfrmVideoRecorder *r) {
        iniziale = r->seFrame->value();
        r->seFrame->setValue(scritto);
        r->btnRegistra->click();
        r->btnRegistra->click();  // ignored while recording
        r->btnInterrompi->click();
    });
    QCOMPARE(iniziale, 15);
    QCOMPARE(m_camere->copione.fotogrammi, tenuto);
    QVERIFY(m_r->Registrato);
    QVERIFY(QFileInfo::exists(m_r->FileCattura));
}

void TestVideoRecorder::configuraSorgente()
{
    esegui([](TfrmVideoRecorder *r) { r->btnConfigura->click(); });
    QCOMPARE(m_msg->testi(),
             QStringList{QStringLiteral("La finestra di configurazione del dispositivo non è disponibile.")});
    QCOMPARE(m_msg->mostrati().at(0).tipo, mtInformation);
}

void TestVideoRecorder::formatoVideo_data()
{
    QTest::addColumn<bool>("conferma");
    QTest::addColumn<int>("scelto");
    QTest::newRow("scelto") << true << 1;
    QTest::newRow("annullato") << false << 0;
}

void TestVideoRecorder::formatoVideo()
{
    QFETCH(bool, conferma);
    QFETCH(int, scelto);
    m_camere->copione.formati = QStringList{"640x480 YUYV 30 fps", "1280x720 MJPEG 30 fps"};
    QStringList offerti;
    QString dimensioni;
    esegui([&](TfrmVideoRecorder *r) {
        // Registered from within the outer callback and before the click, since the button opens a
        // second modal dialog and the click does not return until that one closes.
        QuandoModale([&](QWidget *d) {
            auto *lista = d->findChild<QListWidget *>(QStringLiteral("lbVoci"));
            QVERIFY(lista);
            for (int i = 0; i < lista->count(); ++i)
                offerti << lista->item(i)->text();
            // Row 1 is selected in the cancelled case too, so a formatoScelto still at 0 proves
            // that the selection was dropped.
            lista->setCurrentRow(1);
            // The size changes while the list is open, and both rows expect the label to show
            // 1280x720: it has to follow the camera even after a cancel.
            m_camere->copione.dimensioni = QSize(1280, 720);
            if (conferma)
                qobject_cast<QDialog *>(d)->accept();
            else
                qobject_cast<QDialog *>(d)->reject();
        });
        r->btnFormato->click();
        dimensioni = r->lblDimensioni->text();
    });
    QCOMPARE(offerti, m_camere->copione.formati);
    QCOMPARE(m_camere->copione.formatoScelto, scelto);
    QCOMPARE(dimensioni, QStringLiteral("Dimensioni Video : 1280x720"));
    QVERIFY(m_msg->mostrati().isEmpty());
}

void TestVideoRecorder::formatiAssenti()
{
    esegui([](TfrmVideoRecorder *r) { r->btnFormato->click(); });
    QCOMPARE(m_msg->testi(),
             QStringList{QStringLiteral("La finestra di configurazione del formato video non è disponibile.")});
}

void TestVideoRecorder::compressione()
{
    m_camere->copione.compressori = QStringList{"Motion JPEG", "MPEG-4"};
    QStringList offerti;
    esegui([&](TfrmVideoRecorder *r) {
        QuandoModale([&](QWidget *d) {
            auto *lista = d->findChild<QListWidget *>(QStringLiteral("lbVoci"));
            QVERIFY(lista);
            for (int i = 0; i < lista->count(); ++i)
                offerti << lista->item(i)->text();
            lista->setCurrentRow(1);
            qobject_cast<QDialog *>(d)->accept();
        });
        r->btnCompressione->click();
    });
    QCOMPARE(offerti, m_camere->copione.compressori);
    QCOMPARE(m_camere->copione.compressoreScelto, 1);
}

void TestVideoRecorder::aperturaNonRiuscita()
{
    m_camere->copione.erroreApertura = QStringLiteral("dispositivo occupato");
    // No modal callback is registered, so exec has to return by itself when the camera fails to
    // open; a dialog that stayed open would block the test.
    QCOMPARE(m_r->exec(), int(QDialog::Rejected));
    QVERIFY(!m_r->Registrato);
    QCOMPARE(m_msg->testi(),
             QStringList{QStringLiteral("La periferica di acquisizione non è disponibile.\ndispositivo occupato")});
}

QTEST_MAIN(TestVideoRecorder)
#include "tst_videorecorder.moc"
