#include "platform/Lettore.h"
#include "platform/Scanner.h"
#include "platform/Videocamera.h"

#include <QApplication>
#include <QtTest>

// The system's camera backend on a machine without devices (as the build
// machines are) refuses to open; a scripted scanner stands in for the
// system's only while it lives. (The system's scanner list is not asked
// here: SANE probes the network for scanners, which no test should wait on.)
class TestPeriferiche : public QObject
{
    Q_OBJECT
private slots:
    void videocameraDiSistema();
    void scriptatoRipristina();
};

void TestPeriferiche::videocameraDiSistema()
{
    auto camera = NuovaVideocamera();
    const QStringList sorgenti = camera->sorgenti();
    QString errore;
    if (sorgenti.isEmpty()) {
        QVERIFY(!camera->apri(0, nullptr, errore));
        QCOMPARE(errore, QStringLiteral("La periferica di acquisizione non è disponibile."));
    }
    QVERIFY(!camera->inRegistrazione());
}

void TestPeriferiche::scriptatoRipristina()
{
    Scanner *sistema = &ScannerCorrente();
    {
        ScannerScriptato s;
        s.elenco = QStringList{"Scanner piano"};
        QCOMPARE(&ScannerCorrente(), static_cast<Scanner *>(&s));
        QCOMPARE(ScannerCorrente().sorgenti(), s.elenco);
    }
    QCOMPARE(&ScannerCorrente(), sistema);
}

QTEST_MAIN(TestPeriferiche)
#include "tst_periferiche.moc"
