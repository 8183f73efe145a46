/*
 * Calls CreaFileRapporto directly with a chosen instant, offset and pid, so no real crash or
 * system clock is involved. The helper crea closes the descriptor and reduces the outcome to a
 * bare file name, which the tests compare with a table of worked dates and with Qt's own calendar.
 * The remaining tests cover a name already taken, an unusable folder and a short buffer. Each test
 * function works in a fresh temporary folder, since a leftover file would change the next name.
 */
#include "platform/GestoreCrash.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {
// The fields are read as UTC, so the machine's time zone cannot shift the expected names.
long long ms(int anno, int mese, int giorno, int ore, int minuti, int secondi, int milli)
{
    return QDateTime(QDate(anno, mese, giorno), QTime(ore, minuti, secondi, milli), Qt::UTC).toMSecsSinceEpoch();
}

// Creates a report file and gives its name ('' when none was created).
QString crea(const QString &cartella, long long istante, long scarto, long pid)
{
    char percorso[4096];
    const int fd = CreaFileRapporto(QFile::encodeName(cartella).constData(), istante, scarto, pid, percorso,
                                    sizeof percorso);
    if (fd < 0)
        return QString();
    ::close(fd);
    const QString p = QFile::decodeName(percorso);
    // A file made outside the folder comes back with a prefix and its full path, so the comparison
    // fails and shows where it went.
    return QFileInfo(p).path() == cartella ? QFileInfo(p).fileName() : QStringLiteral("<altrove> ") + p;
}
}

class TestGestoreCrash : public QObject
{
    Q_OBJECT
private slots:
    void nomeConDataEOra_data();
    void nomeConDataEOra();
    void calendarioComeQt();
    void maiSovrascritto();
    void cartellaNonScrivibile();
};

void TestGestoreCrash::nomeConDataEOra_data()
{
    QTest::addColumn<long long>("istante");
    // Seconds added to the UTC instant before the date is split up: 23:59:59.999 on 29 February
    // 2024 plus 3600 gives 00:59:59.999 on 1 March.
    QTest::addColumn<int>("scarto");
    QTest::addColumn<int>("pid");
    QTest::addColumn<QString>("nome");
    QTest::newRow("epoca") << 0LL << 0 << 1 << "BugReport-19700101-000000-000-1.txt";
    QTest::newRow("ora legale, giorno bisestile") << ms(2024, 2, 29, 23, 59, 59, 999) << 3600 << 4242
                                                  << "BugReport-20240301-005959-999-4242.txt";
    QTest::newRow("ultimo dell'anno, scarto negativo") << ms(2025, 1, 1, 0, 30, 0, 5) << -3600 << 7
                                                       << "BugReport-20241231-233000-005-7.txt";
    // 2000 divides by 400, so it keeps its 29 February, unlike other century years such as 2100.
    QTest::newRow("bisestile secolare") << ms(2000, 2, 29, 12, 0, 0, 0) << 0 << 99 << "BugReport-20000229-120000-000-99.txt";
    QTest::newRow("estate italiana") << ms(2023, 7, 14, 22, 5, 9, 120) << 7200 << 31337
                                     << "BugReport-20230715-000509-120-31337.txt";
}

void TestGestoreCrash::nomeConDataEOra()
{
    QFETCH(long long, istante);
    QFETCH(int, scarto);
    QFETCH(int, pid);
    QFETCH(QString, nome);
    QTemporaryDir dir;
    QCOMPARE(crea(dir.path(), istante, scarto, pid), nome);
    // The name alone is not enough: the file must really be on disk.
    QVERIFY(QFileInfo::exists(dir.filePath(nome)));
}

void TestGestoreCrash::calendarioComeQt()
{
    // The handler's own calendar arithmetic against Qt's, over two centuries.
    QTemporaryDir dir;
    // The fixed seed repeats the same 2000 cases on every run, so a failure can be reproduced.
    QRandomGenerator caso(20240229);
    const long long da = ms(1970, 1, 1, 0, 0, 0, 0), a = ms(2170, 1, 1, 0, 0, 0, 0);
    for (int i = 0; i < 2000; ++i) {
        const long long istante = da + static_cast<long long>(caso.bounded(quint64(a - da)));
        // bounded(57) gives 0 to 56, so the offset runs from -28 to 28 half hours, that is -14 to
        // +14 hours.
        const int scarto = (caso.bounded(57) - 28) * 1800;
        // The loop counter serves as pid and keeps every name unique in the shared folder; a
        // repeated name would gain a numeric suffix and no longer match.
        const QString atteso = QStringLiteral("BugReport-")
            + QDateTime::fromMSecsSinceEpoch(istante, Qt::OffsetFromUTC, scarto).toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"))
            + QStringLiteral("-%1.txt").arg(i + 1);
        QCOMPARE(crea(dir.path(), istante, scarto, i + 1), atteso);
    }
}

void TestGestoreCrash::maiSovrascritto()
{
    // Two crashes in the same millisecond of the same process: the first
    // report stays as it was, the later ones get names of their own.
    QTemporaryDir dir;
    const long long istante = ms(2024, 5, 6, 7, 8, 9, 10);
    const QString primo = crea(dir.path(), istante, 0, 500);
    QCOMPARE(primo, QStringLiteral("BugReport-20240506-070809-010-500.txt"));
    {
        QFile f(dir.filePath(primo));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Known content makes a later truncation or overwrite visible.
        f.write("primo rapporto");
    }
    QCOMPARE(crea(dir.path(), istante, 0, 500), QStringLiteral("BugReport-20240506-070809-010-500-2.txt"));
    QCOMPARE(crea(dir.path(), istante, 0, 500), QStringLiteral("BugReport-20240506-070809-010-500-3.txt"));
    QFile f(dir.filePath(primo));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("primo rapporto"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

void TestGestoreCrash::cartellaNonScrivibile()
{
    QTemporaryDir dir;
    QCOMPARE(crea(dir.filePath(QStringLiteral("non esiste")), 0, 0, 1), QString());
    // An empty folder must fail too, rather than leave a report somewhere else.
    QCOMPARE(crea(QString(), 0, 0, 1), QString());
    // A path that does not fit the buffer is refused, not cut short.
    char corto[16];
    // The file name alone takes 35 characters, so 16 bytes cannot hold the path; the last check
    // shows that nothing was created before the refusal.
    QCOMPARE(CreaFileRapporto(QFile::encodeName(dir.path()).constData(), 0, 0, 1, corto, sizeof corto), -1);
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

QTEST_GUILESS_MAIN(TestGestoreCrash)
#include "tst_gestorecrash.moc"
