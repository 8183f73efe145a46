// Two workstations on one archive file: a save never overwrites or deletes
// what the other one wrote after this one read it.
#include "core/archivi/Transazione.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// A and B are two SQLite connections to the same file and stand for the two workstations. A test
// reads rows through A with leggi, may let B change the file, then saves or deletes through a
// Transazione on A and looks at what the table holds. init recreates the table for each data row,
// so the starting rows are the same each time.
class TestRigaLetta : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void salvataggio_data();
    void salvataggio();
    void nullaScrittoDellaTransazione();
    void rifiutoDelChiamante();

private:
    QSqlDatabase postazione(const char *nome) const { return QSqlDatabase::database(QLatin1String(nome)); }
    RigaLetta leggi(int id);
    QString testo(int id);

    QTemporaryDir m_dir;
};

void TestRigaLetta::init()
{
    for (const char *nome : {"A", "B"}) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(nome));
        db.setDatabaseName(m_dir.path() + QStringLiteral("/condiviso.mdb"));
        QVERIFY(db.open());
    }
    // m_dir lasts as long as the test object, so the table of the previous test is still in the
    // file and has to be dropped first. Row 1 has a NULL note and row 2 a NULL value, so both
    // columns are compared with and without NULL.
    QSqlQuery q(postazione("B"));
    QVERIFY(q.exec(QStringLiteral("DROP TABLE IF EXISTS \"Problemi Correnti\"")));
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE \"Problemi Correnti\" (IDProblemaCorrente INTEGER PRIMARY KEY AUTOINCREMENT,"
                                  " IDStato INTEGER, Note TEXT, Valore REAL)")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO \"Problemi Correnti\" VALUES (1, 2, NULL, 1.1), (2, 1, 'due', NULL)")));
}

void TestRigaLetta::cleanup()
{
    // The queries and transactions using the connections are locals of the tests, so they have
    // ended by now, as removeDatabase requires.
    QSqlDatabase::removeDatabase(QStringLiteral("A"));
    QSqlDatabase::removeDatabase(QStringLiteral("B"));
}

RigaLetta TestRigaLetta::leggi(int id)
{
    RigaLetta r;
    bool trovata = false;
    QString errore;
    // QVERIFY returns without a value, which does not compile in a function returning RigaLetta;
    // the lambda gives it a void body. After a failure the function still returns r, with the test
    // marked as failed.
    [&] {
        QVERIFY2(LeggiRiga(postazione("A"), QStringLiteral("Problemi Correnti"), QStringLiteral("IDProblemaCorrente"), id,
                           {QStringLiteral("IDStato"), QStringLiteral("Note"), QStringLiteral("Valore")}, &r, &trovata,
                           &errore),
                 qPrintable(errore));
        QVERIFY(trovata);
    }();
    // This text reappears in the refusal, as in "Impossibile salvare il problema 2: ".
    r.descrizione = QStringLiteral("il problema %1").arg(id);
    return r;
}

QString TestRigaLetta::testo(int id)
{
    QSqlQuery q(postazione("A"));
    // In SQL a NULL operand makes the whole concatenation NULL, hence COALESCE: row 1 starts as
    // 2/- and row 2 as 1/due.
    q.prepare(QStringLiteral("SELECT IDStato || '/' || COALESCE(Note, '-') FROM \"Problemi Correnti\" WHERE IDProblemaCorrente = ?"));
    q.addBindValue(id);
    return q.exec() && q.next() ? q.value(0).toString() : QStringLiteral("assente");
}

void TestRigaLetta::salvataggio_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("altrove");     // what workstation B does meanwhile
    QTest::addColumn<bool>("cancella");       // A deletes instead of editing
    QTest::addColumn<bool>("riesce");
    QTest::addColumn<QString>("dopo");

    const QString nulla;
    QTest::newRow("nessuno l'ha toccata") << 1 << nulla << false << true << "3/nota";
    QTest::newRow("nessuno, valori NULL e testo") << 2 << nulla << false << true << "3/nota";
    QTest::newRow("cancellata altrove") << 1 << "DELETE FROM \"Problemi Correnti\" WHERE IDProblemaCorrente = 1" << false
                                        << false << "assente";
    QTest::newRow("cambiata altrove") << 2 << "UPDATE \"Problemi Correnti\" SET Note = 'di B' WHERE IDProblemaCorrente = 2"
                                      << false << false << "1/di B";
    QTest::newRow("NULL riempito altrove") << 1 << "UPDATE \"Problemi Correnti\" SET Note = 'di B' WHERE IDProblemaCorrente = 1"
                                           << false << false << "2/di B";
    // The comparison is on values: B writes the 2 that was already there, so A's save still goes
    // through.
    QTest::newRow("riscritta uguale altrove") << 1 << "UPDATE \"Problemi Correnti\" SET IDStato = 2 WHERE IDProblemaCorrente = 1"
                                              << false << true << "3/nota";
    QTest::newRow("cancellare una riga cambiata")
        << 2 << "UPDATE \"Problemi Correnti\" SET IDStato = 4 WHERE IDProblemaCorrente = 2" << true << false << "4/due";
    QTest::newRow("cancellare una riga intatta") << 2 << nulla << true << true << "assente";
}

void TestRigaLetta::salvataggio()
{
    QFETCH(int, id);
    QFETCH(QString, altrove);
    QFETCH(bool, cancella);
    QFETCH(bool, riesce);
    QFETCH(QString, dopo);

    // The row is read before B writes, and A's transaction starts only after B's statement has
    // ended, so neither waits on the other's lock.
    const RigaLetta letta = leggi(id);
    if (!altrove.isEmpty()) {
        QSqlQuery q(postazione("B"));
        QVERIFY2(q.exec(altrove), qPrintable(q.lastError().text()));
    }
    Transazione t(postazione("A"));
    QString errore;
    QVERIFY(t.inizia(&errore));
    const bool fatto = cancella ? t.cancellaRiga(letta, &errore)
                                : t.aggiornaRiga(letta, {{QStringLiteral("IDStato"), 3}, {QStringLiteral("Note"), QStringLiteral("nota")}},
                                                 &errore);
    QCOMPARE(fatto, riesce);
    // B's change is the only reason for refusal in these rows, so the flag is the opposite of
    // success.
    QCOMPARE(t.modificataAltrove(), !riesce);
    // A refused deletion uses the same wording, "Impossibile salvare", as a refused update.
    if (fatto)
        QVERIFY(t.conferma(&errore));
    else
        QVERIFY2(errore.startsWith(QStringLiteral("Impossibile salvare il problema %1: ").arg(id))
                     && errore.contains(QStringLiteral("un'altra postazione")),
                 qPrintable(errore));
    QCOMPARE(testo(id), dopo);
}

// A batch whose second row was changed elsewhere writes nothing at all.
void TestRigaLetta::nullaScrittoDellaTransazione()
{
    const RigaLetta prima = leggi(1);
    const RigaLetta seconda = leggi(2);
    QSqlQuery q(postazione("B"));
    // Valore goes from NULL to 2.5. A does not write this column, yet it was among those leggi
    // read, and that is enough to refuse the deletion.
    QVERIFY(q.exec(QStringLiteral("UPDATE \"Problemi Correnti\" SET Valore = 2.5 WHERE IDProblemaCorrente = 2")));
    Transazione t(postazione("A"));
    QString errore;
    QVERIFY(t.inizia(&errore));
    QVERIFY(t.aggiornaRiga(prima, {{QStringLiteral("Note"), QStringLiteral("nota")}}, &errore));
    QVERIFY(!t.cancellaRiga(seconda, &errore));
    QVERIFY(t.modificataAltrove());
    // Rolled back already: a confirmation cannot write the first row.
    QVERIFY(!t.conferma(&errore));
    QCOMPARE(testo(1), QStringLiteral("2/-"));
    QCOMPARE(testo(2), QStringLiteral("1/due"));
}

// A writer that found the row changed by a check of its own refuses the
// same way: the message, and nothing of the transaction written.
void TestRigaLetta::rifiutoDelChiamante()
{
    const RigaLetta prima = leggi(1);
    const RigaLetta seconda = leggi(2);
    Transazione t(postazione("A"));
    QString errore;
    QVERIFY(t.inizia(&errore));
    QVERIFY(t.aggiornaRiga(prima, {{QStringLiteral("Note"), QStringLiteral("nota")}}, &errore));
    QVERIFY(!t.modificataAltrove());
    // Nobody touched row 2 here: the method takes the caller's word, returns false so that the
    // caller can pass it on, and builds the message from the row's descrizione.
    QVERIFY(!t.rifiutaRigaCambiata(seconda, &errore));
    QVERIFY(t.modificataAltrove());
    QVERIFY2(errore.startsWith(QStringLiteral("Impossibile salvare il problema 2: ")), qPrintable(errore));
    QVERIFY(!t.conferma(&errore));
    QCOMPARE(testo(1), QStringLiteral("2/-"));
}

QTEST_MAIN(TestRigaLetta)
#include "tst_rigaletta.moc"
