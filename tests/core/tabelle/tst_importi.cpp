// Money in ten-thousandths of a euro: rounding to the cent, products and
// percentages, and the amount as invoices show it.
#include "core/tabelle/PersTabelle.h"

#include <QTest>

// One euro is 10000 units and one cent is 100, so rounding to the cent means rounding to a
// multiple of 100. Amounts are qint64 throughout, and no floating point value appears in the
// expectations.
class TestImporti : public QObject
{
    Q_OBJECT
private slots:
    void arrotondaAlCentesimo_data();
    void arrotondaAlCentesimo();
    void percentuale_data();
    void percentuale();
    void perQuantita();
    void testoEuro_data();
    void testoEuro();
    void testoImportoInvariato();
};

void TestImporti::arrotondaAlCentesimo_data()
{
    QTest::addColumn<qint64>("importo");
    QTest::addColumn<qint64>("atteso");
    QTest::newRow("già al centesimo") << qint64(123400) << qint64(123400);
    QTest::newRow("sotto la metà") << qint64(12349) << qint64(12300);
    QTest::newRow("la metà sale") << qint64(12350) << qint64(12400);
    QTest::newRow("sopra la metà") << qint64(12351) << qint64(12400);
    // Halves move away from zero on both sides, so an amount and its negative round to opposite
    // values: 12350 gives 12400 and -12350 gives -12400.
    QTest::newRow("negativo, la metà si allontana da zero") << qint64(-12350) << qint64(-12400);
    QTest::newRow("negativo sotto la metà") << qint64(-12349) << qint64(-12300);
    QTest::newRow("zero") << qint64(0) << qint64(0);
    QTest::newRow("mezzo centesimo") << qint64(50) << qint64(100);
}

void TestImporti::arrotondaAlCentesimo()
{
    QFETCH(qint64, importo);
    QFETCH(qint64, atteso);
    QCOMPARE(ArrotondaAlCentesimo(importo), atteso);
}

void TestImporti::percentuale_data()
{
    QTest::addColumn<qint64>("importo");
    QTest::addColumn<int>("percentuale");
    QTest::addColumn<qint64>("atteso");
    QTest::newRow("22% di 100") << qint64(1000000) << 22 << qint64(220000);
    // 0,125 euro: the half cent goes up.
    QTest::newRow("20% di 0,625") << qint64(6250) << 20 << qint64(1300);
    // Guards against rounding twice. 6249 x 20 / 100 = 1249.8 must go straight to 1200; rounding
    // it to 1250 first would then push it up to 1300.
    QTest::newRow("20% di 0,6249") << qint64(6249) << 20 << qint64(1200);
    QTest::newRow("4% di 33,33") << qint64(333300) << 4 << qint64(13300);
    QTest::newRow("negativo") << qint64(-6250) << 20 << qint64(-1300);
    QTest::newRow("zero per cento") << qint64(999999) << 0 << qint64(0);
    // Even at 100 per cent the result is brought to the cent, so it can differ from the amount:
    // 12345 becomes 12300.
    QTest::newRow("cento per cento si arrotonda") << qint64(12345) << 100 << qint64(12300);
    // The intermediate product is about 9.9 x 10^14, which needs 64 bits.
    QTest::newRow("importo grande") << qint64(9999999990000) << 99 << qint64(9899999990100);
}

void TestImporti::percentuale()
{
    QFETCH(qint64, importo);
    QFETCH(int, percentuale);
    QFETCH(qint64, atteso);
    QCOMPARE(PercentualeImporto(importo, percentuale), atteso);
}

void TestImporti::perQuantita()
{
    // Unlike percentages, quantities keep the ten-thousandths: 3 x 1,2345 stays 3,7035 and is not
    // rounded to 3,70.
    QCOMPARE(ImportoPerQuantita(12345, 3), qint64(37035));
    QCOMPARE(ImportoPerQuantita(500000, 100), qint64(50000000));
    QCOMPARE(ImportoPerQuantita(-2500, 2), qint64(-5000));
}

void TestImporti::testoEuro_data()
{
    QTest::addColumn<qint64>("importo");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("migliaia") << qint64(12345600) << QStringLiteral("€ 1.234,56");
    QTest::newRow("milioni") << qint64(12345678900000) << QStringLiteral("€ 1.234.567.890,00");
    QTest::newRow("sotto mille") << qint64(9990000) << QStringLiteral("€ 999,00");
    QTest::newRow("esattamente mille") << qint64(10000000) << QStringLiteral("€ 1.000,00");
    QTest::newRow("zero") << qint64(0) << QStringLiteral("€ 0,00");
    QTest::newRow("bollo") << qint64(18100) << QStringLiteral("€ 1,81");
    QTest::newRow("centesimi arrotondati") << qint64(12350) << QStringLiteral("€ 1,24");
    QTest::newRow("negativo") << qint64(-12345600) << QStringLiteral("€ -1.234,56");
    // Rounding happens before the sign is written: -49 rounds to 0 and must not be shown as -0,00.
    QTest::newRow("meno di un centesimo negativo") << qint64(-49) << QStringLiteral("€ 0,00");
}

void TestImporti::testoEuro()
{
    QFETCH(qint64, importo);
    QFETCH(QString, atteso);
    QCOMPARE(TestoEuro(importo), atteso);
}

// The tables editor's format stays as its callers read it.
void TestImporti::testoImportoInvariato()
{
    // Two decimals when the amount is a whole number of cents, four otherwise, with neither
    // thousands separator nor euro sign.
    QCOMPARE(TestoImporto(12345000), QStringLiteral("1234,50"));
    QCOMPARE(TestoImporto(1250), QStringLiteral("0,1250"));
    qint64 letto = 0;
    // Reading accepts the point as thousands separator and returns the amount through the second
    // argument; the result only tells whether the text was valid.
    QVERIFY(LeggiImporto(QStringLiteral("1.234,56"), letto));
    QCOMPARE(letto, qint64(12345600));
}

// Only arithmetic and strings are tested, so no GUI application is created.
QTEST_GUILESS_MAIN(TestImporti)
#include "tst_importi.moc"
