/*
 * Checks when an exam result is flagged as outside its reference range, asking both the free
 * function ValoreFuoriNorma() and the ControlloFuoriNorma class. init() opens an archive for each
 * test and data row, esegui() fills or alters its table, and the question then goes through the
 * same connection. The data table in valore_data() covers bounds, sex, age, row order and unusable
 * values; the other tests cover a checker used repeatedly and a failing query. Throughout, a
 * result with no applicable row is expected to be not flagged.
 */
#include "core/archivi/DatiStile.h"
#include "core/esiti/FuoriNorma.h"
#include "AmbienteTest.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// The reference-range test on a real archive: the ranges of exam 9 as rows
// of "Valori di Riferimento".
class TestFuoriNorma : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void valore_data();
    void valore();
    void unControlloPerMoltiEsami();
    void erroreDellArchivio();

private:
    // Copies of a QSqlDatabase refer to the same connection, so the rows written by esegui() are
    // seen by the code under test.
    QSqlDatabase db() const { return frmDatiStile->cnCartellaClinica(); }
    void esegui(const QString &sql);
    std::unique_ptr<AmbienteTest> m_amb;
};

namespace {

// A reference row of exam 9: IDValore, sex, age class, ages, interval kind,
// bounds and normal enumerated value.
QString riga(int id, const char *sesso, int classe, const char *eta, const char *tipo, const char *limiti, int normale = 0)
{
    // Gives the ten values in the column order of the INSERT in valore(). The ages and the bounds
    // are each one string holding two values: riga(1, "E", 1, "NULL, NULL", "M", "10, 20") becomes
    // (1, 9, 'E', 1, NULL, NULL, 'M', 10, 20, 0). Change both places together.
    return QStringLiteral("(%1, 9, '%2', %3, %4, '%5', %6, %7)")
        .arg(id)
        .arg(QLatin1String(sesso))
        .arg(classe)
        .arg(QLatin1String(eta), QLatin1String(tipo), QLatin1String(limiti))
        .arg(normale);
}

} // namespace

void TestFuoriNorma::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
}

void TestFuoriNorma::cleanup()
{
    m_amb.reset();
}

void TestFuoriNorma::esegui(const QString &sql)
{
    // A failed statement ends the whole program through qFatal(), so no test goes on with a
    // half-filled table.
    QSqlQuery q(db());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

void TestFuoriNorma::valore_data()
{
    // Columns: the rows to insert, the result, its kind ("N" numeric, "E" enumerated, "A" free
    // text), whether the patient is male, the age in years with -1 for unknown, and whether a flag
    // is expected.
    QTest::addColumn<QStringList>("righe");
    QTest::addColumn<QVariant>("valore");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("maschio");
    QTest::addColumn<int>("eta");
    QTest::addColumn<bool>("fuori");

    const QStringList tra10e20 = {riga(1, "E", 1, "NULL, NULL", "M", "10, 20")};
    QTest::newRow("M: minimo compreso") << tra10e20 << QVariant(10) << "N" << true << 40 << false;
    QTest::newRow("M: massimo compreso") << tra10e20 << QVariant(20.0) << "N" << true << 40 << false;
    QTest::newRow("M: sotto il minimo") << tra10e20 << QVariant(9.9) << "N" << true << 40 << true;
    QTest::newRow("M: sopra il massimo") << tra10e20 << QVariant(20.1) << "N" << true << 40 << true;
    // The decimal comma must be understood: 20,1 is above 20 and is flagged. If the text were
    // taken as not a number, it would pass like "alto" below.
    QTest::newRow("M: digitato con la virgola") << tra10e20 << QVariant("20,1") << "N" << true << 40 << true;
    QTest::newRow("M: digitato, dentro") << tra10e20 << QVariant(" 15 ") << "N" << true << 40 << false;

    // "S" has only a lower bound, so 1e6 is fine; "I" below has only an upper one, so -5 is fine.
    // The missing bound is NULL and must not be read as 0, which would flag both.
    const QStringList superiore = {riga(1, "E", 1, "NULL, NULL", "S", "10, NULL")};
    QTest::newRow("S: sotto") << superiore << QVariant(9.9) << "N" << true << 40 << true;
    QTest::newRow("S: il limite") << superiore << QVariant(10) << "N" << true << 40 << false;
    QTest::newRow("S: molto sopra") << superiore << QVariant(1e6) << "N" << true << 40 << false;
    const QStringList inferiore = {riga(1, "E", 1, "NULL, NULL", "I", "NULL, 20")};
    QTest::newRow("I: il limite") << inferiore << QVariant(20) << "N" << true << 40 << false;
    QTest::newRow("I: sopra") << inferiore << QVariant(20.1) << "N" << true << 40 << true;
    QTest::newRow("I: molto sotto") << inferiore << QVariant(-5) << "N" << true << 40 << false;

    // Sex: "E" rows apply to both, the others to their sex only.
    const QStringList soloUomini = {riga(1, "M", 1, "NULL, NULL", "M", "10, 20")};
    QTest::newRow("riga M, uomo") << soloUomini << QVariant(5) << "N" << true << 40 << true;
    // The only row is for men, so 5 is below 10 but nothing applies to a woman.
    QTest::newRow("riga M, donna") << soloUomini << QVariant(5) << "N" << false << 40 << false;
    const QStringList donneEdEntrambi = {riga(1, "F", 4, "NULL, NULL", "M", "0, 1"),
                                         riga(2, "E", 4, "NULL, NULL", "M", "10, 20")};
    // Both rows apply to a woman and the first one decides: 15 is above 1, though the second row
    // would accept it. For a man the first row is skipped and 15 lies within 10 to 20.
    QTest::newRow("riga F prima, donna") << donneEdEntrambi << QVariant(15) << "N" << false << 40 << true;
    QTest::newRow("riga F ignorata, uomo") << donneEdEntrambi << QVariant(15) << "N" << true << 40 << false;

    // Age bands.
    const QStringList fasce = {riga(1, "E", 3, "NULL, NULL", "M", "0, 5"), riga(2, "E", 4, "NULL, NULL", "M", "10, 20")};
    // Class 3 accepts 0 to 5 and class 4 accepts 10 to 20, so the same value shows which band was
    // picked: 15 is fine at 40 and flagged at 12.
    QTest::newRow("adulto: da 18 a 64") << fasce << QVariant(15) << "N" << true << 40 << false;
    QTest::newRow("ragazzo: meno di 18") << fasce << QVariant(15) << "N" << true << 12 << true;
    QTest::newRow("64 anni: ancora adulto") << fasce << QVariant(15) << "N" << true << 64 << false;
    // The value 3 would be fine in the younger band; the flag proves that 18 already belongs to
    // the adults.
    QTest::newRow("18 anni: adulto") << fasce << QVariant(3) << "N" << true << 18 << true;
    QTest::newRow("oltre 64: nessuna fascia") << fasce << QVariant(1000) << "N" << true << 70 << false;
    // An outcome without a date: the age is unknown, not a child's.
    QTest::newRow("senza data: nessuna fascia") << fasce << QVariant(15) << "N" << true << -1 << false;
    const QStringList anziani = {riga(1, "E", 2, "NULL, NULL", "M", "0, 1"), riga(2, "E", 5, "NULL, NULL", "M", "10, 20")};
    QTest::newRow("meno di 2 anni") << anziani << QVariant(5) << "N" << true << 1 << true;
    QTest::newRow("oltre 64") << anziani << QVariant(5) << "N" << true << 65 << true;
    // If -1 were compared as a number it would fall under 2 years, and 5 would be flagged against
    // 0 to 1.
    QTest::newRow("senza data: non un neonato") << anziani << QVariant(5) << "N" << true << -1 << false;

    // "Tutte le età" decides only as the first row, then for every age.
    const QStringList tutteLeEtaPrima = {riga(1, "E", 1, "NULL, NULL", "M", "0, 100"),
                                         riga(2, "E", 4, "NULL, NULL", "M", "10, 20")};
    QTest::newRow("tutte le età prima") << tutteLeEtaPrima << QVariant(50) << "N" << true << 40 << false;
    // The first row needs no age, so an unknown one still gets a check: 150 is above 100.
    QTest::newRow("tutte le età prima, senza data") << tutteLeEtaPrima << QVariant(150) << "N" << true << -1 << true;
    const QStringList tutteLeEtaDopo = {riga(1, "E", 4, "NULL, NULL", "M", "10, 20"),
                                        riga(2, "E", 1, "NULL, NULL", "M", "0, 100")};
    QTest::newRow("tutte le età dopo") << tutteLeEtaDopo << QVariant(50) << "N" << true << 40 << true;
    // The adult row cannot apply without an age, and the row for all ages is not the first, so 150
    // goes unflagged.
    QTest::newRow("tutte le età dopo, senza data") << tutteLeEtaDopo << QVariant(150) << "N" << true << -1 << false;

    // An explicit range of ages comes before the bands, wherever it is.
    const QStringList esplicita = {riga(1, "E", 4, "NULL, NULL", "M", "10, 20"), riga(2, "E", 6, "30, 50", "M", "0, 100")};
    // The adult band comes first and would flag 50, but the row for ages 30 to 50 wins and accepts
    // up to 100.
    QTest::newRow("età esplicita preferita") << esplicita << QVariant(50) << "N" << true << 40 << false;
    QTest::newRow("età esplicita: 30 compreso") << esplicita << QVariant(50) << "N" << true << 30 << false;
    QTest::newRow("età esplicita: 50 compreso") << esplicita << QVariant(50) << "N" << true << 50 << false;
    // At 51 the explicit range no longer applies and the adult band decides again: 50 is above 20.
    QTest::newRow("fuori dall'età esplicita") << esplicita << QVariant(50) << "N" << true << 51 << true;
    QTest::newRow("età esplicita, senza data") << esplicita << QVariant(50) << "N" << true << -1 << false;

    // Rows in the order they were entered (IDValore), not as inserted.
    QTest::newRow("ordine delle righe") << QStringList{riga(5, "E", 4, "NULL, NULL", "M", "0, 100"),
                                                       riga(2, "E", 4, "NULL, NULL", "M", "10, 20")}
                                        << QVariant(50) << "N" << true << 40 << true;
    // With the ranges swapped the answer must swap too, so the lower IDValore decides in both
    // cases, not the stricter range.
    QTest::newRow("ordine delle righe, rovescio") << QStringList{riga(2, "E", 4, "NULL, NULL", "M", "0, 100"),
                                                                 riga(5, "E", 4, "NULL, NULL", "M", "10, 20")}
                                                  << QVariant(50) << "N" << true << 40 << false;

    // Enumerated: every value but the normal one.
    const QStringList enumerativo = {riga(1, "E", 1, "NULL, NULL", "M", "NULL, NULL", 1)};
    QTest::newRow("enumerativo normale") << enumerativo << QVariant(1) << "E" << true << 40 << false;
    QTest::newRow("enumerativo anomalo") << enumerativo << QVariant(2) << "E" << true << 40 << true;
    QTest::newRow("enumerativo come testo") << enumerativo << QVariant("1") << "E" << true << 40 << false;

    QTest::newRow("nessuna riga") << QStringList() << QVariant(1000) << "N" << true << 40 << false;
    // A value that is missing, blank or not a number cannot be compared, so it is not flagged.
    // Free text is not checked even when it holds a number such as 1000.
    QTest::newRow("nessun valore") << tra10e20 << QVariant() << "N" << true << 40 << false;
    QTest::newRow("valore vuoto") << tra10e20 << QVariant("  ") << "N" << true << 40 << false;
    QTest::newRow("valore non numerico") << tra10e20 << QVariant("alto") << "N" << true << 40 << false;
    QTest::newRow("testo libero") << tra10e20 << QVariant(1000) << "A" << true << 40 << false;
}

void TestFuoriNorma::valore()
{
    QFETCH(QStringList, righe);
    QFETCH(QVariant, valore);
    QFETCH(QString, tipo);
    QFETCH(bool, maschio);
    QFETCH(int, eta);
    QFETCH(bool, fuori);
    // Another exam's ranges never count.
    esegui("INSERT INTO \"Valori di Riferimento\" (IDValore, CodicePrestazione, Sesso, IDClasseEta, TipoIntervallo,"
           " ValoreMin, ValoreMax) VALUES (100, 10, 'E', 1, 'M', 100, 200)");
    // Inserted in list order, which the rows on IDValore order rely on. With an empty list only
    // the exam 10 row remains, and 1000 would be flagged if it were used for exam 9.
    for (const QString &r : righe)
        esegui(QStringLiteral("INSERT INTO \"Valori di Riferimento\" (IDValore, CodicePrestazione, Sesso, IDClasseEta,"
                              " EtaMin, EtaMax, TipoIntervallo, ValoreMin, ValoreMax, IDValoreEnumerativo) VALUES ")
               + r);
    QCOMPARE(ValoreFuoriNorma(db(), valore, tipo, maschio, 9, eta), fuori);
}

// One checker, kept by a list, answers for every exam it is asked about.
void TestFuoriNorma::unControlloPerMoltiEsami()
{
    // The three exams need different answers: 10 to 20 for exam 9, 100 to 200 for exam 10, and
    // normal value 2 for exam 11.
    esegui("INSERT INTO \"Valori di Riferimento\" (CodicePrestazione, Sesso, IDClasseEta, TipoIntervallo,"
           " ValoreMin, ValoreMax, IDValoreEnumerativo) VALUES"
           " (9, 'E', 1, 'M', 10, 20, 0), (10, 'E', 1, 'M', 100, 200, 0), (11, 'E', 1, 'M', NULL, NULL, 2)");
    ControlloFuoriNorma controllo(db());
    // The second round repeats the questions after the checker has moved through the other exams,
    // so anything left over from an earlier question would show. For example, 150 is fine for exam
    // 10 but not for exam 9.
    for (int giro = 0; giro < 2; ++giro) {
        QVERIFY(controllo.ValoreFuoriNorma(50, QStringLiteral("N"), true, 9, 40));
        QVERIFY(!controllo.ValoreFuoriNorma(150, QStringLiteral("N"), true, 10, 40));
        QVERIFY(controllo.ValoreFuoriNorma(1, QStringLiteral("E"), false, 11, 40));
        // The row is for all ages, so the value is compared even with an unknown age; 2 is the
        // normal one.
        QVERIFY(!controllo.ValoreFuoriNorma(2, QStringLiteral("E"), false, 11, -1));
    }
    // The reader is closed between questions: the archive can be written.
    esegui("DELETE FROM \"Valori di Riferimento\" WHERE CodicePrestazione = 9");
    // The same checker must notice the deletion: 50 was flagged before and now has no range.
    QVERIFY(!controllo.ValoreFuoriNorma(50, QStringLiteral("N"), true, 9, 40));
}

// A database error flags nothing.
void TestFuoriNorma::erroreDellArchivio()
{
    // With the table gone the query itself fails. 1000 must stay unflagged through both the
    // function and the class, here built after the table was dropped.
    esegui("DROP TABLE \"Valori di Riferimento\"");
    QVERIFY(!ValoreFuoriNorma(db(), 1000, QStringLiteral("N"), true, 9, 40));
    ControlloFuoriNorma controllo(db());
    QVERIFY(!controllo.ValoreFuoriNorma(1000, QStringLiteral("N"), true, 9, 40));
}

QTEST_MAIN(TestFuoriNorma)
#include "tst_fuorinorma.moc"
