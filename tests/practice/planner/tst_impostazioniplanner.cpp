/*
 * Checks how the planner's settings are read from an ini file and written back. Reading replaces a
 * missing or unacceptable value with its default, so the planner gets usable numbers whatever the
 * file holds. Writing is split in two: scriviStato stores the view state, meaning the days shown,
 * the resource mask and the first day, while scriviImpostazioni stores the choices of the settings
 * dialog. Each writer must leave the other's keys alone, so these tests change fields of both
 * kinds in memory and then look at the file. Every test works in its own temporary folder.
 */
#include "practice/planner/ImpostazioniPlanner.h"
#include "platform/IniFile.h"
#include "AmbienteTest.h"

#include <QTemporaryDir>
#include <QtTest>

// "VelmoraPlanner.ini": what a missing file and bad values read as, and what
// the planner's closing and the settings' "Conferma" write.
class TestImpostazioniPlanner : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void fileMancanteDaIPredefiniti();
    void valori_data();
    void valori();
    void oraIni_data();
    void oraIni();
    void scriviStatoToccaSoloLoStato();
    void scriviImpostazioniRiletti();
    void giornoInattivo_data();
    void giornoInattivo();

private:
    QString scrivi(const QByteArray &testo);
    std::unique_ptr<QTemporaryDir> m_dir;
    // This date is passed to leggi as today and becomes the first day when the file gives none; a
    // fixed value keeps the results independent of the real date.
    const QDate m_oggi{2026, 3, 18};
};

void TestImpostazioniPlanner::init()
{
    // A new folder for each run guarantees that no ini file is left from the previous one; the old
    // folder is removed when the pointer is replaced.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestImpostazioniPlanner::scrivi(const QByteArray &testo)
{
    const QString percorso = m_dir->filePath(ImpostazioniPlanner::nomeFile());
    // QVERIFY expands to a return without a value, which does not compile in a function returning
    // QString, so it sits inside a lambda. A failed write marks the test as failed, but the path
    // is still returned.
    [&] { QVERIFY(ScriviFile(percorso, testo)); }();
    return percorso;
}

void TestImpostazioniPlanner::fileMancanteDaIPredefiniti()
{
    const ImpostazioniPlanner imp = ImpostazioniPlanner::leggi(m_dir->filePath(QStringLiteral("nessuno.ini")), m_oggi);
    QCOMPARE(imp.numeroGiorni, 5);
    QCOMPARE(imp.risorseAttive, 1u);
    QCOMPARE(imp.primoGiorno, m_oggi);
    QCOMPARE(imp.nascondiGiorniLiberi, false);
    QCOMPARE(imp.raggruppaPerGiorno, true);
    QCOMPARE(imp.barraCompletamento, true);
    // Index 0 is Monday, so the two true values at indexes 5 and 6 are Saturday and Sunday.
    const std::array<bool, 7> liberi{false, false, false, false, false, true, true};
    QCOMPARE(imp.giorniLiberi, liberi);
    QCOMPARE(imp.inizio, QTime(9, 0));
    QCOMPARE(imp.fine, QTime(19, 0));
    QCOMPARE(imp.intervalli, QStringLiteral("30 min"));
    QCOMPARE(imp.minutiIntervallo(), 30);
}

void TestImpostazioniPlanner::valori_data()
{
    QTest::addColumn<QByteArray>("testo");
    QTest::addColumn<int>("giorni");
    QTest::addColumn<quint32>("maschera");
    QTest::addColumn<QDate>("primo");
    QTest::addColumn<QTime>("inizio");
    QTest::addColumn<QTime>("fine");
    QTest::addColumn<int>("minuti");

    // Must stay equal to m_oggi: the rows without a readable first day expect the date that valori
    // passes to leggi.
    const QDate oggi(2026, 3, 18);
    QTest::newRow("buoni") << QByteArray("[Visualizzazione]\nNumero di giorni=7\nRisorseAttive=5\nPrimo Giorno=02/03/2026\n"
                                         "[Orario]\nInizio=08:15:00\nFine=18:45:00\nIntervalli=15 min\n")
                           << 7 << 5u << QDate(2026, 3, 2) << QTime(8, 15) << QTime(18, 45) << 15;
    // Dots are accepted as separators, with or without seconds, so 8.30.00 and 17.00 read as 08:30
    // and 17:00.
    QTest::newRow("ore con punti") << QByteArray("[Orario]\nInizio=8.30.00\nFine=17.00\nIntervalli=120 min\n")
                                   << 5 << 1u << oggi << QTime(8, 30) << QTime(17, 0) << 120;
    // Zero, eight and a word all give the default of 5: an out-of-range count is not moved to the
    // nearest limit, so 8 does not become 7.
    QTest::newRow("giorni zero") << QByteArray("[Visualizzazione]\nNumero di giorni=0\n") << 5 << 1u << oggi << QTime(9, 0)
                                 << QTime(19, 0) << 30;
    QTest::newRow("giorni otto") << QByteArray("[Visualizzazione]\nNumero di giorni=8\n") << 5 << 1u << oggi << QTime(9, 0)
                                 << QTime(19, 0) << 30;
    QTest::newRow("giorni testo") << QByteArray("[Visualizzazione]\nNumero di giorni=tre\n") << 5 << 1u << oggi
                                  << QTime(9, 0) << QTime(19, 0) << 30;
    // A mask of zero would show no resource, so it falls back to 1, the first one.
    QTest::newRow("maschera zero") << QByteArray("[Visualizzazione]\nRisorseAttive=0\n") << 5 << 1u << oggi << QTime(9, 0)
                                   << QTime(19, 0) << 30;
    // The mask is stored as a signed number: -2147483647 has the same 32 bits as 0x80000001, so
    // bits 31 and 0 must both survive the reading.
    QTest::newRow("maschera con il bit 31") << QByteArray("[Visualizzazione]\nRisorseAttive=-2147483647\n") << 5
                                            << 0x80000001u << oggi << QTime(9, 0) << QTime(19, 0) << 30;
    // Only the day/month/year order is read; a date written year first counts as unreadable and
    // gives today.
    QTest::newRow("data illeggibile") << QByteArray("[Visualizzazione]\nPrimo Giorno=2026-03-02\n") << 5 << 1u << oggi
                                      << QTime(9, 0) << QTime(19, 0) << 30;
    QTest::newRow("ora illeggibile") << QByteArray("[Orario]\nInizio=nove\nFine=25:00\n") << 5 << 1u << oggi << QTime(9, 0)
                                     << QTime(19, 0) << 30;
    // Both times are valid alone but not as a pair, so both return to their defaults: keeping the
    // 18:00 start and replacing only the end would leave a day of one hour.
    QTest::newRow("fine prima di inizio") << QByteArray("[Orario]\nInizio=18:00:00\nFine=08:00:00\n") << 5 << 1u << oggi
                                          << QTime(9, 0) << QTime(19, 0) << 30;
    // The interval must be one of the listed choices: 7 minutes is a readable number but still
    // gives 30.
    QTest::newRow("intervallo fuori elenco") << QByteArray("[Orario]\nIntervalli=7 min\n") << 5 << 1u << oggi
                                             << QTime(9, 0) << QTime(19, 0) << 30;
}

void TestImpostazioniPlanner::valori()
{
    QFETCH(QByteArray, testo);
    const ImpostazioniPlanner imp = ImpostazioniPlanner::leggi(scrivi(testo), m_oggi);
    QTEST(imp.numeroGiorni, "giorni");
    QTEST(imp.risorseAttive, "maschera");
    QTEST(imp.primoGiorno, "primo");
    QTEST(imp.inizio, "inizio");
    QTEST(imp.fine, "fine");
    QTEST(imp.minutiIntervallo(), "minuti");
}

void TestImpostazioniPlanner::oraIni_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QTime>("ora");
    QTest::newRow("due punti") << "09:30:00" << QTime(9, 30);
    QTest::newRow("senza secondi") << "9:30" << QTime(9, 30);
    QTest::newRow("punti") << "09.30.15" << QTime(9, 30, 15);
    // A null QTime is the answer for text that is not a time, including the empty string; leggi
    // can then put the default in its place.
    QTest::newRow("vuoto") << "" << QTime();
    // Hours stop at 23, so 24:00:00 is not taken as midnight.
    QTest::newRow("ore fuori scala") << "24:00:00" << QTime();
    QTest::newRow("altro") << "9h30" << QTime();
}

void TestImpostazioniPlanner::oraIni()
{
    QFETCH(QString, testo);
    QTEST(LeggiOraIni(testo), "ora");
}

void TestImpostazioniPlanner::scriviStatoToccaSoloLoStato()
{
    // The start is written as 08.00 on purpose: if scriviStato wrote the hours, the text would
    // change its form as well as its value.
    const QString percorso = scrivi("[Orario]\nInizio=08.00\n[Giorni Liberi]\n0=1\n");
    ImpostazioniPlanner imp = ImpostazioniPlanner::leggi(percorso, m_oggi);
    imp.numeroGiorni = 3;
    // 6 is binary 110, the second and third resources without the first.
    imp.risorseAttive = 6;
    imp.primoGiorno = QDate(2026, 1, 5);
    imp.inizio = QTime(7, 0);          // a setting: closing the planner does not write it
    QVERIFY(imp.scriviStato(percorso));

    const IniFile ini(percorso);
    QCOMPARE(ini.leggiStringa("Visualizzazione", "Numero di giorni", {}), QStringLiteral("3"));
    QCOMPARE(ini.leggiStringa("Visualizzazione", "RisorseAttive", {}), QStringLiteral("6"));
    QCOMPARE(ini.leggiStringa("Visualizzazione", "Primo Giorno", {}), QStringLiteral("05/01/2026"));
    QCOMPARE(ini.leggiStringa("Orario", "Inizio", {}), QStringLiteral("08.00"));
    // The end was missing from the file and must stay missing; a default held in memory is not to
    // be written as if the user had chosen it.
    QVERIFY(!ini.haValore("Orario", "Fine"));
    QCOMPARE(ini.leggiStringa("Giorni Liberi", "0", {}), QStringLiteral("1"));
}

void TestImpostazioniPlanner::scriviImpostazioniRiletti()
{
    const QString percorso = scrivi("[Visualizzazione]\nNumero di giorni=2\n");
    ImpostazioniPlanner imp = ImpostazioniPlanner::leggi(percorso, m_oggi);
    // Monday and Sunday are free here, so Saturday changes from its default and the reread below
    // cannot pass on defaults alone.
    imp.giorniLiberi = {true, false, false, false, false, false, true};
    imp.raggruppaPerGiorno = false;
    imp.barraCompletamento = false;
    imp.nascondiGiorniLiberi = true;
    imp.inizio = QTime(8, 0);
    imp.fine = QTime(13, 30);
    imp.intervalli = QStringLiteral("45 min");
    imp.numeroGiorni = 6;              // view state: the settings do not write it
    QVERIFY(imp.scriviImpostazioni(percorso));

    const IniFile ini(percorso);
    QCOMPARE(ini.leggiStringa("Orario", "Inizio", {}), QStringLiteral("08:00:00"));
    QCOMPARE(ini.leggiStringa("Orario", "Fine", {}), QStringLiteral("13:30:00"));
    QCOMPARE(ini.leggiStringa("Giorni Liberi", "0", {}), QStringLiteral("1"));
    QCOMPARE(ini.leggiStringa("Visualizzazione", "Raggruppa per Giorno", {}), QStringLiteral("0"));
    // The 6 set in memory must not reach the file, which keeps its 2.
    QCOMPARE(ini.leggiStringa("Visualizzazione", "Numero di giorni", {}), QStringLiteral("2"));

    // Reading the written file again checks that the two directions agree on keys and formats; the
    // 45 minutes, for example, come back out of the text "45 min".
    const ImpostazioniPlanner riletto = ImpostazioniPlanner::leggi(percorso, m_oggi);
    QCOMPARE(riletto.giorniLiberi, imp.giorniLiberi);
    QCOMPARE(riletto.raggruppaPerGiorno, false);
    QCOMPARE(riletto.barraCompletamento, false);
    QCOMPARE(riletto.nascondiGiorniLiberi, true);
    QCOMPARE(riletto.inizio, QTime(8, 0));
    QCOMPARE(riletto.fine, QTime(13, 30));
    QCOMPARE(riletto.minutiIntervallo(), 45);
    QCOMPARE(riletto.numeroGiorni, 2);
}

void TestImpostazioniPlanner::giornoInattivo_data()
{
    QTest::addColumn<bool>("nascondi");
    QTest::addColumn<int>("giorno");
    QTest::addColumn<bool>("inattivo");
    // Days are numbered from 1 for Monday to 7 for Sunday, one more than their index in
    // giorniLiberi. A free day is inactive only when free days are also hidden.
    QTest::newRow("sabato, liberi mostrati") << false << 6 << false;
    QTest::newRow("sabato, liberi nascosti") << true << 6 << true;
    QTest::newRow("domenica, liberi nascosti") << true << 7 << true;
    QTest::newRow("lunedì, liberi nascosti") << true << 1 << false;
}

void TestImpostazioniPlanner::giornoInattivo()
{
    QFETCH(bool, nascondi);
    QFETCH(int, giorno);
    // A default object already has Saturday and Sunday as free days, so the rows need to set only
    // the hiding flag.
    ImpostazioniPlanner imp;
    imp.nascondiGiorniLiberi = nascondi;
    QTEST(imp.giornoInattivo(giorno), "inattivo");
}

QTEST_GUILESS_MAIN(TestImpostazioniPlanner)
#include "tst_impostazioniplanner.moc"
