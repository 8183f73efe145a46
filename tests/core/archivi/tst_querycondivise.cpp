/*
 * Runs the read methods of TfrmDatiStile against a prepared archive and compares the results with
 * rows whose outcome is known. QtTest calls init before each test function and data row, so a test
 * starts with its own environment and connections, and cleanup takes both down. A test writes its
 * rows, sets the current patient in the global gInfoPaziente where the method depends on it, then
 * calls the method. Failed reads are provoked by renaming tables, to tell them from reads that
 * find nothing. The last test instead moves the focus across a window and follows the highlight
 * colour.
 */
#include "core/archivi/Archivio.h"
#include "core/configurazione/Config.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/pazienti/InfoPaziente.h"
#include "AmbienteTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// The queries several windows share, over rows of the tables they read.
class TestQueryCondivise : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void anagraficaEMaschio();
    void medicoESpecializzazioni();
    void avvisiAppuntamenti();
    void testoScadenza_data();
    void testoScadenza();
    void diarioClinico();
    void patologiaCIM();
    void periodicitaMansione();
    void erroriDelleQuery();
    void evidenziazioneCampi();

private:
    void esegui(const QString &sql);
    std::unique_ptr<AmbienteTest> m_amb;
    TfrmDatiStile *m_dati = nullptr;
};

void TestQueryCondivise::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QVERIFY(m_amb->avvia());
    QString errore;
    QVERIFY2(m_amb->preparaArchivio(&errore), qPrintable(errore));
    m_dati = new TfrmDatiStile;
    QVERIFY(m_dati->ApriConnessioni());
    // Tables of windows still to come: only the columns these queries read.
}

void TestQueryCondivise::cleanup()
{
    // The connections go before the environment they were opened in. With the pointer back at
    // null, a later init that stops early leaves nothing to delete twice.
    delete m_dati;
    m_dati = nullptr;
    m_amb.reset();
}

// A failed statement marks the test as failed and shows its SQL, but QVERIFY2 only returns from
// this helper, so the calling test goes on to its next line.
void TestQueryCondivise::esegui(const QString &sql)
{
    QSqlQuery q(m_dati->cnCartellaClinica());
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + " " + sql));
}

void TestQueryCondivise::anagraficaEMaschio()
{
    esegui("INSERT INTO Anagrafica (Cognome, Maschio) VALUES ('Rossi', 1), ('Bianchi', 0)");
    // RiapriAnagrafica follows this global, so the test reopens after each change of it. The two
    // rows are expected to get ids 1 and 2 in the order inserted; id 0 matches no row, and then
    // ISMaschio answers false as well.
    gInfoPaziente->IDPaziente = 0;
    QVERIFY(!m_dati->RiapriAnagrafica());
    QVERIFY(!m_dati->ISMaschio());
    gInfoPaziente->IDPaziente = 1;
    QVERIFY(m_dati->RiapriAnagrafica());
    QCOMPARE(m_dati->Anagrafica().value("Cognome").toString(), QStringLiteral("Rossi"));
    QVERIFY(m_dati->ISMaschio());
    gInfoPaziente->IDPaziente = 2;
    QVERIFY(m_dati->RiapriAnagrafica());
    QVERIFY(!m_dati->ISMaschio());
}

void TestQueryCondivise::medicoESpecializzazioni()
{
    esegui("INSERT INTO Medici (Cognome, Nome) VALUES ('Verdi', 'Anna'), ('Neri', 'Luca')");
    esegui("INSERT INTO MediciSpecializzazione (IDMedico, Descrizione) VALUES (1, 'Medicina del lavoro'), (1, 'Igiene'), (2, 'Cardiologia')");
    QVERIFY(m_dati->SelezionaMedico(1));
    QCOMPARE(m_dati->Medico().value("Nome").toString(), QStringLiteral("Anna"));
    QCOMPARE(m_dati->SpecializzazioniMedico().size(), 2);
    // Doctor 9 does not exist. The failed selection must also drop doctor 1, selected just before,
    // or a window would show the old doctor's two specialisations.
    QVERIFY(!m_dati->SelezionaMedico(9));
    QVERIFY(!m_dati->MedicoSelezionato());
    QVERIFY(m_dati->SpecializzazioniMedico().isEmpty());
}

void TestQueryCondivise::avvisiAppuntamenti()
{
    // With 10:00 as the present, a row is due when its AvvertiInData has passed and Promemoria is
    // 1, or when its AvvertiInDataPosposta has passed, even with Promemoria at 0. So 09:45 and
    // 09:50 are in, while 10:30, the next day's 10:45 and the row without reminder are out.
    esegui("INSERT INTO Appuntamenti (Titolo, Inizio, Promemoria, AvvertiInData, AvvertiInDataPosposta) VALUES "
           "('iniziato', '2026-12-12 08:30:00', 1, '2026-12-12 08:15:00', NULL),"
           "('da venire', '2026-12-12 11:00:00', 1, '2026-12-12 09:45:00', NULL),"
           "('avviso futuro', '2026-12-13 11:00:00', 1, '2026-12-13 10:45:00', NULL),"
           "('senza promemoria', '2026-12-12 08:00:00', 0, '2026-12-12 07:45:00', NULL),"
           "('posposto scaduto', '2026-12-12 09:30:00', 0, NULL, '2026-12-12 09:50:00'),"
           "('posposto futuro', '2026-12-12 09:40:00', 0, NULL, '2026-12-12 10:30:00')");
    const QDateTime adesso(QDate(2026, 12, 12), QTime(10, 0));
    const auto avvisi = m_dati->AvvisiAppuntamenti(adesso);
    QStringList titoli, scadenze;
    for (const auto &a : avvisi) {
        titoli << a.riga.value("Titolo").toString();
        scadenze << a.Scadenza;
    }
    // The order is by start: 08:30, 09:30, 11:00. By reminder time, 08:15, 09:45, 09:50, the last
    // two would be swapped.
    QCOMPARE(titoli, (QStringList{"iniziato", "posposto scaduto", "da venire"}));
    QCOMPARE(scadenze, (QStringList{"Scaduto il 12/12/2026 alle 08:30:00", "Scaduto il 12/12/2026 alle 09:30:00",
                                    "12/12/2026 11:00:00"}));
}

void TestQueryCondivise::testoScadenza_data()
{
    QTest::addColumn<QDateTime>("inizio");
    QTest::addColumn<QString>("testo");
    QTest::newRow("passato") << QDateTime(QDate(2026, 3, 5), QTime(7, 5, 9)) << "Scaduto il 05/03/2026 alle 07:05:09";
    QTest::newRow("futuro") << QDateTime(QDate(2027, 1, 2), QTime(16, 0)) << "02/01/2027 16:00:00";
    QTest::newRow("futuro a mezzanotte") << QDateTime(QDate(2027, 1, 2), QTime(0, 0)) << "02/01/2027";
    // A start equal to the present does not count as past: only an earlier one gets the "Scaduto
    // il" wording.
    QTest::newRow("proprio adesso") << QDateTime(QDate(2026, 12, 12), QTime(10, 0)) << "12/12/2026 10:00:00";
}

void TestQueryCondivise::testoScadenza()
{
    QFETCH(QDateTime, inizio);
    QFETCH(QString, testo);
    QCOMPARE(TfrmDatiStile::TestoScadenza(inizio, QDateTime(QDate(2026, 12, 12), QTime(10, 0))), testo);
}

void TestQueryCondivise::diarioClinico()
{
    esegui("INSERT INTO \"Diario Clinico\" (IDPaziente, Data, Descrizione, CodiceEvento, IDRecordEvento) VALUES "
           "(3, '2024-01-10', 'Visita', 1, 1), (3, '2025-06-01', 'Esame', 4, 1), (4, '2025-07-01', 'Altro paziente', 1, 2)");
    gInfoPaziente->IDPaziente = 3;
    const auto righe = m_dati->DiarioClinico();
    // Only patient 3's rows come back, newest first: 2025-06-01 precedes 2024-01-10, and patient
    // 4's later entry stays out.
    QCOMPARE(righe.size(), 2);
    QCOMPARE(righe[0].value("Descrizione").toString(), QStringLiteral("Esame"));
    gInfoPaziente->IDPaziente = 0;
    QVERIFY(m_dati->DiarioClinico().isEmpty());
}

void TestQueryCondivise::patologiaCIM()
{
    QSqlQuery q(m_dati->cnStandards());
    QVERIFY(q.exec("INSERT INTO PatologieCIM (Cod_CIM, Descrizione, Liv1, Liv2) VALUES ('389.1', 'Ipoacusia neurosensoriale', 1, 2)"));
    const int id = q.lastInsertId().toInt();
    QString problema, codice, descrizione;
    QVERIFY(m_dati->PatologiaCIM(id, problema, codice, descrizione));
    QCOMPARE(problema, QStringLiteral(" (389.1) Ipoacusia neurosensoriale"));
    QCOMPARE(codice, QStringLiteral("389.1"));
    QVERIFY(!m_dati->PatologiaCIM(id + 100, problema, codice, descrizione));
    // The patient archive reaches it too (problems join it).
    QSqlQuery c(m_dati->cnCartellaClinica());
    QVERIFY(c.exec("SELECT Cod_CIM FROM PatologieCIM") && c.next());
}

void TestQueryCondivise::periodicitaMansione()
{
    esegui("INSERT INTO Rischi (IDRischio) VALUES (1), (2)");
    esegui("INSERT INTO RischiMansioni VALUES (10, 100, 1), (11, 100, 2), (12, 200, 1)");
    esegui("DELETE FROM PeriodicitaEsami");
    esegui("INSERT INTO PeriodicitaEsami (IDPeriodicita, Mesi, Descrizione) VALUES (1, 12, 'Annuale'), (2, 6, 'Semestrale'),"
           " (3, 24, 'Biennale')");
    // Exam 53 is enabled for role 100 below but has period 0, which matches no row of
    // PeriodicitaEsami; it must not displace the real periods.
    esegui("INSERT INTO EsamiRischi (IDEsameRischio, IDRischio, IDPeriodicita) VALUES (50, 1, 1), (51, 2, 2), (52, 2, 3), (53, 1, 0)");
    // Job role 100: annual and six-monthly enabled, the biennial not enabled.
    esegui("INSERT INTO AbilitazioneEsamiRischi (ID, IDRischioMansione, IDEsameRischio, Abilitato) VALUES (1, 10, 50, 1), (2, 11, 51, 1), (3, 11, 52, 0), (4, 10, 53, 1)");
    // Job role 200: nothing enabled.
    esegui("INSERT INTO AbilitazioneEsamiRischi (ID, IDRischioMansione, IDEsameRischio, Abilitato) VALUES (5, 12, 50, 0)");
    int id = -1, mesi = -1;
    QString descrizione = QStringLiteral("invariata");
    // Role 100 has risks 1 and 2 through links 10 and 11, so exams 50 (12 months) and 51 (6
    // months) compete, and the shortest period wins: id 2, 6 months.
    m_dati->PeriodicitaMansione(100, id, mesi, descrizione);
    QCOMPARE(id, 2);
    QCOMPARE(mesi, 6);
    QCOMPARE(descrizione, QStringLiteral("Semestrale"));
    // With nothing enabled only id is written, from the 2 left by the first call to 0. The other
    // two arguments keep what the caller put there, hence the marker values.
    mesi = 99;
    descrizione = QStringLiteral("invariata");
    m_dati->PeriodicitaMansione(200, id, mesi, descrizione);
    QCOMPARE(id, 0);
    QCOMPARE(mesi, 99);
    QCOMPARE(descrizione, QStringLiteral("invariata"));
}

// A read that fails says so, instead of passing for "nothing found".
void TestQueryCondivise::erroriDelleQuery()
{
    QString errore;
    int id = 5, mesi = 6;
    QString descrizione = QStringLiteral("invariata");
    QVERIFY(m_dati->PeriodicitaMansione(100, id, mesi, descrizione, &errore));
    QCOMPARE(id, 0);
    QVERIFY(errore.isEmpty());
    QVERIFY(m_dati->AvvisiAppuntamenti(QDateTime(QDate(2026, 12, 12), QTime(10, 0)), &errore).isEmpty());
    QVERIFY(errore.isEmpty());
    QVERIFY(m_dati->DiarioClinico(&errore).isEmpty());
    QVERIFY(errore.isEmpty());

    esegui("ALTER TABLE PeriodicitaEsami RENAME TO PeriodicitaAltrove");
    esegui("ALTER TABLE Appuntamenti RENAME TO AppuntamentiAltrove");
    esegui("ALTER TABLE \"Diario Clinico\" RENAME TO DiarioAltrove");
    id = 5;
    QVERIFY(!m_dati->PeriodicitaMansione(100, id, mesi, descrizione, &errore));
    QVERIFY(!errore.isEmpty());
    // A failed read leaves the outputs alone: id keeps 5, where "nothing found" would have made it
    // 0.
    QCOMPARE(id, 5);
    QCOMPARE(mesi, 6);
    QCOMPARE(descrizione, QStringLiteral("invariata"));
    // Cleared before the next call so that the text checked afterwards comes from that call; for
    // the two list methods errore alone separates a failure from an empty result.
    errore.clear();
    QVERIFY(m_dati->AvvisiAppuntamenti(QDateTime(QDate(2026, 12, 12), QTime(10, 0)), &errore).isEmpty());
    QVERIFY(!errore.isEmpty());
    errore.clear();
    QVERIFY(m_dati->DiarioClinico(&errore).isEmpty());
    QVERIFY(!errore.isEmpty());
}

void TestQueryCondivise::evidenziazioneCampi()
{
    InstallaEvidenziazioneCampi();
    QWidget finestra;
    auto *testo = new QLineEdit(&finestra);
    auto *combo = new QComboBox(&finestra);
    auto *spin = new QSpinBox(&finestra);
    auto *casella = new QCheckBox(QStringLiteral("Fumatore"), &finestra);
    auto *layout = new QVBoxLayout(&finestra);
    for (QWidget *w : {static_cast<QWidget *>(testo), static_cast<QWidget *>(combo), static_cast<QWidget *>(spin),
                       static_cast<QWidget *>(casella)})
        layout->addWidget(w);
    finestra.show();
    QApplication::setActiveWindow(&finestra);
    // A widget gets keyboard focus only in an active window, so the setFocus calls below depend on
    // this wait.
    QVERIFY(QTest::qWaitForWindowActive(&finestra));
    // Read from the application's palette for this widget and not from testo itself, which may
    // already hold the focus and be coloured once the window is active.
    const QColor normale = QApplication::palette(testo).color(QPalette::Base);
    const QColor casellaNormale = casella->palette().color(QPalette::Base);
    QVERIFY(normale != kColoreCampoAttivo);
    testo->setFocus();
    QCOMPARE(testo->palette().color(QPalette::Base), kColoreCampoAttivo);
    // Moving the focus must restore the field just left as well as colour the new one. For the
    // combo box the highlighted role is Button, for the edit and spin box it is Base.
    combo->setFocus();
    QCOMPARE(testo->palette().color(QPalette::Base), normale);
    QCOMPARE(combo->palette().color(QPalette::Button), kColoreCampoAttivo);
    spin->setFocus();
    QCOMPARE(spin->palette().color(QPalette::Base), kColoreCampoAttivo);
    QVERIFY(combo->palette().color(QPalette::Button) != kColoreCampoAttivo);
    casella->setFocus();
    QCOMPARE(casella->palette().color(QPalette::Base), casellaNormale);
    QVERIFY(spin->palette().color(QPalette::Base) != kColoreCampoAttivo);
}

QTEST_MAIN(TestQueryCondivise)
#include "tst_querycondivise.moc"
