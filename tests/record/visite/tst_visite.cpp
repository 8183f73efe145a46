/*
 * Exercises the visit functions directly on a database, without any window. Each test starts from
 * the roles, risks and exams that init inserts, adds visits for patient 1 through visita, calls
 * the function under test and then reads the tables with plain SQL to see what was really written.
 * AggiornaDatiVisite stands for closing the list: it brings the clinical diary and the date of
 * last visit in line with the visits, so the tests on the diary call it after inserting. The
 * connection comes from the global frmDatiStile, which cleanup deletes before the environment.
 */
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/diario/DiarioClinico.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/PazienteCorrente.h"
#include "platform/Messaggi.h"
#include "record/CollegamentiCartella.h"
#include "record/esiti/Esiti.h"
#include "record/visite/Visite.h"
#include "AltraPostazione.h"
#include "AmbienteTest.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// The rules of the visits on a real archive: the anthropometric figures,
// the order of the visits, what closing the list writes, deleting a visit,
// the periodicities of a job role and the exams it requires.
class TestVisite : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void calcolaPesi_data();
    void calcolaPesi();
    void ordineEDataUltimaVisita();
    void diarioSoloConMisure();
    void secondaChiusuraNonScriveNulla();
    void senzaVisiteLaDataResta();
    void eliminaVisita();
    void eliminaVisitaCambiataAltrove();
    void periodicitaDellaSolaMansione();
    void esamiDaMansione();
    void esamiDaMansioneTuttoONiente();

private:
    QSqlDatabase db() const { return frmDatiStile->cnCartellaClinica(); }
    void esegui(const QString &sql);
    QVariant valore(const QString &sql);
    qint64 visita(const QString &data, const QString &altri = QString());
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
};

void TestVisite::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_msg = std::make_unique<MessaggiScriptati>();
    CollegaCartellaClinica();
    esegui("INSERT INTO Anagrafica (IDPaziente, Nome, Cognome, Maschio, IDMansione, TDP) VALUES"
           " (1, 'Mario', 'Rossi', 1, 1, 1), (2, 'Anna', 'Bianchi', 0, 2, 1)");
    QVERIFY(ImpostaPazienteCorrente(1));
    // Two roles sharing risk 1; role 1 also has risk 2, which asks for the
    // same exam 90001 once a year.
    esegui("INSERT INTO Prestazioni (CodicePrestazione, Descrizione, TipoPrestazione, IDCategoria, TipoValore)"
           " VALUES (90001, 'Spirometria', 'S', 2, 'A'), (90002, 'Emocromo', 'C', 1, 'N'),"
           " (90003, 'Globuli rossi', 'S', 1, 'N'), (90004, 'Globuli bianchi', 'S', 1, 'N'),"
           " (90005, 'Piastrine', 'S', 1, 'N'), (90006, 'Audiometria', 'S', 2, 'A')");
    // 90002 is a composite exam made of three single ones, which is why adding it must produce
    // three value rows.
    esegui("INSERT INTO \"Prestazioni Composte-Singole\" (CodiceComposta, CodiceSingola) VALUES (90002, 90003),"
           " (90002, 90004), (90002, 90005)");
    esegui("INSERT INTO Rischi (IDRischio, Descrizione) VALUES (1, 'Polveri'), (2, 'Rumore')");
    // Periodicities 2, 3 and 4 come back below as Semestrale, Annuale and Biennale. Exam 90006 is
    // asked every two years by risk 2 and every six months by risk 1.
    esegui("INSERT INTO EsamiRischi (IDEsameRischio, IDRischio, CodicePrestazione, IDPeriodicita) VALUES"
           " (1, 1, 90001, 3), (2, 1, 90002, 3), (3, 2, 90001, 3), (4, 2, 90006, 4), (5, 1, 90006, 2)");
    // Exams are enabled per link between role and risk, not per risk. Links 1 and 3 both lead to
    // risk 1, so its exam 5 can be off for role 1 and on for role 2.
    esegui("INSERT INTO RischiMansioni (IDRischioMansione, IDMansione, IDRischio) VALUES (1, 1, 1), (2, 1, 2),"
           " (3, 2, 1)");
    // Role 1 does not do exam 5 (every six months); role 2 does.
    esegui("INSERT INTO AbilitazioneEsamiRischi (IDRischioMansione, IDEsameRischio, Abilitato) VALUES"
           " (1, 1, 1), (1, 2, 1), (1, 5, 0), (2, 3, 1), (2, 4, 1), (3, 1, 1), (3, 2, 1), (3, 5, 1)");
}

void TestVisite::cleanup()
{
    AnnullaRegistrazioni();
    m_msg.reset();
    // The data module goes while the environment that opened the archive is still alive; the null
    // keeps the next init from finding a dangling pointer.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestVisite::esegui(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

// Returns the first column of the first row and ends the run if there is no row. Aggregates such
// as count and max give one row even on an empty table, so they can be asked at any time.
QVariant TestVisite::valore(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql) || !q.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0);
}

// Inserts a visit of patient 1 and returns its id. The second argument holds extra columns as
// "Column=value" pairs split by semicolons: "Peso=70;Altezza=175" adds the columns Peso and
// Altezza with the values 70 and 175. The values go into the SQL as they are, so a text would need
// its own quotes and may not contain a semicolon.
qint64 TestVisite::visita(const QString &data, const QString &altri)
{
    QString colonne = QStringLiteral("IDPaziente, DataVisita");
    QString valori = QStringLiteral("1, '%1'").arg(data);
    if (!altri.isEmpty()) {
        const QStringList coppie = altri.split(QLatin1Char(';'));
        for (const QString &c : coppie) {
            colonne += QStringLiteral(", ") + c.section(QLatin1Char('='), 0, 0);
            // Takes everything after the first equals sign, so a value may contain others.
            valori += QStringLiteral(", ") + c.section(QLatin1Char('='), 1);
        }
    }
    esegui(QStringLiteral("INSERT INTO Visite (%1) VALUES (%2)").arg(colonne, valori));
    // The highest id is the row just inserted as long as ids grow and nobody else is inserting.
    return valore("SELECT max(IDVisita) FROM Visite").toLongLong();
}

void TestVisite::calcolaPesi_data()
{
    QTest::addColumn<bool>("maschio");
    QTest::addColumn<QString>("altezza");
    QTest::addColumn<QString>("peso");
    QTest::addColumn<QStringList>("attesi");  // BMI, Lorentz, deviation
    // The three figures come together or not at all: one unusable input empties them all.
    const QStringList vuoti{QString(), QString(), QString()};
    // BMI is 70 / 1.75² = 22.857, rounded to two decimals. The Lorentz weight for a man is height
    // - 100 - (height - 150) / 4, here 75 - 6.25 = 68.75, and the deviation is 70 - 68.75 = 1.25.
    // Results use the decimal comma.
    QTest::newRow("uomo 175 70") << true << "175" << "70" << QStringList{"22,86", "68,75", "1,25"};
    // For a woman the last term is divided by 2: 75 - 12.5 = 62.5. Trailing zeros are dropped, so
    // it prints as 62,5.
    QTest::newRow("donna 175 70") << false << "175" << "70" << QStringList{"22,86", "62,5", "7,5"};
    QTest::newRow("donna 160 55") << false << "160" << "55" << QStringList{"21,48", "55", "0"};
    // Under 150 cm the correction changes sign and adds weight: 40 + 2.5 = 42.5.
    QTest::newRow("uomo 140 50") << true << "140" << "50" << QStringList{"25,51", "42,5", "7,5"};
    // The deviation keeps its sign: 60 - 68.75 = -8.75.
    QTest::newRow("sotto il peso ideale") << true << "175" << "60" << QStringList{"19,59", "68,75", "-8,75"};
    // A weight with a decimal comma is not accepted, although the results are written with one.
    QTest::newRow("peso con decimali") << true << "175" << "70,5" << vuoti;
    QTest::newRow("peso zero") << true << "175" << "0" << vuoti;
    // Height is the divisor of the BMI, so zero has to be stopped before the division.
    QTest::newRow("altezza zero") << true << "0" << "70" << vuoti;
    QTest::newRow("altezza vuota") << true << "" << "70" << vuoti;
    QTest::newRow("peso vuoto") << false << "160" << "" << vuoti;
    QTest::newRow("negativo") << true << "175" << "-70" << vuoti;
    QTest::newRow("non un numero") << true << "abc" << "70" << vuoti;
}

void TestVisite::calcolaPesi()
{
    QFETCH(bool, maschio);
    QFETCH(QString, altezza);
    QFETCH(QString, peso);
    QFETCH(QStringList, attesi);
    const PesiCalcolati p = CalcolaPesi(maschio, altezza, peso);
    QCOMPARE((QStringList{p.BMI, p.PesoLorentz, p.Scostamento}), attesi);
}

void TestVisite::ordineEDataUltimaVisita()
{
    // The dates are deliberately out of order: the newest visit is the second inserted, so neither
    // the first nor the last id can pass for it.
    visita("2009-01-10", "Peso=70;IDPeriodicitaVisita=3;IDIdoneita=2");
    visita("2010-03-05", "Peso=71");
    visita("2008-02-20", "Peso=69");
    QList<QSqlRecord> righe;
    QString errore;
    QVERIFY2(LeggiVisite(db(), 1, righe, &errore), qPrintable(errore));
    QStringList date;
    for (const QSqlRecord &r : righe)
        date << r.value("DataVisita").toString();
    QCOMPARE(date, (QStringList{"2010-03-05", "2009-01-10", "2008-02-20"}));
    // Row 1 is the visit of 2009, the one with both codes set. The other two were inserted without
    // them and are still listed, so a missing description must not drop a visit.
    QCOMPARE(righe.at(1).value("DescrizionePeriodicita").toString(), QStringLiteral("Annuale"));
    QCOMPARE(righe.at(1).value("DescrizioneIdoneita").toString(),
             QStringLiteral("Idoneo con prescrizioni / controindicazioni"));

    QVERIFY2(AggiornaDatiVisite(db(), 1, &errore), qPrintable(errore));
    QCOMPARE(valore("SELECT DataUltimaVisita FROM Anagrafica WHERE IDPaziente = 1").toString(),
             QStringLiteral("2010-03-05"));
    // The data module's row of the current patient shows it too.
    QCOMPARE(frmDatiStile->Anagrafica().value("DataUltimaVisita").toString(), QStringLiteral("2010-03-05"));
    // One diary row for each visit; event code 1 marks the visits.
    QCOMPARE(valore("SELECT count(*) FROM \"Diario Clinico\" WHERE CodiceEvento = 1 AND IDPaziente = 1").toInt(), 3);
    // group_concat promises no order here, but the three texts are equal, so it does not matter.
    QCOMPARE(valore("SELECT group_concat(Descrizione, '|') FROM \"Diario Clinico\" WHERE CodiceEvento = 1").toString(),
             QStringLiteral("Visita : Peso|Visita : Peso|Visita : Peso"));
}

void TestVisite::diarioSoloConMisure()
{
    const qint64 completa =
        visita("2011-05-02", "Peso=70;Altezza=175;PressioneArteriosaMin=80;PressioneArteriosaMax=120;FrequenzaCardiaca=72");
    // A visit with no measurement at all, to be left out of the diary.
    const qint64 vuota = visita("2011-06-01");
    QString errore;
    QVERIFY(AggiornaDatiVisite(db(), 1, &errore));
    // Each measurement present adds its short label; the two pressures share the single "Press".
    QCOMPARE(valore(QString("SELECT Descrizione FROM \"Diario Clinico\" WHERE CodiceEvento = 1 AND IDRecordEvento = %1")
                        .arg(completa))
                 .toString(),
             QStringLiteral("Visita : Peso, Alt, Press, f.c."));
    QCOMPARE(valore(QString("SELECT count(*) FROM \"Diario Clinico\" WHERE IDRecordEvento = %1").arg(vuota)).toInt(), 0);
    // The newest visit gives the date, measurements or not.
    QCOMPARE(valore("SELECT DataUltimaVisita FROM Anagrafica WHERE IDPaziente = 1").toString(),
             QStringLiteral("2011-06-01"));
}

void TestVisite::secondaChiusuraNonScriveNulla()
{
    visita("2011-05-02", "Peso=70");
    visita("2012-05-02", "FrequenzaCardiaca=70");
    QString errore;
    QVERIFY(AggiornaDatiVisite(db(), 1, &errore));
    // Temporary tables and triggers belong to this connection and vanish with it, leaving the
    // archive's schema untouched.
    esegui("CREATE TEMP TABLE scritture (n INTEGER)");
    // The triggers only update, so the counter needs its row beforehand.
    esegui("INSERT INTO scritture VALUES (0)");
    // Counting all three kinds of write also catches a diary that is deleted and rebuilt
    // identical, which comparing its contents would miss.
    for (const char *evento : {"INSERT", "UPDATE", "DELETE"})
        esegui(QString("CREATE TEMP TRIGGER conta%1 AFTER %1 ON main.\"Diario Clinico\" BEGIN"
                       " UPDATE scritture SET n = n + 1; END")
                   .arg(evento));
    // A wrong date is planted so that the second call has something visible to correct.
    esegui("UPDATE Anagrafica SET DataUltimaVisita = '2000-01-01' WHERE IDPaziente = 1");
    QVERIFY(AggiornaDatiVisite(db(), 1, &errore));
    QCOMPARE(valore("SELECT n FROM scritture").toInt(), 0);
    // The date of last visit is written every time.
    QCOMPARE(valore("SELECT DataUltimaVisita FROM Anagrafica WHERE IDPaziente = 1").toString(),
             QStringLiteral("2012-05-02"));
}

void TestVisite::senzaVisiteLaDataResta()
{
    // With no visits the newest date would be null; writing it would wipe a date that was entered
    // by other means.
    esegui("UPDATE Anagrafica SET DataUltimaVisita = '2005-04-03' WHERE IDPaziente = 1");
    QString errore;
    QVERIFY2(AggiornaDatiVisite(db(), 1, &errore), qPrintable(errore));
    QCOMPARE(valore("SELECT DataUltimaVisita FROM Anagrafica WHERE IDPaziente = 1").toString(),
             QStringLiteral("2005-04-03"));
}

void TestVisite::eliminaVisita()
{
    const qint64 v1 = visita("2011-05-02", "Peso=70");
    const qint64 v2 = visita("2012-05-02", "Peso=72");
    qint64 esame1 = 0, esame2 = 0;
    QString errore;
    QVERIFY(AggiungiEsito(db(), 1, 90001, QVariant(), false, v1, &esame1, &errore));
    QVERIFY(AggiungiEsito(db(), 1, 90001, QVariant(), false, v2, &esame2, &errore));
    // The diary call below is told to take its date from DataEsito, so both exams are given one.
    esegui(QString("UPDATE \"Esiti Generici\" SET DataEsito = '2011-05-03' WHERE IDEsitoGen IN (%1, %2)")
               .arg(esame1)
               .arg(esame2));
    QVERIFY(AggiornaDatiVisite(db(), 1, &errore));
    QList<RigaEsito> esiti;
    QVERIFY(LeggiEsitiGenerici(db(), 1, catTutte, esiti, &errore));
    // AggiornaDatiVisite covers the visits; the exams enter the diary through this separate call.
    AggiornaDiarioClinico(RecordDiarioEsiti(esiti), "IDEsitoGen", "DataEsito", false, ceEsito);
    // Two visits and two exams.
    QCOMPARE(valore("SELECT count(*) FROM \"Diario Clinico\"").toInt(), 4);

    RigaLetta letta;
    bool trovata = false, altrove = false;
    // The row as read now is what EliminaVisita receives, so it can tell whether the visit has
    // changed since.
    QVERIFY(LeggiVisita(db(), v1, &letta, &trovata, &errore) && trovata);
    QVERIFY2(EliminaVisita(db(), 1, letta, &altrove, &errore), qPrintable(errore));
    QCOMPARE(valore(QString("SELECT count(*) FROM Visite WHERE IDVisita = %1").arg(v1)).toInt(), 0);
    // Its diary row and its exam's go; the exam itself stays, and the other
    // visit keeps everything.
    QCOMPARE(valore("SELECT group_concat(CodiceEvento || ':' || IDRecordEvento, ' ') FROM \"Diario Clinico\"").toString(),
             QString("1:%1 4:%2").arg(v2).arg(esame2));
    QCOMPARE(valore(QString("SELECT count(*) FROM \"Esiti Generici\" WHERE IDEsitoGen = %1").arg(esame1)).toInt(), 1);
}

void TestVisite::eliminaVisitaCambiataAltrove()
{
    const qint64 v = visita("2011-05-02", "Peso=70");
    QString errore;
    QVERIFY(AggiornaDatiVisite(db(), 1, &errore));
    RigaLetta letta;
    bool trovata = false, altrove = false;
    QVERIFY(LeggiVisita(db(), v, &letta, &trovata, &errore) && trovata);
    AltraPostazione altra(db());
    // The weight goes from 70 to 75 on another connection after the row was read, so the copy in
    // letta is stale.
    QVERIFY(altra.esegui(QString("UPDATE Visite SET Peso = 75 WHERE IDVisita = %1").arg(v)));
    QVERIFY(!EliminaVisita(db(), 1, letta, &altrove, &errore));
    // Tells this refusal apart from a database error, which also returns false.
    QVERIFY(altrove);
    QCOMPARE(valore("SELECT count(*) FROM Visite").toInt(), 1);
    // The refusal must come before anything is removed: the diary row is still there too.
    QCOMPARE(valore("SELECT count(*) FROM \"Diario Clinico\"").toInt(), 1);
}

void TestVisite::periodicitaDellaSolaMansione()
{
    QList<VoceLookup> voci;
    QString errore;
    // Exam 5 (every six months) is enabled for role 2 on the shared risk,
    // not for role 1: role 1 is not offered it.
    QVERIFY2(ListaPeriodicitaMansione(db(), 1, voci, &errore), qPrintable(errore));
    QStringList nomi;
    for (const VoceLookup &v : voci)
        nomi << v.descrizione;
    // Role 1 has three yearly exams enabled, yet Annuale appears once.
    QCOMPARE(nomi, (QStringList{"Annuale", "Biennale"}));
    QVERIFY(ListaPeriodicitaMansione(db(), 2, voci, &errore));
    nomi.clear();
    for (const VoceLookup &v : voci)
        nomi << v.descrizione;
    // The order follows the periodicity id, 2 then 3; alphabetical order would put Annuale first.
    QCOMPARE(nomi, (QStringList{"Semestrale", "Annuale"}));
    // Role 0 is not an error: the call succeeds and empties the list left by role 2.
    QVERIFY(ListaPeriodicitaMansione(db(), 0, voci, &errore));
    QVERIFY(voci.isEmpty());
}

void TestVisite::esamiDaMansione()
{
    const qint64 v = visita("2011-05-02");
    // Starts at -1, a value no count can have, so the checks prove that the call wrote it.
    int aggiunti = -1;
    QString errore;
    // The last two inputs are role 1 and periodicity 3. They select exams 1, 2 and 3, whose codes
    // are 90001, 90002 and 90001 again; exam 4 is every two years and stays out.
    QVERIFY2(AggiungiEsamiDaMansione(db(), 1, v, 1, 3, &aggiunti, &errore), qPrintable(errore));
    // 90001 is asked by both risks and comes once; the composite gets one
    // value row per component and none of its own.
    QCOMPARE(aggiunti, 2);
    // The inner query fixes the order by id, so the result shows the order of insertion.
    QCOMPARE(valore(QString("SELECT group_concat(CodicePrestazione, ' ') FROM (SELECT CodicePrestazione FROM"
                            " \"Esiti Generici\" WHERE IDVisita = %1 ORDER BY IDEsitoGen)")
                        .arg(v))
                 .toString(),
             QStringLiteral("90001 90002"));
    QCOMPARE(valore("SELECT group_concat(EL.CodicePrestazione, ' ') FROM \"Esiti Laboratorio\" EL JOIN"
                    " \"Esiti Generici\" EG ON EG.IDEsitoGen = EL.IDEsitoGen WHERE EG.CodicePrestazione = 90002")
                 .toString(),
             QStringLiteral("90003 90004 90005"));
    // In SQL, joining text with a null gives null for the whole string; ifnull turns the missing
    // prescription date into a word that can be compared.
    QCOMPARE(valore("SELECT IDRichiesta || '|' || IDPaziente || '|' || ifnull(DataPrescrizione, 'null') FROM"
                    " \"Esiti Generici\" WHERE CodicePrestazione = 90001")
                 .toString(),
             QStringLiteral("0|1|null"));
    // Twice: nothing new.
    QVERIFY(AggiungiEsamiDaMansione(db(), 1, v, 1, 3, &aggiunti, &errore));
    QCOMPARE(aggiunti, 0);
    QCOMPARE(valore("SELECT count(*) FROM \"Esiti Generici\"").toInt(), 2);
    // A disabled exam is never added.
    QVERIFY(AggiungiEsamiDaMansione(db(), 1, v, 1, 2, &aggiunti, &errore));
    // For role 1, periodicity 2 leads only to exam 5, which is switched off on link 1.
    QCOMPARE(aggiunti, 0);
}

void TestVisite::esamiDaMansioneTuttoONiente()
{
    const qint64 v = visita("2011-05-02");
    // The third value row cannot be written.
    esegui("CREATE TEMP TRIGGER guasto BEFORE INSERT ON main.\"Esiti Laboratorio\" WHEN NEW.CodicePrestazione = 90005"
           " BEGIN SELECT RAISE(ABORT, 'disco pieno'); END");
    int aggiunti = -1;
    QString errore;
    // The failure comes on the composite's last component, when earlier rows have already been
    // inserted and must be undone.
    QVERIFY(!AggiungiEsamiDaMansione(db(), 1, v, 1, 3, &aggiunti, &errore));
    QVERIFY(errore.contains("disco pieno"));
    // The count is 0 and not the initial -1: it is set on failure as well.
    QCOMPARE(aggiunti, 0);
    // RAISE(ABORT) undoes only the statement that failed, so empty tables mean that the function
    // rolled back its whole transaction.
    QCOMPARE(valore("SELECT count(*) FROM \"Esiti Generici\"").toInt(), 0);
    QCOMPARE(valore("SELECT count(*) FROM \"Esiti Laboratorio\"").toInt(), 0);
}

QTEST_MAIN(TestVisite)
#include "tst_visite.moc"
