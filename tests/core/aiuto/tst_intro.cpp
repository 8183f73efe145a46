#include "core/aiuto/FrmIntro.h"
#include "core/avvio/Avvio.h"
#include "core/avvio/CollegamentiAvvio.h"
#include "core/configurazione/Cartelle.h"
#include "AmbienteTest.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QtTest>

// The splash window of start-up: its picture and its timer.
class TestIntro : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void siChiudeColTimer();
    void immagine_data();
    void immagine();
    void fasiDiAvvio();
    void immagineDellaCompilazione();

private:
    std::unique_ptr<AmbienteTest> m_amb;
};

void TestIntro::init()
{
    m_amb = std::make_unique<AmbienteTest>();
}

void TestIntro::cleanup()
{
    ChiudiSplash();
    m_amb.reset();
}

void TestIntro::siChiudeColTimer()
{
    TfrmIntro intro(nullptr, 5);
    QCOMPARE(TfrmIntro::kDurataMs, 1500);
    QVERIFY(intro.TimerSplash->isSingleShot());
    QCOMPARE(intro.TimerSplash->interval(), 5);
    // Counted from when it shows, not from its creation.
    QVERIFY(!intro.TimerSplash->isActive());
    QVERIFY(intro.windowFlags().testFlag(Qt::FramelessWindowHint));
    // exec() returns only when the timer has closed the window.
    QCOMPARE(intro.exec(), int(QDialog::Accepted));
    QVERIFY(!intro.isVisible());
    QCOMPARE(TfrmIntro(nullptr).TimerSplash->interval(), 1500);
}

void TestIntro::immagine_data()
{
    QTest::addColumn<QString>("nome");
    QTest::newRow("intro.bmp") << "intro.bmp";
    QTest::newRow("copiata da Windows") << "INTRO.BMP";
    QTest::newRow("mancante") << "";
}

void TestIntro::immagine()
{
    QFETCH(QString, nome);
    if (!nome.isEmpty()) {
        QImage img(200, 120, QImage::Format_RGB32);
        img.fill(QColor(10, 80, 120));
        QVERIFY(QDir().mkpath(CartellaMMLocali()));
        QVERIFY(img.save(CartellaMMLocali() + QLatin1Char('/') + nome, "BMP"));
    }
    // Long enough not to close while the test looks at it.
    TfrmIntro intro(nullptr, 60000);
    if (nome.isEmpty()) {
        // Still says what is starting.
        QVERIFY(intro.imgIntro->pixmap().isNull());
        QCOMPARE(intro.imgIntro->text(), QStringLiteral("Ocupra"));
    } else {
        QCOMPARE(intro.imgIntro->pixmap().size(), QSize(200, 120));
        intro.show();
        QVERIFY(QTest::qWaitForWindowExposed(&intro));
        QCOMPARE(intro.size(), QSize(200, 120));
    }
}

void TestIntro::fasiDiAvvio()
{
    // MostraSplash waits for its timer (shortened here), ChiudiSplash frees
    // the window; a second ChiudiSplash has nothing left to do.
    const FasiAvvio salvate = Fasi();
    CollegaFasiAvvio();
    const FasiAvvio fasi = Fasi();
    Fasi() = salvate;
    QVERIFY(fasi.mostraSplash && fasi.chiudiSplash);
    ImpostaDurataSplash(1);
    QPointer<TfrmIntro> aperta;
    bool modale = true;
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *intro = qobject_cast<TfrmIntro *>(w); intro && intro->isVisible())
                aperta = intro;
        modale = QApplication::activeModalWidget() != nullptr;
    });
    fasi.mostraSplash();
    QVERIFY(aperta);
    // Not modal: the first dialog of start-up is the login.
    QVERIFY(!modale);
    QCOMPARE(aperta->TimerSplash->interval(), 1);
    QVERIFY(!aperta->isVisible());
    fasi.chiudiSplash();
    QVERIFY(!aperta);
    fasi.chiudiSplash();
    ImpostaDurataSplash(0);
}

void TestIntro::immagineDellaCompilazione()
{
    // The picture the build draws beside the program.
    const QImage img(QStringLiteral(INTRO_BMP));
    QVERIFY(!img.isNull());
    QCOMPARE(img.size(), QSize(480, 260));
}

QTEST_MAIN(TestIntro)
#include "tst_intro.moc"
