/*
 * Checks the lookup that turns a municipality or a state into a birthplace code. The archive is
 * opened once for the whole class and two invented states are added to it, so the rows share one
 * read-only set of data. One table of inputs runs through a single method that compares origin,
 * code and description. The last test leaves the archive aside and queries an empty in-memory
 * database to see how a driver error comes back.
 */
#include "core/archivi/DatiStile.h"
#include "record/pazienti/LuogoNascita.h"
#include "AmbienteTest.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// QTest stores the column values as QVariant, so the enum must be a known metatype before
// addColumn and QFETCH use it.
Q_DECLARE_METATYPE(OrigineLuogoNascita)

class TestLuogoNascita : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void codice_data();
    void codice();
    void erroreDelDriver();

private:
    std::unique_ptr<AmbienteTest> m_amb;
};

void TestLuogoNascita::initTestCase()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    QSqlQuery q(frmDatiStile->cnStandards());
    // A state that the states' table lacks, known only as a foreign row of
    // the municipalities; and one whose row there has no code yet.
    QVERIFY2(q.exec("INSERT INTO Comuni (Descrizione, CodiceCF, Estero) VALUES ('Atlantide', 'Z998', 1)"),
             qPrintable(q.lastError().text()));
    QVERIFY2(q.exec("INSERT INTO Stati (Descrizione, CodiceAT) VALUES ('Lilliput', '')"),
             qPrintable(q.lastError().text()));
}

void TestLuogoNascita::cleanupTestCase()
{
    // The object that gives out the connections goes before the environment that opened the
    // archive, and the global is cleared so that it does not dangle.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestLuogoNascita::codice_data()
{
    QTest::addColumn<QString>("comune");
    QTest::addColumn<QString>("stato");
    QTest::addColumn<OrigineLuogoNascita>("origine");
    QTest::addColumn<QString>("codice");
    QTest::addColumn<QString>("descrizione");

    const auto C = OrigineLuogoNascita::Comune;
    const auto S = OrigineLuogoNascita::Stato;
    const auto N = OrigineLuogoNascita::Nessuna;
    QTest::newRow("comune") << "Milano" << "" << C << "F205" << "Milano";
    QTest::newRow("comune, maiuscole e spazi") << "  MILANO " << "" << C << "F205" << "Milano";
    QTest::newRow("comune senza accento") << "Aglie" << "" << C << "A074" << "Agliè";
    QTest::newRow("il comune prevale sullo stato") << "Milano" << "Senegal" << C << "F205" << "Milano";
    QTest::newRow("omonimo LE") << "Castro (LE)" << "" << C << "M261" << "Castro";
    QTest::newRow("omonimo BG") << "Castro (BG)" << "" << C << "C337" << "Castro";
    QTest::newRow("omonimo, minuscole") << "castro(le)" << "" << C << "M261" << "Castro";
    // Without a province the lookup still answers: C337, the same code as the BG row above.
    QTest::newRow("omonimo senza provincia: il primo") << "Castro" << "" << C << "C337" << "Castro";
    QTest::newRow("omonimo altra coppia") << "Peglio (PU)" << "" << C << "G416" << "Peglio";
    // A province that does not fit gives nothing; it does not fall back to C337 as the bare name
    // does.
    QTest::newRow("provincia sbagliata") << "Castro (MI)" << "" << N << "" << "";
    QTest::newRow("comune soppresso") << "Abbadia Alpina" << "" << C << "A003" << "Abbadia Alpina";
    // The state counts only when the municipality is blank. Here a name was given and not found,
    // so Senegal is not tried.
    QTest::newRow("comune sconosciuto, stato ignorato") << "Paperopoli" << "Senegal" << N << "" << "";
    QTest::newRow("uno stato non è un comune") << "Senegal" << "" << N << "" << "";
    QTest::newRow("stato") << "" << "Senegal" << S << "Z343" << "Senegal";
    // Three blanks count as no municipality, so the search moves on to the state.
    QTest::newRow("stato, minuscole e spazi") << "   " << " senegal " << S << "Z343" << "Senegal";
    QTest::newRow("stato senza accenti") << "" << "Peru" << S << "Z611" << "Perù";
    QTest::newRow("stato solo tra i comuni esteri") << "" << "atlantide" << S << "Z998" << "Atlantide";
    QTest::newRow("stato senza codice") << "" << "Lilliput" << N << "" << "";
    QTest::newRow("Italia non è estero") << "" << "Italia" << N << "" << "";
    QTest::newRow("stato sconosciuto") << "" << "Narnia" << N << "" << "";
    QTest::newRow("niente") << "" << "" << N << "" << "";
}

void TestLuogoNascita::codice()
{
    QFETCH(QString, comune);
    QFETCH(QString, stato);
    QFETCH(OrigineLuogoNascita, origine);
    QFETCH(QString, codice);
    QFETCH(QString, descrizione);
    // Starts with text in it, so the check below proves that a lookup without a driver error
    // clears it, even when no place is found.
    QString errore = QStringLiteral("da cancellare");
    const LuogoNascita l = CercaLuogoNascita(frmDatiStile->cnStandards(), comune, stato, &errore);
    QVERIFY2(errore.isEmpty(), qPrintable(errore));
    QCOMPARE(l.origine, origine);
    QCOMPARE(l.codice, codice);
    QCOMPARE(l.descrizione, descrizione);
}

void TestLuogoNascita::erroreDelDriver()
{
    // A connection without the geography tables: the driver's refusal is
    // reported, never taken for "no such place".
    QSqlDatabase vuoto = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("vuoto"));
    vuoto.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(vuoto.open());
    QString errore;
    const LuogoNascita l = CercaLuogoNascita(vuoto, QStringLiteral("Milano"), QString(), &errore);
    QCOMPARE(l.origine, OrigineLuogoNascita::Nessuna);
    QVERIFY(l.codice.isEmpty());
    QVERIFY(!errore.isEmpty());
    vuoto.close();
    // The handle must let go of the connection first, or removeDatabase warns that it is still in
    // use.
    vuoto = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("vuoto"));
}

QTEST_MAIN(TestLuogoNascita)
#include "tst_luogonascita.moc"
