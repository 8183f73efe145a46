/*
 * Checks the data behind the invoice list: the description and price looked up for a line, the
 * years offered, and the rows shown for one physician and year. Before each test init() opens an
 * archive and adds one service and one personal item; the tests then call the invoice functions
 * and the list model directly, without a window. Amounts are whole ten-thousandths of a euro, so
 * 500000 is 50,00 euro.
 */
#include "platform/Orologio.h"
#include "core/archivi/DatiStile.h"
#include "practice/fatture/ElencoFatture.h"
#include "practice/fatture/Fatture.h"
#include "AmbienteTest.h"
#include "ArchivioDiProva.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

} // namespace

class TestElencoFatture : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void datiVoce_data();
    void datiVoce();
    void anni_data();
    void anni();
    void elencoDellAnno();

private:
    void esegui(const QString &sql);

    std::unique_ptr<AmbienteTest> m_amb;
    // Key of the personal item added by init(). The data rows use -1 in its place because QtTest
    // builds them before init() runs.
    int m_voce = 0;
};

void TestElencoFatture::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    esegui("INSERT INTO Prestazioni (CodicePrestazione, Descrizione, Tariffa) VALUES (990001, 'Visita medica', 500000)");
    esegui("INSERT INTO \"Voci Personali\" (Descrizione, Tariffa) VALUES ('Relazione', 1234500)");
    // The insert leaves the key to the database, so it is read back here.
    QSqlQuery q(db());
    QVERIFY(q.exec("SELECT MAX(IDVocePersonale) FROM \"Voci Personali\"") && q.next());
    m_voce = q.value(0).toInt();
}

void TestElencoFatture::cleanup()
{
    delete frmDatiStile;
    // The pointer is global and outlives this test; left as it was, the next test would find a
    // dangling address.
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestElencoFatture::esegui(const QString &sql)
{
    QSqlQuery q(db());
    // On failure QVERIFY2 returns from this helper, not from the test that called it.
    QVERIFY2(q.exec(sql), qPrintable(sql + "\n" + q.lastError().text()));
}

void TestElencoFatture::datiVoce_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<int>("codice");  // -1: the personal item of the fixture
    QTest::addColumn<QString>("descrizione");
    QTest::addColumn<qint64>("prezzo");
    QTest::newRow("prestazione") << int(tvPrestazione) << 990001 << QStringLiteral("Visita medica") << qint64(500000);
    QTest::newRow("prestazione che non c'è") << int(tvPrestazione) << 990999 << QString() << qint64(0);
    QTest::newRow("nessuna prestazione scelta") << int(tvPrestazione) << 0 << QString() << qint64(0);
    QTest::newRow("voce personale") << int(tvVocePersonale) << -1 << QStringLiteral("Relazione") << qint64(1234500);
    // A personal item's id is no service code, and the other way round.
    QTest::newRow("codice di prestazione come voce personale") << int(tvVocePersonale) << 990001 << QString() << qint64(0);
    // The code is that of an existing service, yet a free line takes its own text and amount.
    QTest::newRow("voce libera") << int(tvVoceLibera) << 990001 << QStringLiteral("Sopralluogo") << qint64(300000);
}

void TestElencoFatture::datiVoce()
{
    QFETCH(int, tipo);
    QFETCH(int, codice);
    QFETCH(QString, descrizione);
    QFETCH(qint64, prezzo);
    VoceFattura v;
    v.tipo = tipo;
    v.codice = codice < 0 ? m_voce : codice;
    v.descrizioneLibera = QStringLiteral("Sopralluogo");
    v.importoLibero = 300000;
    // Stale values put in on purpose: a code that is not found must still overwrite them, with an
    // empty text and 0.
    v.descrizione = QStringLiteral("vecchia");
    v.prezzo = 1;
    QString errore;
    QVERIFY2(DatiVoce(db(), &v, &errore), qPrintable(errore));
    QCOMPARE(v.descrizione, descrizione);
    QCOMPARE(v.prezzo, prezzo);
}

void TestElencoFatture::anni_data()
{
    QTest::addColumn<QStringList>("date");
    QTest::addColumn<QList<int>>("attesi");
    // Without invoices, the year of the program's clock (set to 2031 below).
    QTest::newRow("nessuna") << QStringList{} << QList<int>{2031};
    // The dates are given newest first and 2009 has no invoice: the result must be sorted and
    // without gaps.
    QTest::newRow("2008 e 2010") << QStringList{"2010-01-01", "2008-12-31"} << QList<int>{2008, 2009, 2010};
    // An invoice without a date (from an older archive) starts no year.
    QTest::newRow("una senza data") << QStringList{"", "2012-03-04"} << QList<int>{2012};
}

void TestElencoFatture::anni()
{
    QFETCH(QStringList, date);
    QFETCH(QList<int>, attesi);
    int numero = 0;
    for (const QString &d : date)
        esegui(QStringLiteral("INSERT INTO Fatture (Numero, Data) VALUES (%1, %2)")
                   .arg(++numero)
                   .arg(d.isEmpty() ? QStringLiteral("NULL") : "'" + d + "'"));
    ImpostaOrologio(QDateTime(QDate(2031, 5, 2), QTime(9, 0)));
    QString errore;
    const QList<int> anni = AnniFatture(db(), &errore);
    // The clock goes back to normal before the comparison, because a failing QCOMPARE returns at
    // once and would leave 2031 set for later tests.
    ImpostaOrologio(QDateTime());
    QCOMPARE(anni, attesi);
}

void TestElencoFatture::elencoDellAnno()
{
    // Both edges of 2010 are covered, with one invoice just outside on either side and one of
    // another physician. Gamma is inserted before Beta on the same day, so only sorting by number
    // can put 2 ahead of 3.
    esegui("INSERT INTO Fatture (Numero, Data, IDMedico, RagioneSociale, ImportoTotale) VALUES"
           " (1, '2009-12-31', 1, 'Prima', 0), (1, '2010-01-01', 1, 'Alfa', 0), (3, '2010-12-31', 1, 'Gamma', 0),"
           " (2, '2010-12-31', 1, 'Beta', 1234567), (1, '2010-06-01', 2, 'Altro medico', 0),"
           " (1, '2011-01-01', 1, 'Dopo', 0)");
    ModelloFatture m;
    QString errore;
    QVERIFY2(m.Carica(db(), 1, 2010, &errore), qPrintable(errore));
    QStringList righe;
    for (int r = 0; r < m.rowCount(); ++r)
        righe << m.index(r, ModelloFatture::colNumero).data().toString() + "|"
                     + m.index(r, ModelloFatture::colData).data().toString() + "|"
                     + m.index(r, ModelloFatture::colNominativo).data().toString() + "|"
                     + m.index(r, ModelloFatture::colImporto).data().toString();
    // Beta's 1234567 is 123,4567 euro and shows rounded as 123,46.
    QCOMPARE(righe, (QStringList{"1|01/01/2010|Alfa|€ 0,00", "2|31/12/2010|Beta|€ 123,46", "3|31/12/2010|Gamma|€ 0,00"}));
    // Row to key and back to row must agree.
    QCOMPARE(m.RigaFattura(m.IDFattura(1)), 1);
}

QTEST_MAIN(TestElencoFatture)
#include "tst_elencofatture.moc"
