/*
 * Drives the player window without decoding any media. The copione of the scripted player works
 * both ways: tests set the duration, size or error it reports, and read back the file opened, the
 * starts, the position and whether it is playing. A test sets NomeFile and then calls
 * Impostacontrolli(), which loads the file and shapes the window, or shows a message and returns
 * false. Only after that are the buttons and the bar worked.
 */
#include "platform/Lettore.h"
#include "platform/Messaggi.h"
#include "record/multimedia/FrmMMplayer.h"
#include "record/multimedia/Multimedia.h"
#include "AmbienteTest.h"

#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QtTest>

// The player of the outcome media with a scripted player device: the
// window's shape for video and audio files, its messages, its buttons.
class TestMMplayer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void durata_data();
    void durata();
    void forma_data();
    void forma();
    void fileMancante();
    void formatoIllegibile();
    void pulsanti();
    void avantiIndietro();

private:
    QString file(const QString &nome);
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
    std::unique_ptr<FabbricaLettoriScriptati> m_lettori;
};

void TestMMplayer::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    m_msg = std::make_unique<MessaggiScriptati>();
    m_lettori = std::make_unique<FabbricaLettoriScriptati>();
    // 65 seconds, long enough to show both minutes and seconds; avantiIndietro() sets its own
    // length.
    m_lettori->copione.durata = 65000;
}

void TestMMplayer::cleanup()
{
    m_lettori.reset();
    m_msg.reset();
    m_amb.reset();
}

// The content is not real media. The file only has to exist, since the scripted player supplies
// everything else.
QString TestMMplayer::file(const QString &nome)
{
    const QString percorso = m_amb->radice() + QLatin1Char('/') + nome;
    ScriviFile(percorso, "dati");
    return percorso;
}

void TestMMplayer::durata_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("testo");
    QTest::newRow("zero") << qint64(0) << "00:00:00";
    // 65999 ms is just short of 66 seconds and must give 00:01:05: fractions are cut off, not
    // rounded.
    QTest::newRow("un minuto e cinque") << qint64(65999) << "00:01:05";
    // 3723 seconds are 3600 + 120 + 3, so each of the three fields gets a different value.
    QTest::newRow("oltre l'ora") << qint64(3723000) << "01:02:03";
}

void TestMMplayer::durata()
{
    QFETCH(qint64, ms);
    QFETCH(QString, testo);
    QCOMPARE(FormattaDurata(ms), testo);
}

// Extensions come in mixed case because the choice between video and audio must not depend on it.
void TestMMplayer::forma_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<bool>("video");
    QTest::newRow("mpeg") << "1_7.MPEG" << true;
    QTest::newRow("avi minuscolo") << "1_8.avi" << true;
    QTest::newRow("mpg") << "clip.Mpg" << true;
    QTest::newRow("wav") << "1_9.wav" << false;
    QTest::newRow("mp3") << "brano.mp3" << false;
}

void TestMMplayer::forma()
{
    QFETCH(QString, nome);
    QFETCH(bool, video);
    // The size is set for audio rows too, so their narrow shape must come from the kind of file
    // and not from a missing size.
    m_lettori->copione.dimensioni = QSize(640, 480);
    TfrmMMplayer p;
    p.NomeFile = file(nome);
    QVERIFY(p.Impostacontrolli());
    QCOMPARE(p.windowTitle(), QStringLiteral("Player multimediale"));
    // The extension is kept with its dot and in capitals: "clip.Mpg" gives ".MPG".
    QCOMPARE(p.Estensione, QLatin1Char('.') + QFileInfo(nome).suffix().toUpper());
    QCOMPARE(m_lettori->copione.file, p.NomeFile);
    QCOMPARE(m_lettori->copione.avvii, 0);  // it does not start by itself
    QCOMPARE(p.pnlVideo->isHidden(), !video);
    const int pulsanti = p.pnlPulsanti->height();
    QVERIFY(pulsanti > 0);
    if (video) {
        QCOMPARE(p.width(), 640);
        // The picture gets its full 480 pixels and the buttons are added below it.
        QCOMPARE(p.height(), 480 + pulsanti);
        QVERIFY(p.maximumWidth() > 640);
    } else {
        QCOMPARE(p.width(), 390);
        QCOMPARE(p.height(), pulsanti);
        // Equal minimum and maximum sizes mean that the audio window cannot be resized, while the
        // video one can grow.
        QCOMPARE(p.minimumSize(), p.maximumSize());
    }
    QVERIFY(m_msg->mostrati().isEmpty());
}

void TestMMplayer::fileMancante()
{
    TfrmMMplayer p;
    p.NomeFile = m_amb->radice() + QStringLiteral("/nessuno.wav");
    QVERIFY(!p.Impostacontrolli());
    QCOMPARE(m_msg->testi(), QStringList{QStringLiteral("Impossibile trovare l'esito multimediale.")});
    // The missing file is noticed before the player is given anything to open.
    QVERIFY(m_lettori->copione.file.isEmpty());
}

void TestMMplayer::formatoIllegibile()
{
    m_lettori->copione.errore = QStringLiteral("decodificatore mancante");
    TfrmMMplayer p;
    p.NomeFile = file(QStringLiteral("1_3.avi"));
    QVERIFY(!p.Impostacontrolli());
    QCOMPARE(m_msg->testi(),
             QStringList{QStringLiteral("Impossibile riprodurre il formato del file.\ndecodificatore mancante")});
}

void TestMMplayer::pulsanti()
{
    TfrmMMplayer p;
    p.NomeFile = file(QStringLiteral("1_9.wav"));
    QVERIFY(p.Impostacontrolli());
    QCOMPARE(p.lblDurata->text(), QStringLiteral("Durata : 00:01:05"));
    QCOMPARE(p.pbPosizione->maximum(), 65000);
    QVERIFY(p.btnPlay->isEnabled());
    for (QToolButton *b : {p.btnPausa, p.btnStop, p.btnAvanti, p.btnIndietro})
        QVERIFY(!b->isEnabled());

    p.btnPlay->click();
    QVERIFY(m_lettori->copione.suona);
    QVERIFY(!p.btnPlay->isEnabled());
    for (QToolButton *b : {p.btnPausa, p.btnStop, p.btnAvanti, p.btnIndietro})
        QVERIFY(b->isEnabled());

    // The position is moved by hand and the refresh called directly, so the test does not wait for
    // a timer.
    m_lettori->copione.posizione = 30500;
    p.AggiornaPosizione();
    QCOMPARE(p.pbPosizione->value(), 30500);
    QCOMPARE(p.lblTrascorso->text(), QStringLiteral("Trascorso : 00:00:30"));
    // The refresh moves the same bar the user drags, so its own change must not be taken for a
    // seek.
    QCOMPARE(m_lettori->copione.posizione, qint64(30500));  // the timer does not seek

    p.btnPausa->click();
    QVERIFY(!m_lettori->copione.suona);
    QVERIFY(p.btnPlay->isEnabled());

    // Moving the bar seeks there and plays.
    p.pbPosizione->setValue(10000);
    QCOMPARE(m_lettori->copione.posizione, qint64(10000));
    QVERIFY(m_lettori->copione.suona);
    QCOMPARE(p.lblTrascorso->text(), QStringLiteral("Trascorso : 00:00:10"));

    p.btnStop->click();
    QVERIFY(!m_lettori->copione.suona);
}

// Each step is 2000 ms: from 10000 forward to 12000, then twice back to 8000, with playback still
// going.
void TestMMplayer::avantiIndietro()
{
    m_lettori->copione.durata = 60000;
    TfrmMMplayer p;
    p.NomeFile = file(QStringLiteral("1_9.avi"));
    QVERIFY(p.Impostacontrolli());
    p.btnPlay->click();
    m_lettori->copione.posizione = 10000;
    p.btnAvanti->click();
    QCOMPARE(m_lettori->copione.posizione, qint64(12000));
    p.btnIndietro->click();
    p.btnIndietro->click();
    QCOMPARE(m_lettori->copione.posizione, qint64(8000));
    QVERIFY(m_lettori->copione.suona);
    // A step back from 1000 would land on -1000, so the position has to stop at 0.
    m_lettori->copione.posizione = 1000;
    p.btnIndietro->click();
    QCOMPARE(m_lettori->copione.posizione, qint64(0));
}

QTEST_MAIN(TestMMplayer)
#include "tst_mmplayer.moc"
