#include "platform/Processi.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Whether a started process still runs its program, as the real system
// answers it, and the scripted provider that stands in for it elsewhere.
class TestProcessi : public QObject
{
    Q_OBJECT
private slots:
    void processoInEsecuzione_data();
    void processoInEsecuzione();
    void collegamentoAlProgramma();
    void avviiRegistrati();
};

void TestProcessi::processoInEsecuzione_data()
{
    QTest::addColumn<qint64>("pid");
    QTest::addColumn<QString>("programma");
    QTest::addColumn<bool>("atteso");
    const qint64 questo = QCoreApplication::applicationPid();
    const QString eseguibile = QCoreApplication::applicationFilePath();
    QTest::newRow("questo programma") << questo << eseguibile << true;
    // The same pid running another program: a pid handed on does not count.
    QTest::newRow("un altro programma") << questo << QStringLiteral("/bin/sh") << false;
    QTest::newRow("programma inesistente") << questo << QStringLiteral("/non/esiste/Scrivela") << false;
    QTest::newRow("nessun pid") << qint64(0) << eseguibile << false;
    // Above the kernel's largest pid (4194304): no process can have it.
    QTest::newRow("pid inesistente") << qint64(99999999) << eseguibile << false;
}

void TestProcessi::processoInEsecuzione()
{
    QFETCH(qint64, pid);
    QFETCH(QString, programma);
    QFETCH(bool, atteso);
    QCOMPARE(ProcessoInEsecuzione(pid, programma), atteso);
}

void TestProcessi::collegamentoAlProgramma()
{
    // A link to the program names the same file.
    QTemporaryDir dir;
    const QString collegamento = dir.path() + QStringLiteral("/collegamento");
    QVERIFY(QFile::link(QCoreApplication::applicationFilePath(), collegamento));
    QVERIFY(ProcessoInEsecuzione(QCoreApplication::applicationPid(), collegamento));
}

void TestProcessi::avviiRegistrati()
{
    ProcessiRegistrati processi;
    qint64 primo = 0, secondo = 0;
    QVERIFY(AvviaProgramma(QStringLiteral("/opt/a"), {QStringLiteral("x y")}, QStringLiteral("/opt"), &primo));
    QVERIFY(AvviaProgramma(QStringLiteral("/opt/b"), {}, QString(), &secondo));
    QVERIFY(primo > 0);
    QVERIFY(secondo > 0 && secondo != primo);
    QCOMPARE(processi.avvii.size(), 2);
    QCOMPARE(processi.avvii[0].argomenti, QStringList{"x y"});
    QCOMPARE(processi.avvii[0].pid, primo);
    QVERIFY(ProcessoInEsecuzione(primo, QStringLiteral("/opt/a")));
    QVERIFY(!ProcessoInEsecuzione(primo, QStringLiteral("/opt/b")));

    processi.vivi.remove(primo);
    QVERIFY(!ProcessoInEsecuzione(primo, QStringLiteral("/opt/a")));

    processi.esito = false;
    qint64 fallito = 77;
    QVERIFY(!AvviaProgramma(QStringLiteral("/opt/a"), {}, QString(), &fallito));
    QCOMPARE(fallito, qint64(0));
}

QTEST_GUILESS_MAIN(TestProcessi)
#include "tst_processi.moc"
