/*
 * Checks two conversions to display text: a bare number through TestoValoreNumerico, and a whole
 * ValoreEsito through FormattaValoreEsito, which also returns the out-of-range flag. Both checks
 * are table-driven: a _data slot defines the columns and rows, and the slot of the same name runs
 * once per row, fetching the columns by name. Before each row init sets up a new environment and
 * inserts the two reference ranges that the expected flags depend on. The value lists and the
 * range checker are then read again from that archive on every run of formatta.
 */
#include "core/archivi/DatiStile.h"
#include "core/esiti/FuoriNorma.h"
#include "record/esiti/FormattaEsito.h"
#include "AmbienteTest.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// Stored outcome values turned into the text the lists show, with the
// laboratory lists and reference ranges of a real archive.
class TestFormattaEsito : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void numeri_data();
    void numeri();
    void formatta_data();
    void formatta();

private:
    // Asked for at each call rather than stored, because init sets up a new environment for every
    // row.
    QSqlDatabase db() const { return frmDatiStile->cnCartellaClinica(); }
    void esegui(const QString &sql);
    std::unique_ptr<AmbienteTest> m_amb;
};

void TestFormattaEsito::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    // Exam 9 numeric, 10 to 20 for adults only; exam 12 enumerated, normal 1.
    esegui("INSERT INTO \"Valori di Riferimento\" (CodicePrestazione, Sesso, IDClasseEta, TipoIntervallo,"
           " ValoreMin, ValoreMax, IDValoreEnumerativo) VALUES (9, 'E', 4, 'M', 10, 20, 0), (12, 'E', 1, 'M', NULL, NULL, 1)");
}

void TestFormattaEsito::cleanup()
{
    m_amb.reset();
}

// Stops the whole run with qFatal on a failed statement. A QVERIFY here would only return from
// this helper, and the caller would go on with its data missing.
void TestFormattaEsito::esegui(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

void TestFormattaEsito::numeri_data()
{
    QTest::addColumn<double>("valore");
    QTest::addColumn<QString>("testo");
    QTest::newRow("decimale") << 5.5 << "5,5";
    // No thousands separator is wanted, so 1234.5 must not come out as "1.234,5".
    QTest::newRow("migliaia senza separatore") << 1234.5 << "1234,5";
    QTest::newRow("intero") << 7.0 << "7";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negativo") << -3.25 << "-3,25";
    QTest::newRow("piccolo") << 0.0001 << "0,0001";
    // Large values stay in plain notation. A default six-digit %g conversion would give 1.2e+07
    // here.
    QTest::newRow("grande") << 12000000.0 << "12000000";
    // The sum is not exactly 0.3 in binary, and all the digits needed to read the same double back
    // are kept. Rounding to 15 significant digits would show "0,3".
    QTest::newRow("cifre del doppio") << 0.1 + 0.2 << "0,30000000000000004";
}

void TestFormattaEsito::numeri()
{
    QFETCH(double, valore);
    QFETCH(QString, testo);
    QCOMPARE(TestoValoreNumerico(valore), testo);
}

void TestFormattaEsito::formatta_data()
{
    QTest::addColumn<qint64>("esame");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QVariant>("numerico");
    QTest::addColumn<QVariant>("enumerativo");
    QTest::addColumn<QVariant>("altro");
    QTest::addColumn<QVariant>("gruppo");
    QTest::addColumn<QVariant>("udm");
    QTest::addColumn<bool>("unita");
    QTest::addColumn<bool>("controlla");
    QTest::addColumn<QDate>("dataEsito");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<bool>("fuori");

    // An invalid QVariant plays the part of an empty database column.
    const QVariant nullo;
    const QDate adulto(2020, 1, 1);  // the patient, born 20/05/1980, is 39
    // 5.5 lies below the lower limit of 10, hence the flag. The next row has the same value
    // without the unit, and the flag must not change.
    QTest::newRow("numero con unità") << qint64(9) << "N" << QVariant(5.5) << nullo << nullo << nullo << QVariant(1)
                                      << true << true << adulto << "5,5 mg/dL" << true;
    QTest::newRow("numero senza unità") << qint64(9) << "N" << QVariant(5.5) << nullo << nullo << nullo << QVariant(1)
                                        << false << true << adulto << "5,5" << true;
    // Unit 999 is not in the list, so the number stands alone, with no trailing space. 1234.5 is
    // well above 20, but the check is off and nothing is flagged.
    QTest::newRow("unità non in elenco") << qint64(9) << "N" << QVariant(1234.5) << nullo << nullo << nullo
                                         << QVariant(999) << true << false << adulto << "1234,5" << false;
    QTest::newRow("esame senza unità") << qint64(9) << "N" << QVariant(7) << nullo << nullo << nullo << nullo << true
                                       << false << adulto << "7" << false;
    // 15 falls between 10 and 20, so the check runs and finds nothing to flag.
    QTest::newRow("nei limiti") << qint64(9) << "N" << QVariant(15) << nullo << nullo << nullo << QVariant(2) << true
                                << true << adulto << "15 g/dL" << false;
    // Same value as the birthday rows below, but no checker is passed: 50 exceeds 20 and is still
    // not flagged.
    QTest::newRow("controllo spento") << qint64(9) << "N" << QVariant(50) << nullo << nullo << nullo << nullo << false
                                      << false << adulto << "50" << false;
    // The age is counted in completed years at the outcome date.
    QTest::newRow("vigilia dei 18 anni") << qint64(9) << "N" << QVariant(50) << nullo << nullo << nullo << nullo << false
                                         << true << QDate(1998, 5, 19) << "50" << false;
    // One day later than the row before, the patient has completed 18 years, the adult range
    // applies and 50 exceeds its maximum of 20.
    QTest::newRow("compiuti 18 anni") << qint64(9) << "N" << QVariant(50) << nullo << nullo << nullo << nullo << false
                                      << true << QDate(1998, 5, 20) << "50" << true;
    // Without an outcome date there is no age to match against the adults-only range, so 50 is not
    // flagged.
    QTest::newRow("esito senza data") << qint64(9) << "N" << QVariant(50) << nullo << nullo << nullo << nullo << false
                                      << true << QDate() << "50" << false;
    // With no number the free text takes its place, and the unit is not added to it even though it
    // is valid and asked for.
    QTest::newRow("numero mancante, testo") << qint64(9) << "N" << nullo << nullo << QVariant("emolizzato") << nullo
                                            << QVariant(1) << true << true << adulto << "emolizzato" << false;
    // Value 2 of group 1 reads "Positivo"; the range inserted by init has 1 as the normal value,
    // so 2 is flagged.
    QTest::newRow("enumerativo anomalo") << qint64(12) << "E" << nullo << QVariant(2) << nullo << QVariant(1) << nullo
                                         << true << true << adulto << "Positivo" << true;
    QTest::newRow("enumerativo normale") << qint64(12) << "E" << nullo << QVariant(1) << nullo << QVariant(1) << nullo
                                         << true << true << adulto << "Negativo" << false;
    // Value 9 also differs from the normal 1, but having no text in the group it gives an empty
    // result and no flag.
    QTest::newRow("enumerativo non in elenco") << qint64(12) << "E" << nullo << QVariant(9) << nullo << QVariant(1)
                                               << nullo << true << true << adulto << "" << false;
    // The value flagged two rows above is neither shown nor flagged once its group is missing.
    QTest::newRow("enumerativo senza gruppo") << qint64(12) << "E" << nullo << QVariant(2) << nullo << nullo << nullo
                                              << true << true << adulto << "" << false;
    QTest::newRow("enumerativo mancante, testo") << qint64(12) << "E" << nullo << nullo << QVariant("non eseguibile")
                                                 << QVariant(1) << nullo << true << true << adulto << "non eseguibile"
                                                 << false;
    // The type decides which field is read: with "A" the number 50 is neither shown nor checked,
    // although it is over the limit of exam 9.
    QTest::newRow("testo libero") << qint64(9) << "A" << QVariant(50) << nullo << QVariant("ritmo sinusale") << nullo
                                  << nullo << true << true << adulto << "ritmo sinusale" << false;
    QTest::newRow("nessun valore") << qint64(9) << "A" << nullo << nullo << nullo << nullo << nullo << true << true
                                   << adulto << "" << false;
}

void TestFormattaEsito::formatta()
{
    QFETCH(qint64, esame);
    QFETCH(QString, tipo);
    QFETCH(QVariant, numerico);
    QFETCH(QVariant, enumerativo);
    QFETCH(QVariant, altro);
    QFETCH(QVariant, gruppo);
    QFETCH(QVariant, udm);
    QFETCH(bool, unita);
    QFETCH(bool, controlla);
    QFETCH(QDate, dataEsito);
    QFETCH(QString, testo);
    QFETCH(bool, fuori);

    ListeValori liste;
    QString errore;
    QVERIFY2(LeggiListeValori(db(), liste, &errore), qPrintable(errore));
    // Built for every row, while a null pointer passed in its place is what turns the check off.
    ControlloFuoriNorma controllo(db());
    ValoreEsito v;
    v.CodicePrestazione = esame;
    v.TipoValore = tipo;
    v.ValoreNumerico = numerico;
    v.IDValoreEnumerativo = enumerativo;
    v.ValoreAltro = altro;
    v.IDGruppoEnumerativo = gruppo;
    v.IDUDM = udm;
    const PazienteEsito paziente{true, QDate(1980, 5, 20)};
    const TestoEsito esito =
        FormattaValoreEsito(v, liste, unita, controlla ? &controllo : nullptr, paziente, dataEsito);
    // Text and flag are compared separately because some rows differ only in the flag, such as
    // "50" on the two sides of the 18th birthday.
    QCOMPARE(esito.Testo, testo);
    QCOMPARE(esito.FuoriNorma, fuori);
}

QTEST_MAIN(TestFormattaEsito)
#include "tst_formattaesito.moc"
