#include "core/routine/Codifica.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The scrambler of the text reports: a cyclic additive key that must never
// change, since reports written with it are read back with it.
class TestCodifica : public QObject
{
    Q_OBJECT
private slots:
    void chiaveFissata();
    void andataERitorno_data();
    void andataERitorno();
    void riportoOltre255();
    void file();
    void fileErrori();
};

void TestCodifica::chiaveFissata()
{
    // 40 zero bytes come out as the key twice: a change of key breaks this.
    QByteArray zeri(40, '\0');
    CodificaTesto(zeri);
    const QByteArray chiave = QByteArray::fromHex("5a17c38e21f46b09d23f904ce712ab7538bd66f1");
    QCOMPARE(zeri.toHex(), (chiave + chiave).toHex());
}

void TestCodifica::andataERitorno_data()
{
    QTest::addColumn<QByteArray>("dati");
    QByteArray tutti;
    for (int i = 0; i < 256; ++i)
        tutti.append(char(i));
    QByteArray rovesciato = tutti;
    std::reverse(rovesciato.begin(), rovesciato.end());
    QTest::newRow("vuoto") << QByteArray();
    QTest::newRow("un byte") << QByteArray("A");
    QTest::newRow("meno di un giro") << QByteArray("referto");
    QTest::newRow("ogni valore") << tutti;
    QTest::newRow("ogni valore rovesciato") << rovesciato.repeated(3);
}

void TestCodifica::andataERitorno()
{
    QFETCH(QByteArray, dati);
    QByteArray t = dati;
    CodificaTesto(t);
    QCOMPARE(t.size(), dati.size());
    if (dati.size() >= 20)
        QVERIFY(t != dati);
    DecodificaTesto(t);
    QCOMPARE(t, dati);
}

void TestCodifica::riportoOltre255()
{
    // 0xFF plus the first key byte 0x5A wraps to 0x59; subtraction brings it back.
    QByteArray t(1, char(0xFF));
    CodificaTesto(t);
    QCOMPARE(quint8(t.at(0)), quint8(0x59));
    DecodificaTesto(t);
    QCOMPARE(quint8(t.at(0)), quint8(0xFF));
    // And from below: 0x10 - 0x5A wraps to 0xB6.
    QByteArray u(1, char(0x10));
    DecodificaTesto(u);
    QCOMPARE(quint8(u.at(0)), quint8(0xB6));
}

void TestCodifica::file()
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.bin"), b = dir.filePath("b.bin"), c = dir.filePath("c.bin");
    QByteArray dati;
    for (int i = 0; i < 1000; ++i)
        dati.append(char(i * 7));
    QFile f(a);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(dati);
    f.close();
    QString errore;
    QVERIFY2(CodificaFile(a, b, true, &errore), qPrintable(errore));
    QFile fb(b);
    QVERIFY(fb.open(QIODevice::ReadOnly));
    QByteArray atteso = dati;
    CodificaTesto(atteso);
    QCOMPARE(fb.readAll(), atteso);
    fb.close();
    QVERIFY2(CodificaFile(b, c, false, &errore), qPrintable(errore));
    QFile fc(c);
    QVERIFY(fc.open(QIODevice::ReadOnly));
    QCOMPARE(fc.readAll(), dati);
    // Nothing else is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

void TestCodifica::fileErrori()
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.bin");
    QString errore;
    QVERIFY(!CodificaFile(dir.filePath("manca.bin"), a, true, &errore));
    QVERIFY(errore.contains("manca.bin"));
    QVERIFY(!QFile::exists(a));
    QFile f(a);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("abc");
    f.close();
    errore.clear();
    QVERIFY(!CodificaFile(a, a, true, &errore));
    QVERIFY(!errore.isEmpty());
    errore.clear();
    QVERIFY(!CodificaFile(a, dir.filePath("non/esiste/b.bin"), true, &errore));
    QVERIFY(!errore.isEmpty());
    QFile g(a);
    QVERIFY(g.open(QIODevice::ReadOnly));
    QCOMPARE(g.readAll(), QByteArray("abc"));
}

QTEST_GUILESS_MAIN(TestCodifica)
#include "tst_codifica.moc"
