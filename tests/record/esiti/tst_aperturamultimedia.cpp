/*
 * Checks the multimedia calls in both states of the registration point. With nothing registered,
 * each call only shows a message and leaves its result empty or false. With callbacks registered,
 * the same calls hand over their arguments and return what the callbacks produce. The second test
 * clears the callbacks at its end, and the first one needs none to be present.
 */
#include "record/esiti/AperturaMultimedia.h"
#include "platform/Messaggi.h"

#include <QtTest>

// The media windows are reached through registrations: without them the
// outcome editor says so, with them the calls reach the registered window.
class TestAperturaMultimedia : public QObject
{
    Q_OBJECT
private slots:
    void senzaRegistrazioni();
    void conRegistrazioni();
};

void TestAperturaMultimedia::senzaRegistrazioni()
{
    MessaggiScriptati msg;
    QList<NuovoElementoMM> nuovi;
    // The ID source could supply 1, yet no element may be added.
    AcquisisciMM(nullptr, [] { return qint64(1); }, nuovi);
    QVERIFY(!ModificaImmagineMM(nullptr, QStringLiteral("x.jpg")));
    RiproduciMM(nullptr, QStringLiteral("x.wav"));
    QVERIFY(nuovi.isEmpty());
    // Three calls, three identical messages: one from each.
    QCOMPARE(msg.testi(), QStringList(3, QStringLiteral("La funzione non è ancora disponibile.")));
}

void TestAperturaMultimedia::conRegistrazioni()
{
    MessaggiScriptati msg;
    RegistraAcquisizioneMM([](QWidget *, const std::function<qint64()> &prossimoID, QList<NuovoElementoMM> &nuovi) {
        NuovoElementoMM e;
        e.IDEsitoMM = prossimoID();
        e.TipoMM = QLatin1Char('A');
        e.Descrizione = QStringLiteral("Voce");
        nuovi << e;
    });
    QString modificato, riprodotto;
    // Captures locals by reference, so it must not stay registered after this method ends.
    RegistraEditorImmagineMM([&](QWidget *, const QString &file, QString *) {
        modificato = file;
        return true;
    });
    RegistraLettoreMM([&](QWidget *, const QString &file) { riprodotto = file; });

    QList<NuovoElementoMM> nuovi;
    AcquisisciMM(nullptr, [] { return qint64(42); }, nuovi);
    QCOMPARE(nuovi.size(), 1);
    QCOMPARE(nuovi[0].IDEsitoMM, qint64(42));
    QVERIFY(ModificaImmagineMM(nullptr, QStringLiteral("a.jpg")));
    QCOMPARE(modificato, QStringLiteral("a.jpg"));
    RiproduciMM(nullptr, QStringLiteral("b.wav"));
    QCOMPARE(riprodotto, QStringLiteral("b.wav"));
    QVERIFY(msg.testi().isEmpty());

    // An empty function takes the registration back.
    RegistraAcquisizioneMM({});
    RegistraEditorImmagineMM({});
    RegistraLettoreMM({});
}

QTEST_MAIN(TestAperturaMultimedia)
#include "tst_aperturamultimedia.moc"
