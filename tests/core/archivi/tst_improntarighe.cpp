// The marks SQLite folds rows into for the windows that look whether what
// they show has changed: values that differ make marks that differ, the
// order rows are visited in does not count, and any connection gets the
// functions at its first use.
#include "core/archivi/ImprontaRighe.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// Two connections to one file play two programs: A takes the marks, as a window would, and B
// changes the rows behind its back.
class TestImprontaRighe : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void valoriDiversi_data();
    void valoriDiversi();
    void insiemeDiRighe();

private:
    QVariant valore(const QString &sql, const char *connessione = "A");

    // Lives as long as the test object, so the database file passes from one test function to the
    // next.
    QTemporaryDir m_dir;
};

void TestImprontaRighe::init()
{
    for (const char *nome : {"A", "B"}) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(nome));
        db.setDatabaseName(m_dir.filePath(QStringLiteral("archivio.mdb")));
        QVERIFY(db.open());
    }
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("A")));
    // The file may still hold the table of the previous test, so it is made anew with known rows.
    QVERIFY(q.exec(QStringLiteral("DROP TABLE IF EXISTS Valori")));
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE Valori (ID INTEGER PRIMARY KEY, Numero REAL, Testo TEXT)")));
    // One row lacks its number and another its text, so the marks of whole rows also meet NULL.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO Valori VALUES (1, 90.5, 'a'), (2, NULL, 'b'), (3, 7, NULL)")));
}

void TestImprontaRighe::cleanup()
{
    // No member keeps a connection or a query, so nothing refers to the two names when they are
    // removed.
    QSqlDatabase::removeDatabase(QStringLiteral("A"));
    QSqlDatabase::removeDatabase(QStringLiteral("B"));
}

// Statements that use the mark functions go through PreparaConImpronte instead of a plain prepare,
// whichever connection they run on.
QVariant TestImprontaRighe::valore(const QString &sql, const char *connessione)
{
    QSqlQuery q(QSqlDatabase::database(QLatin1String(connessione)));
    QString errore;
    // Any failure ends the test program, so a NULL returned from here is a real result of SQLite
    // and never a hidden error.
    if (!PreparaConImpronte(q, sql, &errore) || !q.exec() || !q.next())
        qFatal("%s: %s %s", qPrintable(sql), qPrintable(errore), qPrintable(q.lastError().text()));
    return q.value(0);
}

void TestImprontaRighe::valoriDiversi_data()
{
    // Each column holds SQL text pasted between the parentheses of the call, so one cell can carry
    // several arguments.
    QTest::addColumn<QString>("uno");
    QTest::addColumn<QString>("altro");
    QTest::newRow("vuoto e NULL") << "''" << "NULL";
    QTest::newRow("zero e NULL") << "0" << "NULL";
    QTest::newRow("numero e testo") << "0" << "'0'";
    // SQL holds these two equal; the mark has to keep the storage type apart as well.
    QTest::newRow("intero e reale") << "1" << "1.0";
    // Between 64 and 128 doubles lie about 1.4e-14 apart, so the second literal becomes the very
    // next value after 90.5.
    QTest::newRow("reali vicini") << "90.5" << "90.50000000000001";
    QTest::newRow("testi vicini") << "'Rossi Mario'" << "'Rossi Maria'";
    QTest::newRow("testi lunghi vicini") << "'Via della Repubblica, 120'" << "'Via della Repubblica, 121'";
    // Both pairs join to "abc"; only a mark that keeps where each value ends can tell them apart.
    QTest::newRow("confine fra i valori") << "'ab', 'c'" << "'a', 'bc'";
    QTest::newRow("ordine dei valori") << "1, 2" << "2, 1";
    QTest::newRow("un valore in più") << "1" << "1, NULL";
}

void TestImprontaRighe::valoriDiversi()
{
    QFETCH(QString, uno);
    QFETCH(QString, altro);
    const QVariant a = valore(QStringLiteral("SELECT ocupra_impronta(%1)").arg(uno));
    const QVariant b = valore(QStringLiteral("SELECT ocupra_impronta(%1)").arg(altro));
    QVERIFY(!a.isNull() && !b.isNull());
    QVERIFY(a != b);
    // The same values give the same mark again; without this, a mark that changed at every call
    // would pass the checks above.
    QCOMPARE(valore(QStringLiteral("SELECT ocupra_impronta(%1)").arg(uno)), a);
}

void TestImprontaRighe::insiemeDiRighe()
{
    const QString tutte = QStringLiteral("SELECT ocupra_impronte(ID, Numero, Testo) FROM Valori");
    const QVariant prima = valore(tutte);
    QVERIFY(!prima.isNull());
    // Visited in another order, the same rows.
    QCOMPARE(valore(QStringLiteral("SELECT ocupra_impronte(ID, Numero, Testo) FROM"
                                   " (SELECT * FROM Valori ORDER BY ID DESC)")),
             prima);
    // A set without rows gives NULL, not a mark of zero, and the invalid value of ImprontaDiInteri
    // for an empty list matches it.
    QVERIFY(valore(QStringLiteral("SELECT ocupra_impronte(ID) FROM Valori WHERE ID > 9")).isNull());
    // Marks read one by one fold as SQLite folds them.
    QCOMPARE(ImprontaDiInteri({5, -3, 7, Q_INT64_C(9000000000000000000)}),
             valore(QStringLiteral("SELECT ocupra_impronte(x) FROM (SELECT 7 AS x UNION ALL SELECT -3"
                                   " UNION ALL SELECT 9000000000000000000 UNION ALL SELECT 5)")));
    QVERIFY(!ImprontaDiInteri({}).isValid());

    // Another connection, the functions unknown to it yet, changes a value,
    // swaps two, adds a row and takes it away.
    QSqlQuery altra(QSqlDatabase::database(QStringLiteral("B")));
    // The first use of the functions on B: the mark depends on the rows, not on the connection.
    QCOMPARE(valore(tutte, "B"), prima);
    QVERIFY(altra.exec(QStringLiteral("UPDATE Valori SET Numero = 90.25 WHERE ID = 1")));
    const QVariant cambiata = valore(tutte);
    QVERIFY(cambiata != prima);
    // Swaps the texts of rows 1 and 2. The column holds the same values as before, so only a mark
    // that ties each value to its row notices.
    QVERIFY(altra.exec(QStringLiteral("UPDATE Valori SET Testo = CASE ID WHEN 1 THEN 'b' ELSE 'a' END WHERE ID < 3")));
    QVERIFY(valore(tutte) != cambiata);
    // Undoes both changes: the CASE without ELSE gives NULL for row 2, which is what its number
    // was at the start.
    QVERIFY(altra.exec(QStringLiteral("UPDATE Valori SET Numero = CASE ID WHEN 1 THEN 90.5 END,"
                                      " Testo = CASE ID WHEN 1 THEN 'a' ELSE 'b' END WHERE ID < 3")));
    QCOMPARE(valore(tutte), prima);
    // Repeats the number and text of row 1 under a new ID.
    QVERIFY(altra.exec(QStringLiteral("INSERT INTO Valori VALUES (4, 90.5, 'a')")));
    QVERIFY(valore(tutte) != prima);
    QVERIFY(altra.exec(QStringLiteral("DELETE FROM Valori WHERE ID = 4")));
    // Back to the first mark after all the writes: it reflects the present rows, not their
    // history.
    QCOMPARE(valore(tutte), prima);

    // The archive names neither function: the stock tool checks it.
    QSqlDatabase::database(QStringLiteral("A")).close();
    QSqlDatabase::database(QStringLiteral("B")).close();
    QProcess sqlite;
    // Needs the sqlite3 program on the search path; if it cannot start, waitForFinished returns
    // false and the test fails.
    sqlite.start(QStringLiteral("sqlite3"), {m_dir.filePath(QStringLiteral("archivio.mdb")),
                                             QStringLiteral("pragma integrity_check")});
    QVERIFY(sqlite.waitForFinished());
    QCOMPARE(sqlite.readAllStandardOutput().trimmed(), QByteArray("ok"));
}

QTEST_GUILESS_MAIN(TestImprontaRighe)
#include "tst_improntarighe.moc"
