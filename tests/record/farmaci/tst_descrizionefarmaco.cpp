/*
 * Checks how a stored drug name becomes the one shown: the table gives stored and expected text,
 * and one test runs the formatter on each row.
 */
#include "record/farmaci/DescrizioneFarmaco.h"

#include <QtTest>

class TestDescrizioneFarmaco : public QObject
{
    Q_OBJECT
private slots:
    void formatta_data();
    void formatta();
};

void TestDescrizioneFarmaco::formatta_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("mostrato");

    QTest::newRow("lettere, cifre, lettere") << "XYZ500MG" << "XYZ 500 MG";
    QTest::newRow("cifre in fondo") << "ABC10" << "ABC 10";
    // In "A5B" the space goes in before the 5; the boundary between 5 and B, right after that
    // insertion, is then passed over.
    QTest::newRow("confine subito dopo un inserimento") << "A5B" << "A 5B";
    QTest::newRow("cifre in testa") << "10MG" << "10 MG";
    QTest::newRow("minuscole") << "abc10mg" << "abc 10 mg";
    QTest::newRow("asterischi come spazi") << "ASPIRINA*500MG*20CPR" << "ASPIRINA 500 MG 20 CPR";
    QTest::newRow("due asterischi, uno spazio") << "TACHIPIRINA**500" << "TACHIPIRINA 500";
    // Blanks are merged in pairs and in one pass: two give 1, three give 1 + 1 = 2, four give 2.
    QTest::newRow("tre spazi ne lasciano due") << "A***B" << "A  B";
    QTest::newRow("quattro spazi ne lasciano due") << "A    B" << "A  B";
    QTest::newRow("già separato") << "XYZ 500 MG" << "XYZ 500 MG";
    QTest::newRow("lettere accentate non sono lettere") << "È5" << "È5";
    QTest::newRow("due caratteri") << "5A" << "5A";
    QTest::newRow("un carattere") << "5" << "5";
    QTest::newRow("vuoto") << "" << "";
    QTest::newRow("virgola decimale") << "XYZ2,5MG" << "XYZ 2,5 MG";
}

void TestDescrizioneFarmaco::formatta()
{
    QFETCH(QString, stored);
    QFETCH(QString, mostrato);
    QCOMPARE(FormattaDescrizioneFarmaco(stored), mostrato);
}

// No application object is needed, as the formatter works on strings alone.
QTEST_APPLESS_MAIN(TestDescrizioneFarmaco)
#include "tst_descrizionefarmaco.moc"
