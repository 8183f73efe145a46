/*
 * Checks the speed list offered for a blank disc and the text shown when an image is larger than
 * the room left on it. Each data method fills a table whose rows Qt Test hands one at a time to
 * the slot of the same name, which fetches the columns by name and compares the function's result
 * with them. Both functions are called directly with plain numbers, so the cases need neither a
 * drive nor a disc.
 */
#include "core/backup/Masterizzazione.h"

#include <QtTest>

class TestMasterizzazione : public QObject
{
    Q_OBJECT
private slots:
    void elenco_data();
    void elenco();
    void spazioInsufficiente_data();
    void spazioInsufficiente();
};

void TestMasterizzazione::elenco_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QList<int>>("velocitaUnita");
    QTest::addColumn<QStringList>("testi");
    QTest::addColumn<QList<int>>("velocita");
    // The factor in a label is the speed divided by the medium's single speed and rounded: 7056 /
    // 176.4 gives 40X on a CD, 22160 / 1385 gives 16X on a DVD. "Max" heads the list with speed 0.
    QTest::newRow("CD") << int(TipoSupporto::CD) << QList<int>{7056, 5645, 4234, 2822, 1411}
                        << QStringList{"Max", "40X (7.056 KB/s)", "32X (5.645 KB/s)", "24X (4.234 KB/s)",
                                       "16X (2.822 KB/s)", "8X (1.411 KB/s)"}
                        << QList<int>{0, 7056, 5645, 4234, 2822, 1411};
    // The drive's list need not come sorted.
    QTest::newRow("DVD") << int(TipoSupporto::DVD) << QList<int>{5540, 22160, 11080, 16620}
                         << QStringList{"Max", "16X (22.160 KB/s)", "12X (16.620 KB/s)", "8X (11.080 KB/s)",
                                        "4X (5.540 KB/s)"}
                         << QList<int>{0, 22160, 16620, 11080, 5540};
    // Speeds closer than a step: the drive is asked for less and less and
    // settles on what it has, each kept once.
    QTest::newRow("DVD fitto") << int(TipoSupporto::DVD) << QList<int>{2770, 2500, 1385}
                               << QStringList{"Max", "2X (2.770 KB/s)", "1X (1.385 KB/s)"}
                               << QList<int>{0, 2770, 1385};
    QTest::newRow("una sola") << int(TipoSupporto::CD) << QList<int>{706}
                              << QStringList{"Max", "4X (706 KB/s)"} << QList<int>{0, 706};
    // A drive that reports no speed still gets one entry, so the list is never empty here.
    QTest::newRow("nessuna") << int(TipoSupporto::DVD) << QList<int>{} << QStringList{"Max"} << QList<int>{0};
}

void TestMasterizzazione::elenco()
{
    QFETCH(int, tipo);
    QFETCH(QList<int>, velocitaUnita);
    QFETCH(QStringList, testi);
    QFETCH(QList<int>, velocita);
    QStringList t;
    QList<int> v;
    // Texts and speeds are split into two lists so that a failed comparison tells which of the two
    // differs and at which index.
    for (const VoceVelocita &voce : ElencoVelocita(TipoSupporto(tipo), velocitaUnita)) {
        t << voce.testo;
        v << voce.velocita;
    }
    QCOMPARE(t, testi);
    QCOMPARE(v, velocita);
}

void TestMasterizzazione::spazioInsufficiente_data()
{
    QTest::addColumn<qint64>("immagine");
    QTest::addColumn<qint64>("liberi");
    QTest::addColumn<QString>("testo");
    // Both arguments count sectors of 2 KB, and the text gives kilobytes: 359847 * 2 = 719694 and
    // 180000 * 2 = 360000.
    QTest::newRow("CD pieno a metà") << qint64(359847) << qint64(180000)
                                     << "Spazio su disco insufficiente 719694KB ,  Disponibili 360000KB";
    QTest::newRow("disco chiuso") << qint64(10) << qint64(0) << "Spazio su disco insufficiente 20KB ,  Disponibili 0KB";
}

void TestMasterizzazione::spazioInsufficiente()
{
    QFETCH(qint64, immagine);
    QFETCH(qint64, liberi);
    QFETCH(QString, testo);
    QCOMPARE(TestoSpazioInsufficiente(immagine, liberi), testo);
}

QTEST_MAIN(TestMasterizzazione)
#include "tst_masterizzazione.moc"
