/*
 * Checks that image annotations survive being written to a file and read back, that the annotation
 * file is named after its image, and that damaged or foreign files are refused with a readable
 * message. One set of sample annotations feeds the round trip, supplies the valid bytes that are
 * then corrupted, and pre-fills lists that a read must overwrite. All files go into one temporary
 * directory.
 */
#include "record/immagini/Annotazioni.h"

#include <QtTest>

class TestAnnotazioni : public QObject
{
    Q_OBJECT
private slots:
    void andataERitorno();
    void nomeDelFile_data();
    void nomeDelFile();
    void rifiutaFileEstranei_data();
    void rifiutaFileEstranei();
    void nonScriveInUnaCartellaMancante();

private:
    QTemporaryDir m_dir;
};

namespace {
// Covers six annotation types. It builds equal values on every call, so tests can call it again as
// the expected result.
QList<Annotazione> esempi()
{
    Annotazione mano;
    mano.tipo = TipoAnnotazione::ManoLibera;
    // The fractions 1.5 and 30.25 are exact in binary, so they compare equal after the round trip.
    mano.punti = {{1.5, 2}, {10, 20}, {30.25, 4}, {3000, 2000}};
    mano.penna = QColor(10, 20, 30);
    mano.sfondo = QColor(40, 50, 60, 128);
    Annotazione testo;
    testo.tipo = TipoAnnotazione::Testo;
    testo.punti = {{5, 5}, {200, 80}};
    testo.carattere = {QStringLiteral("Liberation Sans"), 37, true, true, false};
    testo.testo = QStringLiteral("Lesione è già più ampia\nseconda riga ✓");
    QList<Annotazione> tutte{mano, testo};
    for (auto t : {TipoAnnotazione::Linea, TipoAnnotazione::Rettangolo, TipoAnnotazione::RettangoloPieno,
                   TipoAnnotazione::Evidenziatore}) {
        Annotazione a;
        a.tipo = t;
        a.punti = {{0, 0}, {7, 9}};
        tutte << a;
    }
    return tutte;
}
} // namespace

void TestAnnotazioni::andataERitorno()
{
    const QString file = m_dir.filePath(QStringLiteral("12_5.Ann"));
    QString errore;
    QVERIFY2(ScriviAnnotazioni(file, esempi(), &errore), qPrintable(errore));
    // Starts with one element, so a reader that appended would return one too many.
    QList<Annotazione> lette{Annotazione{}};
    QVERIFY2(LeggiAnnotazioni(file, lette, &errore), qPrintable(errore));
    QCOMPARE(lette.size(), esempi().size());
    for (qsizetype i = 0; i < lette.size(); ++i)
        QVERIFY2(lette[i] == esempi()[i], qPrintable(QString::number(i)));
    // Nothing to draw is a file too, and reads back as nothing.
    QVERIFY(ScriviAnnotazioni(file, {}, &errore));
    QVERIFY(LeggiAnnotazioni(file, lette, &errore));
    QVERIFY(lette.isEmpty());
}

void TestAnnotazioni::nomeDelFile_data()
{
    QTest::addColumn<QString>("immagine");
    QTest::addColumn<QString>("annotazioni");
    // The extension is replaced whatever its case, and .Ann is appended when there is none.
    QTest::newRow("jpg") << "/a/b/12_5.Jpg" << "/a/b/12_5.Ann";
    QTest::newRow("bmp") << "/a/b/12_5.bmp" << "/a/b/12_5.Ann";
    QTest::newRow("senza estensione") << "/a/foto" << "/a/foto.Ann";
}

void TestAnnotazioni::nomeDelFile()
{
    QFETCH(QString, immagine);
    QTEST(FileAnnotazioni(immagine), "annotazioni");
}

// Writes a valid file first, then spoils one thing per row, so each refusal has a single cause.
// Going by the rows, byte 5 is the version, the count starts at byte 6 and the first type is at
// byte 10.
void TestAnnotazioni::rifiutaFileEstranei_data()
{
    QTest::addColumn<QByteArray>("contenuto");
    const QString buono = m_dir.filePath(QStringLiteral("buono.Ann"));
    QVERIFY(ScriviAnnotazioni(buono, esempi(), nullptr));
    QFile f(buono);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray valido = f.readAll();
    QTest::newRow("vuoto") << QByteArray();
    // The length is explicit because the text contains zero bytes, where a plain C string would
    // end.
    QTest::newRow("altro programma") << QByteArray("IEVECT\x01\x00\x00\x00 some vector objects", 30);
    QTest::newRow("troncato") << valido.left(valido.size() / 2);
    QTest::newRow("coda in più") << valido + QByteArray("xx");
    QByteArray versione = valido;
    versione[5] = 9;
    QTest::newRow("versione futura") << versione;
    QByteArray tipo = valido;
    tipo[10] = 77;
    QTest::newRow("tipo sconosciuto") << tipo;
    QByteArray quanti = valido;
    quanti[6] = char(0x7f);
    QTest::newRow("conteggio assurdo") << quanti;
}

void TestAnnotazioni::rifiutaFileEstranei()
{
    QFETCH(QByteArray, contenuto);
    const QString file = m_dir.filePath(QStringLiteral("rotto.Ann"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(contenuto);
    f.close();
    // Filled beforehand to prove that a failed read empties the list and leaves no stale
    // annotations.
    QList<Annotazione> lette = esempi();
    QString errore;
    QVERIFY(!LeggiAnnotazioni(file, lette, &errore));
    QVERIFY(lette.isEmpty());
    QVERIFY(errore.startsWith(QStringLiteral("Le annotazioni dell'immagine non sono leggibili")));
}

// The writer does not create the missing folder; it returns false and explains why.
void TestAnnotazioni::nonScriveInUnaCartellaMancante()
{
    QString errore;
    QVERIFY(!ScriviAnnotazioni(m_dir.filePath(QStringLiteral("manca/1_1.Ann")), esempi(), &errore));
    QVERIFY(errore.startsWith(QStringLiteral("Impossibile salvare le annotazioni dell'immagine.")));
}

QTEST_GUILESS_MAIN(TestAnnotazioni)
#include "tst_annotazioni.moc"
