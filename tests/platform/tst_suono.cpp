#include "platform/Suono.h"
#include "AmbienteTest.h"

#include <QtEndian>
#include <QtTest>

// The reminder chime and the sound seam: the chime is a well-formed, short,
// audible WAV file that the build puts beside the program; the seam plays
// it, stays silent on a file that is missing or not a sound, and lets a test
// see what was asked to play.
class TestSuono : public QObject
{
    Q_OBJECT
private slots:
    void campanelloValido();
    void campanelloNellaCartellaDelProgramma();
    void suoniScriptati();
    void fileMancanteONonValido_data();
    void fileMancanteONonValido();
};

namespace {
quint16 u16(const QByteArray &b, int pos) { return qFromLittleEndian<quint16>(b.constData() + pos); }
quint32 u32(const QByteArray &b, int pos) { return qFromLittleEndian<quint32>(b.constData() + pos); }
}

void TestSuono::campanelloValido()
{
    const QByteArray wav = CreaCampanelloWav();
    QVERIFY(wav.size() > 44);
    QCOMPARE(wav.mid(0, 4), QByteArray("RIFF"));
    QCOMPARE(u32(wav, 4), quint32(wav.size() - 8));
    QCOMPARE(wav.mid(8, 4), QByteArray("WAVE"));
    QCOMPARE(wav.mid(12, 4), QByteArray("fmt "));
    QCOMPARE(u32(wav, 16), 16u);        // plain PCM format chunk
    QCOMPARE(u16(wav, 20), quint16(1)); // PCM
    QCOMPARE(u16(wav, 22), quint16(1)); // mono
    const quint32 frequenza = u32(wav, 24);
    QVERIFY(frequenza >= 8000 && frequenza <= 48000);
    QCOMPARE(u32(wav, 28), frequenza * 2);
    QCOMPARE(u16(wav, 32), quint16(2));
    QCOMPARE(u16(wav, 34), quint16(16));
    QCOMPARE(wav.mid(36, 4), QByteArray("data"));
    const quint32 byteDati = u32(wav, 40);
    QCOMPARE(byteDati, quint32(wav.size() - 44));

    // About a second, clearly audible, never clipped, and it starts and ends
    // in silence (no click).
    const double secondi = double(byteDati) / 2 / frequenza;
    QVERIFY2(secondi >= 0.7 && secondi <= 1.5, qPrintable(QString::number(secondi)));
    const int campioni = int(byteDati / 2);
    int picco = 0;
    for (int i = 0; i < campioni; ++i)
        picco = std::max(picco, std::abs(int(qint16(u16(wav, 44 + 2 * i)))));
    QVERIFY(picco > 8000);
    QVERIFY(picco < 32767);
    QVERIFY(std::abs(int(qint16(u16(wav, 44)))) < 200);
    QVERIFY(std::abs(int(qint16(u16(wav, 44 + 2 * (campioni - 1))))) < 200);
}

void TestSuono::campanelloNellaCartellaDelProgramma()
{
    // The build's generator wrote the same chime into the program's local
    // media folder.
    QFile file(QStringLiteral(CAMPANELLO_WAV));
    QVERIFY2(file.open(QIODevice::ReadOnly), CAMPANELLO_WAV);
    QCOMPARE(QFileInfo(file.fileName()).fileName(), QLatin1String(kNomeFileCampanello));
    QCOMPARE(QFileInfo(file.fileName()).dir().dirName(), QStringLiteral("MMLocali"));
    QCOMPARE(file.readAll(), CreaCampanelloWav());
}

void TestSuono::suoniScriptati()
{
    {
        SuoniScriptati suoni;
        RiproduciSuono(QStringLiteral("/percorso/REMINDER.WAV"));
        RiproduciSuono(QStringLiteral("/altro/suono.wav"));
        QCOMPARE(suoni.suonati, (QStringList{"/percorso/REMINDER.WAV", "/altro/suono.wav"}));
    }
    // Restored: the system's player, which finds nothing to play here.
    RiproduciSuono(QStringLiteral("/percorso/REMINDER.WAV"));
}

void TestSuono::fileMancanteONonValido_data()
{
    QTest::addColumn<QByteArray>("contenuto");
    QTest::addColumn<bool>("crea");
    QTest::newRow("mancante") << QByteArray() << false;
    QTest::newRow("non un suono") << QByteArray("questo non è un file WAV") << true;
    QTest::newRow("vuoto") << QByteArray() << true;
}

void TestSuono::fileMancanteONonValido()
{
    QFETCH(QByteArray, contenuto);
    QFETCH(bool, crea);
    AmbienteTest ambiente;
    const QString file = ambiente.radice() + QStringLiteral("/MMLocali/REMINDER.WAV");
    if (crea)
        QVERIFY(ScriviFile(file, contenuto));
    // Silent: no message box (none is installed to answer one) and no crash.
    RiproduciSuono(file);
    QCoreApplication::processEvents();
}

QTEST_MAIN(TestSuono)
#include "tst_suono.moc"
