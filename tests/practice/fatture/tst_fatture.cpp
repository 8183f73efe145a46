// Invoices: their lines as shown, their totals, their numbers and their
// writes, on a real archive; and two programs drawing numbers from the same
// archive file at once.
#include "core/archivi/Archivio.h"
#include "core/archivi/DatiStile.h"
#include "core/configurazione/Config.h"
#include "core/avvio/Globali.h"
#include "core/pazienti/EliminazionePaziente.h"
#include "core/tabelle/PersTabelle.h"
#include "practice/fatture/Fatture.h"
#include "AltraPostazione.h"
#include "AmbienteTest.h"
#include "ArchivioDiProva.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <cstdio>
#include <memory>

using RigheTotali = QList<QPair<int, qint64>>;       // quantity, unit price
using FattureEsistenti = QList<QPair<int, QDate>>;  // physician, date

namespace {

// When this variable holds a path, the program acts as the child process on that archive instead
// of running the tests; see the main function at the end.
const char *const kVariabileFiglio = "OCUPRA_TEST_FATTURE_ARCHIVIO";
// Invoices saved by one child. Two children run together, so the parent expects 400 in all.
const int kFattureProcesso = 200;

// Returns the first column of the first row. If the query fails or has no row, the result is a
// text starting with "errore: ", so a comparison of texts shows the database message in the test
// report.
QVariant valoreOErrore(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql) || !q.next())
        return QStringLiteral("errore: ") + q.lastError().text();
    return q.value(0);
}

// Builds an invoice in memory only; the key is filled in by SalvaFattura. A number of 0 asks the
// save to draw the next one. An invalid date is accepted here, which senzaData() relies on.
DatiFattura fattura(int idMedico, const QDate &data, int numero = 0)
{
    DatiFattura f;
    f.idMedico = idMedico;
    f.data = data;
    f.numero = numero;
    f.ragioneSociale = QStringLiteral("Officine Rossi S.r.l.");
    return f;
}

// A line that carries its own text and price instead of a code. The price is in ten-thousandths of
// a euro: 500000 is 50,00 euro.
VoceFattura voceLibera(const QString &descrizione, qint64 prezzo, int quantita = 1)
{
    VoceFattura v;
    v.tipo = tvVoceLibera;
    v.descrizioneLibera = descrizione;
    v.importoLibero = prezzo;
    v.quantita = quantita;
    return v;
}

// The child process: draws kFattureProcesso numbers from the archive named
// by the environment, each with its own line, as another workstation does.
int creaFattureComeAltroProcesso(const QString &file)
{
    // Becomes the exit code that the parent checks: 0 when all invoices were saved, 1 when a save
    // failed, 2 when the archive did not open.
    int esito = 0;
    {
        // The handle lives in this inner block so that it is gone before removeDatabase() below;
        // Qt warns about a connection still in use when it is removed under a live handle.
        QSqlDatabase archivio = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("figlio"));
        archivio.setDatabaseName(file);
        // The two children write to the same file, so one often finds it locked. SQLite then
        // retries for up to 60 seconds instead of failing at once.
        archivio.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=60000"));
        if (!archivio.open()) {
            std::fprintf(stderr, "%s\n", qPrintable(archivio.lastError().text()));
            return 2;
        }
        for (int i = 0; i < kFattureProcesso && esito == 0; ++i) {
            // The days run from 1 to 28 March and start again (i = 28 gives the 1st), so the date
            // stays valid and all invoices share the year 2026, hence one sequence of numbers.
            DatiFattura f = fattura(1, QDate(2026, 3, 1 + i % 28));
            QList<VoceFattura> voci{voceLibera(QStringLiteral("Visita %1").arg(i), 500000)};
            QString errore;
            // The save works on the connection passed in. The child has no test environment of its
            // own, so db() is not used here.
            if (!SalvaFattura(archivio, &f, &voci, &errore)) {
                std::fprintf(stderr, "%s\n", qPrintable(errore));
                esito = 1;
            }
        }
        archivio.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("figlio"));
    return esito;
}

} // namespace

// Apart from totali(), which is pure arithmetic, the tests save through SalvaFattura and then look
// at the result twice: through the reading functions and with plain SQL, so that an error shared
// by writing and reading does not hide.
class TestFatture : public QObject
{
    Q_OBJECT
private slots:
    void totali_data();
    void totali();
    void init();
    void cleanup();
    void vociConDescrizioneEPrezzo();
    void totaliDaVociLette();
    void numeri_data();
    void numeri();
    void dataSpostataInAltroAnno();
    void numeroDigitatoGiaPresente_data();
    void numeroDigitatoGiaPresente();
    void senzaData();
    void salvataggioDelleVoci();
    void eliminazioneConLeVoci();
    void modificataAltrove_data();
    void modificataAltrove();
    void indiceUnicoUltimaDifesa();
    void nonSonoRighePaziente();
    void dueProcessiInsieme();

private:
    // Stays empty during totali(), which needs no archive.
    std::unique_ptr<AmbienteTest> m_amb;
};

// The columns after the stamp are the expected results. The amount to pay is total plus VAT minus
// withholding plus stamp, and each part is a whole number of cents, that is a multiple of 100.
void TestFatture::totali_data()
{
    QTest::addColumn<RigheTotali>("righe");
    QTest::addColumn<int>("iva");
    QTest::addColumn<int>("ritenuta");
    QTest::addColumn<qint64>("bollo");
    QTest::addColumn<qint64>("totale");
    QTest::addColumn<qint64>("importoIva");
    QTest::addColumn<qint64>("importoRitenuta");
    QTest::addColumn<qint64>("daPagare");
    using R = RigheTotali;
    QTest::newRow("esente senza bollo") << R{{1, 500000}} << 0 << 0 << qint64(0) << qint64(500000) << qint64(0)
                                        << qint64(0) << qint64(500000);
    // The stamp adds 20000, or 2,00 euro, to what is paid but leaves the total at 500000.
    QTest::newRow("esente con bollo") << R{{1, 500000}} << 0 << 0 << kBolloFattura << qint64(500000) << qint64(0)
                                      << qint64(0) << qint64(520000);
    // An invoice made before 2013 keeps the stamp of its time.
    QTest::newRow("esente con il bollo di allora") << R{{1, 500000}} << 0 << 0 << qint64(18100) << qint64(500000)
                                                   << qint64(0) << qint64(0) << qint64(518100);
    // 3 x 0,3333 = 0,9999: the line is 1,00 before it is added up.
    QTest::newRow("IVA e ritenuta") << R{{2, 1000000}, {3, 3333}} << 22 << 20 << qint64(0) << qint64(2010000)
                                    << qint64(442200) << qint64(402000) << qint64(2050200);
    // 1,2345 becomes 1,23 before VAT is taken: 22% of 1,23 is 0,2706, rounded to 0,27, and 1,23 +
    // 0,27 = 1,50. The expected values are therefore 12300, 2700 and 15000.
    QTest::newRow("riga arrotondata") << R{{1, 12345}} << 22 << 0 << qint64(0) << qint64(12300) << qint64(2700) << qint64(0)
                                      << qint64(15000);
    // The stamp is the user's choice: never added for a total above 77,47 euro
    // nor left out below it.
    QTest::newRow("oltre 77,47 euro senza bollo") << R{{1, 1000000}} << 0 << 0 << qint64(0) << qint64(1000000) << qint64(0)
                                               << qint64(0) << qint64(1000000);
    QTest::newRow("sotto 77,47 euro con bollo") << R{{2, 100000}} << 0 << 0 << kBolloFattura << qint64(200000) << qint64(0)
                                             << qint64(0) << qint64(220000);
    // Without lines every result is 0, even with both rates set.
    QTest::newRow("nessuna voce") << R{} << 22 << 20 << qint64(0) << qint64(0) << qint64(0) << qint64(0) << qint64(0);
}

void TestFatture::totali()
{
    QFETCH(RigheTotali, righe);
    QFETCH(int, iva);
    QFETCH(int, ritenuta);
    QFETCH(qint64, bollo);
    QList<TotaliFattura::Riga> r;
    for (const auto &[quantita, prezzo] : righe)
        r.append(TotaliFattura::Riga{quantita, prezzo});
    const TotaliFattura t(r, iva, ritenuta, bollo);
    QTEST(t.totale(), "totale");
    QTEST(t.iva(), "importoIva");
    QTEST(t.ritenuta(), "importoRitenuta");
    // The stamp comes back exactly as passed in; no rounding or rule is applied to it.
    QCOMPARE(t.bollo(), bollo);
    QTEST(t.daPagare(), "daPagare");
}

void TestFatture::init()
{
    // The test of the arithmetic skips the cost of opening an archive. The name is compared in
    // full because totaliDaVociLette() begins with the same word and does need the archive.
    if (QByteArray(QTest::currentTestFunction()).startsWith("totali_") || QByteArray(QTest::currentTestFunction()) == "totali")
        return;
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
}

void TestFatture::cleanup()
{
    // Also runs after the tests for which init() returned early. Deleting a null pointer and
    // resetting an empty unique_ptr do nothing, so no check is needed.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

// A line of a service or personal item gets its description and price from the tables when it is
// read, by kind and code. Four lines are saved, one of each kind and one whose code does not
// exist, and read back in the same order.
void TestFatture::vociConDescrizioneEPrezzo()
{
    QSqlQuery q(db());
    // A service and a personal item with the same number: each line takes
    // its own kind's.
    QVERIFY2(q.exec(QStringLiteral("INSERT INTO Prestazioni (CodicePrestazione, Descrizione, Tariffa)"
                                   " VALUES (990001, 'Spirometria', 350000)")),
             qPrintable(q.lastError().text()));
    const int idPersonale = 990002;
    QVERIFY(q.exec(QStringLiteral("INSERT INTO \"Voci Personali\" (IDVocePersonale, Descrizione, Tariffa)"
                                  " VALUES (990002, 'Sopralluogo', 1200000)")));
    // The same number as the personal item, but with another text and a price of 1: a lookup that
    // ignored the kind would show it.
    QVERIFY2(q.exec(QStringLiteral("INSERT INTO Prestazioni (CodicePrestazione, Descrizione, Tariffa)"
                                   " VALUES (990002, 'Altra', 1)")),
             qPrintable(q.lastError().text()));

    DatiFattura f = fattura(1, QDate(2026, 5, 4));
    VoceFattura servizio;
    servizio.tipo = tvPrestazione;
    servizio.codice = 990001;
    servizio.quantita = 2;
    VoceFattura personale;
    personale.tipo = tvVocePersonale;
    personale.codice = idPersonale;
    // No service has this code. The line must still be saved and read, with an empty description
    // and price 0, and must not drop out of the list.
    VoceFattura mancante;
    mancante.tipo = tvPrestazione;
    mancante.codice = 123456789;
    QList<VoceFattura> voci{servizio, personale, voceLibera(QStringLiteral("Relazione sanitaria"), 255000, 3), mancante};
    QString errore;
    QVERIFY2(SalvaFattura(db(), &f, &voci, &errore), qPrintable(errore));

    QList<VoceFattura> lette;
    QVERIFY2(LeggiVociFattura(db(), f.id, &lette, &errore), qPrintable(errore));
    QCOMPARE(lette.size(), 4);
    QCOMPARE(lette[0].descrizione, QStringLiteral("Spirometria"));
    QCOMPARE(lette[0].prezzo, qint64(350000));
    QCOMPARE(lette[0].quantita, 2);
    QCOMPARE(lette[1].descrizione, QStringLiteral("Sopralluogo"));
    QCOMPARE(lette[1].prezzo, qint64(1200000));
    QCOMPARE(lette[2].descrizione, QStringLiteral("Relazione sanitaria"));
    QCOMPARE(lette[2].prezzo, qint64(255000));
    QCOMPARE(lette[2].quantita, 3);
    QCOMPARE(lette[3].descrizione, QString());
    QCOMPARE(lette[3].prezzo, qint64(0));
    // SalvaFattura writes the new keys back into the list it is given, so the lines in memory can
    // be matched with the stored ones.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(lette[i].id, voci[i].id);

    // A later tariff shows on the older invoice too.
    QVERIFY(q.exec(QStringLiteral("UPDATE Prestazioni SET Tariffa = 400000 WHERE CodicePrestazione = 990001")));
    QVERIFY(LeggiVociFattura(db(), f.id, &lette, &errore));
    QCOMPARE(lette[0].prezzo, qint64(400000));
}

// Follows lines from the save to the totals, so the prices come from the archive and not from the
// test's own list.
void TestFatture::totaliDaVociLette()
{
    DatiFattura f = fattura(1, QDate(2026, 5, 4));
    QList<VoceFattura> voci{voceLibera(QStringLiteral("Visita"), 600000, 2), voceLibera(QStringLiteral("Esame"), 3333, 3)};
    QString errore;
    QVERIFY2(SalvaFattura(db(), &f, &voci, &errore), qPrintable(errore));
    QList<VoceFattura> lette;
    QVERIFY(LeggiVociFattura(db(), f.id, &lette, &errore));
    const TotaliFattura t = TotaliFattura::DaVoci(lette, 22, 20, 0);
    // 2 x 60,00 is 120,00 and 3 x 0,3333 is 0,9999, rounded to 1,00: in all 121,00.
    QCOMPARE(t.totale(), qint64(1210000));
    // VAT at 22% is 26,62 and withholding at 20% is 24,20, so 121,00 + 26,62 - 24,20 = 123,42.
    QCOMPARE(TestoEuro(t.daPagare()), QStringLiteral("€ 123,42"));
}

// Numbers run separately for each pair of physician and year. Physician 0 stands for centralized
// invoicing and has a sequence of its own.
void TestFatture::numeri_data()
{
    QTest::addColumn<FattureEsistenti>("esistenti");  // numbered in order
    QTest::addColumn<int>("medico");
    QTest::addColumn<QDate>("data");
    QTest::addColumn<int>("atteso");
    using E = FattureEsistenti;
    // Twelve invoices of physician 1, one on the 10th of each month of 2026, which take the
    // numbers 1 to 12.
    E dodici;
    for (int i = 0; i < 12; ++i)
        dodici.append({1, QDate(2026, 1 + i, 10)});
    QTest::newRow("anno vuoto") << E{} << 1 << QDate(2026, 1, 2) << 1;
    QTest::newRow("dopo la dodicesima") << dodici << 1 << QDate(2026, 12, 31) << 13;
    // One day after the end of 2026 the sequence starts over; the row below checks the day before
    // its beginning.
    QTest::newRow("anno nuovo riparte da 1") << dodici << 1 << QDate(2027, 1, 1) << 1;
    QTest::newRow("anno precedente separato") << dodici << 1 << QDate(2025, 12, 31) << 1;
    QTest::newRow("altro medico") << dodici << 2 << QDate(2026, 6, 1) << 1;
    // Physician 1 gets number 1, physician 2 gets 1 and 2, physician 0 gets 1. The next is
    // therefore 3 for physician 2 and 2 for physician 0.
    E misti{{1, QDate(2026, 1, 5)}, {2, QDate(2026, 1, 6)}, {2, QDate(2026, 1, 7)}, {0, QDate(2026, 2, 1)}};
    QTest::newRow("per medico") << misti << 2 << QDate(2026, 3, 1) << 3;
    QTest::newRow("fatturazione centralizzata") << misti << 0 << QDate(2026, 3, 1) << 2;
    // The twelve invoices of physician 1 do not count for physician 0.
    QTest::newRow("centralizzata vuota") << dodici << 0 << QDate(2026, 3, 1) << 1;
}

void TestFatture::numeri()
{
    QFETCH(FattureEsistenti, esistenti);
    QFETCH(int, medico);
    QFETCH(QDate, data);
    QFETCH(int, atteso);
    QString errore;
    // The existing invoices go through the normal save, which numbers them in the order listed. An
    // invoice without lines is accepted.
    for (const auto &[idMedico, giorno] : esistenti) {
        DatiFattura f = fattura(idMedico, giorno);
        QList<VoceFattura> voci;
        QVERIFY2(SalvaFattura(db(), &f, &voci, &errore), qPrintable(errore));
    }
    // Asking for the next number reserves nothing: the save that follows must get the same one.
    QCOMPARE(ProssimoNumeroFattura(db(), medico, data.year(), &errore), atteso);
    DatiFattura nuova = fattura(medico, data);
    QList<VoceFattura> voci;
    QVERIFY2(SalvaFattura(db(), &nuova, &voci, &errore), qPrintable(errore));
    QCOMPARE(nuova.numero, atteso);
    // The number in memory and the stored one are checked apart, since the save could set one and
    // not the other.
    QCOMPARE(valoreOErrore(QStringLiteral("SELECT Numero FROM Fatture WHERE IDFattura = %1").arg(nuova.id)).toInt(), atteso);
    // Dates are stored as ISO text, the form in which text order is also date order.
    QCOMPARE(valoreOErrore(QStringLiteral("SELECT Data FROM Fatture WHERE IDFattura = %1").arg(nuova.id)).toString(),
             data.toString(QStringLiteral("yyyy-MM-dd")));
}

// An invoice whose date moves into another year keeps its number there,
// and the numbers of both years follow.
void TestFatture::dataSpostataInAltroAnno()
{
    QString errore;
    QList<VoceFattura> nessuna;
    QList<DatiFattura> del2025;
    // Numbers 1 to 5 in 2025; the next loop makes 1 to 3 in 2026.
    for (int i = 0; i < 5; ++i) {
        DatiFattura f = fattura(1, QDate(2025, 11, 1 + i));
        QVERIFY2(SalvaFattura(db(), &f, &nessuna, &errore), qPrintable(errore));
        del2025 << f;
    }
    for (int i = 0; i < 3; ++i) {
        DatiFattura f = fattura(1, QDate(2026, 1, 1 + i));
        QVERIFY2(SalvaFattura(db(), &f, &nessuna, &errore), qPrintable(errore));
    }
    // The copy holds the key of the saved invoice, so saving it updates that row and adds none.
    DatiFattura spostata = del2025.last();
    QCOMPARE(spostata.numero, 5);
    spostata.data = QDate(2026, 1, 20);
    QVERIFY2(SalvaFattura(db(), &spostata, &nessuna, &errore), qPrintable(errore));
    QCOMPARE(spostata.numero, 5);
    // 2026 now holds 1, 2, 3 and 5. The next number follows the highest, not the count or the
    // first gap, which would both give 4 or 5. In 2025 the highest left is 4, so 5 is free again.
    QCOMPARE(ProssimoNumeroFattura(db(), 1, 2026, &errore), 6);
    QCOMPARE(ProssimoNumeroFattura(db(), 1, 2025, &errore), 5);
    DatiFattura nuova = fattura(1, QDate(2026, 2, 1));
    QVERIFY(SalvaFattura(db(), &nuova, &nessuna, &errore));
    QCOMPARE(nuova.numero, 6);
}

// The archive holds, for physician 1, number 1 of 2025 and numbers 1 to 3 of 2026; number 3 is the
// one edited.
void TestFatture::numeroDigitatoGiaPresente_data()
{
    QTest::addColumn<int>("numero");
    QTest::addColumn<QDate>("data");
    QTest::addColumn<QString>("messaggio");  // empty: stored
    QTest::newRow("numero preso") << 2 << QDate(2026, 4, 1) << QStringLiteral("Esiste già la fattura numero 2 del 2026.");
    QTest::newRow("data spostata su un numero preso")
        << 1 << QDate(2025, 4, 1) << QStringLiteral("Esiste già la fattura numero 1 del 2025.");
    // Physician 2 already has an invoice saved with number 7 in 2026, which must not stand in the
    // way of physician 1.
    QTest::newRow("numero libero") << 7 << QDate(2026, 4, 1) << QString();
    // The invoice keeps number 3, and 2027 has no invoices yet.
    QTest::newRow("stesso numero in un altro anno") << 3 << QDate(2027, 4, 1) << QString();
}

// The third invoice of 2026 is edited: typed number and date as given.
void TestFatture::numeroDigitatoGiaPresente()
{
    QFETCH(int, numero);
    QFETCH(QDate, data);
    QFETCH(QString, messaggio);
    QString errore;
    QList<VoceFattura> nessuna;
    DatiFattura altro = fattura(1, QDate(2025, 3, 3));
    QVERIFY(SalvaFattura(db(), &altro, &nessuna, &errore));
    DatiFattura altroMedico = fattura(2, QDate(2026, 3, 3), 7);
    QVERIFY(SalvaFattura(db(), &altroMedico, &nessuna, &errore));
    DatiFattura f;
    for (int i = 0; i < 3; ++i) {
        f = fattura(1, QDate(2026, 3, 1 + i));
        QVERIFY(SalvaFattura(db(), &f, &nessuna, &errore));
    }
    // Counted before the edit: neither an accepted nor a refused save may change how many invoices
    // there are.
    const int prima = valoreOErrore(QStringLiteral("SELECT COUNT(*) FROM Fatture")).toInt();
    DatiFattura modificata = f;
    modificata.numero = numero;
    modificata.data = data;
    // A changed name and a new line go along with the number, so the checks below can tell whether
    // any part of the save reached the archive.
    modificata.ragioneSociale = QStringLiteral("Nuovo intestatario");
    QList<VoceFattura> voci{voceLibera(QStringLiteral("Visita"), 500000)};
    const bool salvata = SalvaFattura(db(), &modificata, &voci, &errore);
    // The expected message doubles as the expected outcome: empty means the save must succeed.
    QCOMPARE(salvata, messaggio.isEmpty());
    QCOMPARE(valoreOErrore(QStringLiteral("SELECT COUNT(*) FROM Fatture")).toInt(), prima);
    const QString intestatario =
        valoreOErrore(QStringLiteral("SELECT RagioneSociale FROM Fatture WHERE IDFattura = %1").arg(f.id)).toString();
    const int righe = valoreOErrore(QStringLiteral("SELECT COUNT(*) FROM \"Voci in Fattura\" WHERE IDFattura = %1").arg(f.id)).toInt();
    if (salvata) {
        QCOMPARE(intestatario, QStringLiteral("Nuovo intestatario"));
        QCOMPARE(valoreOErrore(QStringLiteral("SELECT Numero FROM Fatture WHERE IDFattura = %1").arg(f.id)).toInt(), numero);
        QCOMPARE(righe, 1);
    } else {
        QCOMPARE(errore, messaggio);
        // Nothing of the refused save is written.
        QCOMPARE(intestatario, QStringLiteral("Officine Rossi S.r.l."));
        QCOMPARE(righe, 0);
        // After a refusal the typed number is still in memory, so the user can correct it.
        QCOMPARE(modificata.numero, numero);
    }
}

// An invoice without a date has no year to be numbered in, so the save refuses it before writing
// anything: the key stays 0 and both tables stay empty.
void TestFatture::senzaData()
{
    DatiFattura f = fattura(1, QDate());
    QList<VoceFattura> voci{voceLibera(QStringLiteral("Visita"), 500000)};
    QString errore;
    QVERIFY(!SalvaFattura(db(), &f, &voci, &errore));
    QCOMPARE(errore, QStringLiteral("E' necessario inserire la data della fattura."));
    QCOMPARE(f.id, qint64(0));
    QCOMPARE(valoreOErrore(QStringLiteral("SELECT COUNT(*) FROM Fatture")).toInt(), 0);
    QCOMPARE(valoreOErrore(QStringLiteral("SELECT COUNT(*) FROM \"Voci in Fattura\"")).toInt(), 0);
}

// Saves the same invoice twice, with one line changed, one removed and one added in between. The
// second save must make the stored lines equal to the list it is given.
void TestFatture::salvataggioDelleVoci()
{
    QString errore;
    DatiFattura f = fattura(1, QDate(2026, 6, 1));
    f.iva = 22;
    f.esenteIva = false;
    f.bolloEsenteIva = true;
    f.cap = QStringLiteral("47121");
    f.codiceFiscale = QStringLiteral("RSSMRA80A01D704X");
    QList<VoceFattura> voci{voceLibera(QStringLiteral("Uno"), 100000), voceLibera(QStringLiteral("Due"), 200000),
                            voceLibera(QStringLiteral("Tre"), 300000)};
    QVERIFY2(SalvaFattura(db(), &f, &voci, &errore), qPrintable(errore));
    // Key of the line that is not touched. It must survive the second save, which shows that the
    // lines are updated in place and not deleted and written again.
    const qint64 idTre = voci[2].id;
    voci[0].quantita = 4;
    voci[0].descrizioneLibera = QStringLiteral("Uno bis");
    voci.removeAt(1);
    voci.append(voceLibera(QStringLiteral("Quattro"), 400000));
    // The stored total is a field set by the caller; it is read back as given and does not follow
    // from the lines, which add up to a different amount.
    f.importoTotale = 1234500;
    QVERIFY2(SalvaFattura(db(), &f, &voci, &errore), qPrintable(errore));
    QCOMPARE(voci[1].id, idTre);
    // The added line got a new key, higher than those already given out.
    QVERIFY(voci[2].id > idTre);

    DatiFattura letta;
    QVERIFY2(LeggiFattura(db(), f.id, &letta, &errore), qPrintable(errore));
    QCOMPARE(letta.numero, 1);
    QCOMPARE(letta.data, QDate(2026, 6, 1));
    QCOMPARE(letta.iva, 22);
    QVERIFY(!letta.esenteIva);
    QVERIFY(letta.bolloEsenteIva);
    // The stamp amount was not set by this test, so this is the value a new invoice starts with.
    QCOMPARE(letta.importoBollo, qint64(20000));
    QCOMPARE(letta.cap, QStringLiteral("47121"));
    QCOMPARE(letta.codiceFiscale, QStringLiteral("RSSMRA80A01D704X"));
    QCOMPARE(letta.importoTotale, qint64(1234500));
    QList<VoceFattura> lette;
    QVERIFY(LeggiVociFattura(db(), f.id, &lette, &errore));
    QStringList testi;
    for (const VoceFattura &v : lette)
        testi << QStringLiteral("%1x%2").arg(v.quantita).arg(v.descrizione);
    // "Due" is gone because it was missing from the list at the second save; the others keep the
    // order of the list.
    QCOMPARE(testi, (QStringList{QStringLiteral("4xUno bis"), QStringLiteral("1xTre"), QStringLiteral("1xQuattro")}));
}

void TestFatture::eliminazioneConLeVoci()
{
    QString errore;
    DatiFattura a = fattura(1, QDate(2026, 6, 1));
    QList<VoceFattura> vociA{voceLibera(QStringLiteral("A1"), 1), voceLibera(QStringLiteral("A2"), 2)};
    DatiFattura b = fattura(1, QDate(2026, 6, 2));
    QList<VoceFattura> vociB{voceLibera(QStringLiteral("B1"), 1)};
    QVERIFY(SalvaFattura(db(), &a, &vociA, &errore));
    QVERIFY(SalvaFattura(db(), &b, &vociB, &errore));
    QVERIFY2(EliminaFattura(db(), a.id, &errore), qPrintable(errore));
    QCOMPARE(valoreOErrore(QStringLiteral("SELECT COUNT(*) FROM Fatture")).toInt(), 1);
    // group_concat joins the texts of all lines left in the table, so a remaining line of the
    // first invoice would show up next to B1.
    QCOMPARE(valoreOErrore(QStringLiteral("SELECT group_concat(DescrizioneLibera) FROM \"Voci in Fattura\"")).toString(),
             QStringLiteral("B1"));
    // The key of a deleted invoice is never handed out again.
    DatiFattura c = fattura(1, QDate(2026, 6, 3));
    QList<VoceFattura> nessuna;
    QVERIFY(SalvaFattura(db(), &c, &nessuna, &errore));
    // The last invoice still exists here, so the new key must be higher than its key.
    QVERIFY(c.id > b.id);
}

// Each row is a statement run on another connection between the reading and the saving of the same
// invoice. A change to one column counts as much as a deletion.
void TestFatture::modificataAltrove_data()
{
    QTest::addColumn<QString>("altrove");  // what another workstation does meanwhile; empty: nothing
    QTest::newRow("nessuno") << QString();
    QTest::newRow("intestatario cambiato") << QStringLiteral("UPDATE Fatture SET RagioneSociale = 'Altra S.n.c.'");
    QTest::newRow("totale cambiato") << QStringLiteral("UPDATE Fatture SET ImportoTotale = 1");
    QTest::newRow("eliminata") << QStringLiteral("DELETE FROM Fatture");
}

// An invoice read by one workstation and changed by another before the
// first saves it: nothing of the save is written.
void TestFatture::modificataAltrove()
{
    QFETCH(QString, altrove);
    QString errore;
    DatiFattura f = fattura(1, QDate(2026, 7, 1));
    QList<VoceFattura> voci{voceLibera(QStringLiteral("Visita"), 500000)};
    QVERIFY(SalvaFattura(db(), &f, &voci, &errore));

    // Remembers the row as it was read. Passed again to the save, it lets SalvaFattura compare the
    // archive with what the user started from.
    RigaLetta letta;
    DatiFattura modificata;
    QVERIFY2(LeggiFattura(db(), f.id, &modificata, &errore, &letta), qPrintable(errore));
    QCOMPARE(modificata.ragioneSociale, f.ragioneSociale);
    if (!altrove.isEmpty()) {
        // Limited to this block so that the second workstation is gone before the save below.
        AltraPostazione altra(db());
        QVERIFY2(altra.esegui(altrove), qPrintable(altra.errore()));
    }
    modificata.indirizzo = QStringLiteral("Via Emilia 1");
    // The save now has a new line besides the changed address, so a refused save must hold back
    // changes in two tables.
    voci.append(voceLibera(QStringLiteral("Esame"), 100000));
    const bool salvata = SalvaFattura(db(), &modificata, &voci, &errore, &letta);
    QCOMPARE(salvata, altrove.isEmpty());
    const int righe = valoreOErrore(QStringLiteral("SELECT COUNT(*) FROM \"Voci in Fattura\"")).toInt();
    if (salvata) {
        QCOMPARE(valoreOErrore(QStringLiteral("SELECT Indirizzo FROM Fatture")).toString(), QStringLiteral("Via Emilia 1"));
        QCOMPARE(righe, 2);
        // The read row now holds what was saved: saving again is allowed.
        modificata.importoTotale = 600000;
        QVERIFY2(SalvaFattura(db(), &modificata, &voci, &errore, &letta), qPrintable(errore));
        QCOMPARE(valoreOErrore(QStringLiteral("SELECT ImportoTotale FROM Fatture")).toLongLong(), qint64(600000));
    } else {
        // Only the start of the message is checked; the rest depends on what happened elsewhere.
        QVERIFY2(errore.startsWith(QStringLiteral("Impossibile salvare la fattura numero 1: ")), qPrintable(errore));
        // The line of the first save is still there, also when the invoice row was deleted,
        // because the plain DELETE touches the invoice table alone.
        QCOMPARE(righe, 1);
        // The first save left the empty address as NULL, so any address found here would come from
        // the refused one.
        QCOMPARE(valoreOErrore(QStringLiteral("SELECT COUNT(*) FROM Fatture WHERE Indirizzo IS NOT NULL")).toInt(), 0);
    }
}

// Should a number ever get past the transaction, the archive refuses it.
void TestFatture::indiceUnicoUltimaDifesa()
{
    // Plain SQL goes around SalvaFattura, so what refuses the row here is the archive itself. The
    // same number is refused on another day of the same year but accepted in another year or for
    // another physician.
    QSqlQuery q(db());
    QVERIFY(q.exec(QStringLiteral("INSERT INTO Fatture (Numero, Data, IDMedico) VALUES (1, '2026-01-01', 1)")));
    QVERIFY(!q.exec(QStringLiteral("INSERT INTO Fatture (Numero, Data, IDMedico) VALUES (1, '2026-12-31', 1)")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO Fatture (Numero, Data, IDMedico) VALUES (1, '2027-01-01', 1)")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO Fatture (Numero, Data, IDMedico) VALUES (1, '2026-01-01', 0)")));
    // Reads the column defaults in one go: exempt from VAT 1, the other three 0. In SQL a NULL in
    // any of them would make the whole text NULL, so this also shows that none is missing.
    QCOMPARE(valoreOErrore(QStringLiteral("SELECT EsenteIVA || BolloEsenteIVA || IDPazienteCorrelato || ImportoTotale"
                                   " FROM Fatture WHERE IDMedico = 0")).toString(),
             QStringLiteral("1000"));
}

// Invoices stay when the patient they were addressed to is deleted.
void TestFatture::nonSonoRighePaziente()
{
    // The list names the tables whose rows belong to a patient. The names are compared without
    // regard to case, as SQLite does with table names.
    for (const TabellaPaziente &t : TabellePaziente()) {
        QVERIFY2(t.tabella.compare(QStringLiteral("Fatture"), Qt::CaseInsensitive) != 0, qPrintable(t.tabella));
        QVERIFY2(t.tabella.compare(QStringLiteral("Voci in Fattura"), Qt::CaseInsensitive) != 0, qPrintable(t.tabella));
    }
    // With an empty list the loop above would check nothing and pass.
    QVERIFY(!TabellePaziente().isEmpty());
}

// Starts this same program twice as a child on the archive opened by init(). Both draw numbers for
// the same physician and year at the same time, so a number read outside the writing transaction
// would soon be drawn twice.
void TestFatture::dueProcessiInsieme()
{
    const QString file = PercorsoArchivio(gConfig->Archivi, TipoArchivio::CartellaClinica);
    QList<QProcess *> processi;
    for (int i = 0; i < 2; ++i) {
        // Owned by the test object too, so the processes are not lost if a check below fails and
        // returns early.
        auto *p = new QProcess(this);
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        // The path travels in the environment and not as an argument, so QtTest's own command line
        // stays as it is.
        ambiente.insert(QString::fromLatin1(kVariabileFiglio), file);
        p->setProcessEnvironment(ambiente);
        // The children print their errors on stderr; forwarding shows them in the output of this
        // test.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        processi << p;
    }
    // Both are started before either is waited for; otherwise they would run one after the other
    // and never compete.
    for (QProcess *p : processi)
        p->start(QCoreApplication::applicationFilePath(), {});
    for (QProcess *p : processi) {
        // Up to 100 seconds, more than the 60 a child may wait for a single lock.
        QVERIFY(p->waitForFinished(100000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }
    qDeleteAll(processi);
    QCOMPARE(valoreOErrore(QStringLiteral("SELECT COUNT(*) FROM Fatture")).toInt(), 2 * kFattureProcesso);
    QCOMPARE(valoreOErrore(QStringLiteral("SELECT COUNT(DISTINCT Numero) FROM Fatture")).toInt(), 2 * kFattureProcesso);
    // 400 invoices with 400 different numbers between 1 and 400 leave no room for a gap or a
    // duplicate.
    QCOMPARE(valoreOErrore(QStringLiteral("SELECT MIN(Numero) || '-' || MAX(Numero) FROM Fatture")).toString(),
             QStringLiteral("1-%1").arg(2 * kFattureProcesso));
    QCOMPARE(valoreOErrore(QStringLiteral("SELECT COUNT(*) FROM \"Voci in Fattura\"")).toInt(), 2 * kFattureProcesso);
}

// Written out instead of QTEST_MAIN because the program has two roles and must choose before any
// test object exists.
PRINCIPALE_DI_PROVA(argc, argv)
{
    const QString figlio = qEnvironmentVariable(kVariabileFiglio);
    // The child needs no windows, so a QCoreApplication is enough, and it returns without running
    // any test. Without this return each child would start children of its own.
    if (!figlio.isEmpty()) {
        QCoreApplication app(argc, argv);
        return creaFattureComeAltroProcesso(figlio);
    }
    QApplication app(argc, argv);
    TestFatture test;
    // QTEST_MAIN would do this by itself; it tells QtTest where the source lies, for finding test
    // data.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fatture.moc"
