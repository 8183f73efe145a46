// The rows a new archive brings for the catalogue and the risk register.
#include "AmbienteTest.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// Each data row holds one query and the strings expected from its first column, so a new check on
// the archive needs only a new row. The archive is opened once and the rows only read it, so their
// order does not matter.
class TestSemi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void righe_data();
    void righe();

private:
    QStringList colonna(const QString &sql);
    std::unique_ptr<AmbienteTest> m_amb;
};

void TestSemi::initTestCase()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    // A failure here makes Qt Test skip the data rows, so none of them runs its query on an
    // archive that did not open. The rows read through the global frmDatiStile, which has to be in
    // place by this point.
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
}

void TestSemi::cleanupTestCase()
{
    // The data module goes before the environment it works in, and the global is cleared so that
    // nothing keeps a dangling pointer. Deleting a null pointer does nothing, so this also holds
    // when the opening failed early.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

// Gives the first column of each row as text, with NULL as an empty string. A failed query gives a
// list of one string with the database error, so the comparison in righe() fails and prints the
// reason, instead of looking like an empty result.
QStringList TestSemi::colonna(const QString &sql)
{
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    if (!q.exec(sql))
        return {QStringLiteral("errore: ") + q.lastError().text()};
    QStringList r;
    while (q.next())
        r << q.value(0).toString();
    return r;
}

void TestSemi::righe_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("attese");

    // In SQL a NULL operand makes the whole concatenation NULL, so a period without its months
    // would come out as an empty string and fail here.
    QTest::newRow("periodicità con i mesi") << "SELECT IDPeriodicita || ' ' || Descrizione || ' ' || Mesi FROM PeriodicitaEsami"
                                               " ORDER BY IDPeriodicita"
                                            << QStringList{"1 Preventivo 0", "2 Semestrale 6", "3 Annuale 12",
                                                           "4 Biennale 24", "5 Triennale 36", "6 Quinquennale 60",
                                                           "7 Trimestrale 3", "8 Al bisogno 0", "9 Approfondimento 0"};
    // The order is by ID and not by code: 99 must come first although it is the highest of the
    // three codes.
    QTest::newRow("tutte le branche per prima") << "SELECT CodiceBrancaSiss FROM Branche ORDER BY ID LIMIT 3"
                                                << QStringList{"99", "2", "3"};
    QTest::newRow("nessuna branca di laboratorio") << "SELECT COUNT(*) FROM Branche WHERE CodiceBrancaSiss IN (1, 11)"
                                                   << QStringList{"0"};
    QTest::newRow("esami con risultato senza branca")
        << "SELECT COUNT(*) FROM Prestazioni WHERE TipoValore <> 'A' AND BrancaSiss IS NOT NULL" << QStringList{"0"};
    // A NULL kind would add an empty string at the head of this list, so the row also proves that
    // no exam without a branch lacks its kind.
    QTest::newRow("un esame di laboratorio di ogni tipo di valore")
        << "SELECT DISTINCT TipoValore FROM Prestazioni WHERE BrancaSiss IS NULL ORDER BY TipoValore"
        << QStringList{"A", "E", "N"};
    // NOT EXISTS also counts an exam whose IDUDM is NULL, because NULL equals no unit.
    QTest::newRow("ogni esame numerico ha la sua unità")
        << "SELECT COUNT(*) FROM Prestazioni p WHERE TipoValore = 'N'"
           " AND NOT EXISTS (SELECT 1 FROM Lookups.ListaUDMLaboratorio u WHERE u.IDUDM = p.IDUDM)"
        << QStringList{"0"};
    QTest::newRow("ogni esame enumerato ha il suo gruppo")
        << "SELECT COUNT(*) FROM Prestazioni p WHERE TipoValore = 'E' AND NOT EXISTS"
           " (SELECT 1 FROM Lookups.ListaGruppiEnumerativiLaboratorio g WHERE g.IDGruppo = p.IDGruppoEnumerativo)"
        << QStringList{"0"};
    // Prestazioni is joined twice, once for the composite and once for its parts. The order by
    // IDAssociazione makes the sequence of the parts count in the comparison, not just their
    // presence.
    QTest::newRow("l'emocromo e i suoi sottoesami")
        << "SELECT s.TipoPrestazione || ' ' || s.Descrizione FROM \"Prestazioni Composte-Singole\" c"
           " JOIN Prestazioni p ON p.CodicePrestazione = c.CodiceComposta"
           " JOIN Prestazioni s ON s.CodicePrestazione = c.CodiceSingola"
           " WHERE p.Descrizione = 'Emocromo completo' AND p.TipoPrestazione = 'C' ORDER BY c.IDAssociazione"
        << QStringList{"E Emoglobina", "E Ematocrito", "E Volume corpuscolare medio", "E Globuli bianchi",
                       "E Piastrine", "E Formula leucocitaria"};
    QTest::newRow("ogni sottoesame sta in un composto")
        << "SELECT COUNT(*) FROM Prestazioni WHERE TipoPrestazione = 'E' AND CodicePrestazione NOT IN"
           " (SELECT CodiceSingola FROM \"Prestazioni Composte-Singole\")"
        << QStringList{"0"};
    QTest::newRow("visite e strumentali hanno la loro branca")
        << "SELECT COUNT(*) FROM Prestazioni p WHERE IDCategoria IN (2, 3) AND NOT EXISTS"
           " (SELECT 1 FROM Branche b WHERE b.CodiceBrancaSiss = p.BrancaSiss)"
        << QStringList{"0"};
    // Counts are never negative, so the sum is zero only when all three tables are empty.
    QTest::newRow("nessun valore di riferimento, gruppo o nota")
        << "SELECT (SELECT COUNT(*) FROM \"Valori di Riferimento\") + (SELECT COUNT(*) FROM \"Gruppi di Prestazioni\")"
           " + (SELECT COUNT(*) FROM \"Note Erogabilita\")"
        << QStringList{"0"};
    // The tariff is stored as a whole number of ten-thousandths: 250000 stands for 25.
    QTest::newRow("tariffe in decimillesimi") << "SELECT Tariffa FROM Prestazioni WHERE Abbreviazione = 'AUD'"
                                              << QStringList{"250000"};
}

void TestSemi::righe()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, attese);
    QCOMPARE(colonna(sql), attese);
}

QTEST_MAIN(TestSemi)
#include "tst_semi.moc"
