/*
 * Checks the wall-clock arithmetic for an appointment's end, duration and alarm, then stores,
 * reads, saves and deletes one appointment in a real archive. The arithmetic tests run once per
 * data row and need the time zone that initTestCase() sets first. The archive test keeps the row
 * as it was last read or written and hands it back to each save and to the delete, which is how a
 * change made elsewhere is noticed.
 */
#include "core/archivi/DatiStile.h"
#include "practice/planner/ArchivioAppuntamento.h"
#include "AmbienteTest.h"

#include <QSqlQuery>
#include <QtTest>

#include <ctime>

namespace {
// The result is in local time, so it follows the zone set in initTestCase(). Text that doesn't
// match the pattern, for instance with seconds added, gives an invalid date.
QDateTime dt(const char *testo)
{
    return QDateTime::fromString(QString::fromLatin1(testo), QStringLiteral("yyyy-MM-dd HH:mm"));
}
} // namespace

// The editor's arithmetic on the clock's face, and the repository's round
// trip through a real archive.
class TestArchivioAppuntamento : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds this slot by its name and runs it before the other tests and their data
    // functions, so the dates built there already use the zone set here.
    void initTestCase();
    void fine_data();
    void fine();
    void avviso_data();
    void avviso();
    void letturaAvviso_data();
    void letturaAvviso();
    void andataERitorno();
};

void TestArchivioAppuntamento::initTestCase()
{
    // A zone whose clocks change on 29 March and 25 October 2026.
    qputenv("TZ", "Europe/Rome");
    // Makes the C library read the changed TZ. In a zone without clock changes the two
    // clock-change rows would pass without testing anything.
    tzset();
}

void TestArchivioAppuntamento::fine_data()
{
    QTest::addColumn<QDateTime>("inizio");
    QTest::addColumn<int>("minuti");
    QTest::addColumn<QDateTime>("fine");
    QTest::newRow("90 minuti alle 10:00") << dt("2026-06-15 10:00") << 90 << dt("2026-06-15 11:30");
    // 23:30 plus 45 minutes crosses midnight, so the date has to move on as well.
    QTest::newRow("45 minuti alle 23:30") << dt("2026-06-15 23:30") << 45 << dt("2026-06-16 00:15");
    QTest::newRow("un giorno") << dt("2026-06-15 08:00") << 1440 << dt("2026-06-16 08:00");
    // The clocks skip an hour that night, so 23 real hours separate the two times. Adding 1440
    // elapsed minutes would end at 21:00.
    QTest::newRow("la notte dell'ora legale") << dt("2026-03-28 20:00") << 1440 << dt("2026-03-29 20:00");
    // Here an hour is repeated: 13 real hours lie between 20:00 and 08:00, and adding 720 elapsed
    // minutes would end at 07:00.
    QTest::newRow("la notte dell'ora solare") << dt("2026-10-24 20:00") << 720 << dt("2026-10-25 08:00");
}

void TestArchivioAppuntamento::fine()
{
    QFETCH(QDateTime, inizio);
    QFETCH(int, minuti);
    QFETCH(QDateTime, fine);
    QCOMPARE(FineAppuntamento(inizio, minuti), fine);
    // The inverse must give back the same minutes, also across a clock change.
    QCOMPARE(DurataAppuntamento(inizio, fine), minuti);
}

void TestArchivioAppuntamento::avviso_data()
{
    QTest::addColumn<QDateTime>("inizio");
    QTest::addColumn<int>("quantita");
    // The unit travels as an int and is cast back to UnitaAvviso in the test.
    QTest::addColumn<int>("unita");
    QTest::addColumn<QDateTime>("momento");
    QTest::newRow("2 ore prima delle 15:00") << dt("2026-06-15 15:00") << 2 << int(UnitaAvviso::Ore) << dt("2026-06-15 13:00");
    QTest::newRow("3 giorni") << dt("2026-06-15 15:00") << 3 << int(UnitaAvviso::Giorni) << dt("2026-06-12 15:00");
    QTest::newRow("5 minuti oltre la mezzanotte") << dt("2026-06-15 00:02") << 5 << int(UnitaAvviso::Minuti)
                                                   << dt("2026-06-14 23:57");
    // Three calendar days back, though only 71 real hours. Taking off 72 elapsed hours would give
    // 08:00.
    QTest::newRow("3 giorni oltre l'ora legale") << dt("2026-03-30 09:00") << 3 << int(UnitaAvviso::Giorni)
                                                  << dt("2026-03-27 09:00");
}

// The alarm time, and the amount read back from it in the same unit.
void TestArchivioAppuntamento::avviso()
{
    QFETCH(QDateTime, inizio);
    QFETCH(int, quantita);
    QFETCH(int, unita);
    QFETCH(QDateTime, momento);
    AvvisoPrima a;
    a.quantita = quantita;
    a.unita = UnitaAvviso(unita);
    QCOMPARE(MomentoAvviso(inizio, a), momento);
    // The unit must survive too: two hours read back as 2 Ore, not as 120 Minuti.
    const AvvisoPrima letto = LeggiAvvisoPrima(inizio, momento);
    QCOMPARE(letto.quantita, quantita);
    QCOMPARE(int(letto.unita), unita);
}

void TestArchivioAppuntamento::letturaAvviso_data()
{
    QTest::addColumn<QDateTime>("avverti");
    QTest::addColumn<int>("quantita");
    QTest::addColumn<int>("unita");
    // A null alarm gives the default of 30 minutes, and so does an alarm later than the 15:00
    // start used by the test.
    QTest::newRow("nessun avviso: 30 minuti") << QDateTime() << 30 << int(UnitaAvviso::Minuti);
    QTest::newRow("dopo l'inizio: 30 minuti") << dt("2026-06-15 16:00") << 30 << int(UnitaAvviso::Minuti);
    // From 13:30 to 15:00 is 90 minutes, but the amount read is the 30 beyond the full hour.
    // Likewise the 26 hours of the next row read as 2 hours.
    QTest::newRow("un'ora e mezza: i minuti") << dt("2026-06-15 13:30") << 30 << int(UnitaAvviso::Minuti);
    QTest::newRow("un giorno e 2 ore: le ore") << dt("2026-06-14 13:00") << 2 << int(UnitaAvviso::Ore);
}

void TestArchivioAppuntamento::letturaAvviso()
{
    QFETCH(QDateTime, avverti);
    QFETCH(int, quantita);
    QFETCH(int, unita);
    const AvvisoPrima letto = LeggiAvvisoPrima(dt("2026-06-15 15:00"), avverti);
    QCOMPARE(letto.quantita, quantita);
    QCOMPARE(int(letto.unita), unita);
}

void TestArchivioAppuntamento::andataERitorno()
{
    AmbienteTest amb;
    QString errore;
    QVERIFY2(amb.apriArchivio(&errore), qPrintable(errore));
    ArchivioAppuntamento archivio(frmDatiStile->cnCartellaClinica());
    QCOMPARE(archivio.TipiAppuntamento().size(), 7);

    Appuntamento a;
    a.Inizio = dt("2026-06-15 23:30");
    a.Fine = FineAppuntamento(a.Inizio, 45);
    a.Titolo = QStringLiteral("Rossi Mario");
    a.Testo = QStringLiteral("controllo");
    a.IDRisorsa = 3;
    a.IDMedico = 4;
    a.IDTipoAppuntamento = 5;
    a.Flash = true;
    a.AvvertiInData = dt("2026-06-15 23:00");
    RigaLetta inserita;
    QVERIFY2(archivio.Inserisci(&a, &inserita, &errore), qPrintable(errore));
    QVERIFY(a.IDAppuntamento > 0);
    QCOMPARE(inserita.chiave.toLongLong(), a.IDAppuntamento);
    QCOMPARE(inserita.valore("Fine").toString(), QStringLiteral("2026-06-16 00:15:00"));
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    // Plain SQL checks the stored text itself, so a mistake made alike in writing and reading
    // can't cancel out.
    QVERIFY(q.exec("SELECT Inizio, Fine, AvvertiInData, IDPaziente FROM Appuntamenti") && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("2026-06-15 23:30:00"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("2026-06-16 00:15:00"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("2026-06-15 23:00:00"));
    // The test sets no patient, and the row then holds -1.
    QCOMPARE(q.value(3).toInt(), -1);
    // Ends the open SELECT before the same archive is written to again.
    q.finish();

    Appuntamento letto;
    RigaLetta letta;
    bool trovato = false;
    QVERIFY(archivio.Leggi(a.IDAppuntamento, &letto, &letta, &trovato, &errore));
    QVERIFY(trovato);
    QCOMPARE(letto.Inizio, a.Inizio);
    QCOMPARE(letto.Fine, a.Fine);
    QCOMPARE(letto.Titolo, a.Titolo);
    QCOMPARE(letto.Testo, a.Testo);
    QCOMPARE(letto.IDRisorsa, 3);
    QCOMPARE(letto.IDMedico, 4);
    QCOMPARE(letto.IDTipoAppuntamento, 5);
    QVERIFY(letto.Flash);
    QVERIFY(!letto.Promemoria);
    QCOMPARE(letto.AvvertiInData, a.AvvertiInData);

    // Saved twice over what it read: the second save checks against the
    // row as the first one left it.
    bool altrove = false;
    letto.Promemoria = true;
    letto.Titolo = QStringLiteral("Verdi Anna");
    QVERIFY2(archivio.Salva(letto, &letta, &altrove, &errore), qPrintable(errore));
    letto.Testo.clear();
    QVERIFY2(archivio.Salva(letto, &letta, &altrove, &errore), qPrintable(errore));
    Appuntamento riletto;
    RigaLetta rilettaRiga;
    QVERIFY(archivio.Leggi(a.IDAppuntamento, &riletto, &rilettaRiga, &trovato, &errore));
    QVERIFY(riletto.Promemoria);
    QCOMPARE(riletto.Titolo, QStringLiteral("Verdi Anna"));
    QVERIFY(riletto.Testo.isEmpty());

    QVERIFY2(archivio.Elimina(letta, &altrove, &errore), qPrintable(errore));
    // A missing row is not a read error: Leggi() succeeds and reports it through trovato.
    QVERIFY(archivio.Leggi(a.IDAppuntamento, &riletto, &rilettaRiga, &trovato, &errore));
    QVERIFY(!trovato);
    letto.Titolo = QStringLiteral("Bianchi Ugo");
    // Saving over the deleted row must fail and set altrove, which tells this case from other
    // failures.
    QVERIFY(!archivio.Salva(letto, &letta, &altrove, &errore));
    QVERIFY(altrove);
    // The global goes before amb, which is destroyed when the function returns.
    delete frmDatiStile;
    frmDatiStile = nullptr;
}

QTEST_MAIN(TestArchivioAppuntamento)
#include "tst_archivioappuntamento.moc"
