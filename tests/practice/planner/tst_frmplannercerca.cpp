/*
 * Checks how the appointment search filters and orders its rows, what happens when nothing is
 * found, and how a choice moves the planner. init opens an archive, fixes the clock and inserts
 * five appointments on three resources; the tests then drive the dialog through its own widgets
 * and read the grid's model or the recorded messages. The last test opens the dialog from the
 * planner itself, so the chosen id travels through the real modal call. cleanup clears the global
 * state between runs.
 */
#include "practice/planner/FrmPlanner.h"
#include "practice/planner/FrmPlannerCerca.h"
#include "core/archivi/DatiStile.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "practice/planner/VistaPlanner.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

// "Cerca appuntamenti" over a real archive, and the planner it moves.
class TestFrmPlannerCerca : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around every data row too, so each row of filtra starts from
    // a newly filled archive.
    void init();
    void cleanup();
    void filtra_data();
    void filtra();
    void selezionaSenzaRisultati();
    void selezionaMostraLaRisorsaPerId();

private:
    QSqlDatabase db() const { return frmDatiStile->cnCartellaClinica(); }
    void esegui(const QString &sql);
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
};

void TestFrmPlannerCerca::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    // The archive has to be open before the first esegui, because db() reaches the connection
    // through the global frmDatiStile.
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_msg = std::make_unique<MessaggiScriptati>();
    ImpostaOrologio(QDateTime(QDate(2027, 3, 15), QTime(8, 0)));
    // Two resources with the same name: only the id tells them apart.
    esegui("INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome) VALUES (10, 'Studio'), (11, 'Studio'), (12, 'Ambulatorio')");
    // The titles cover mixed case, an apostrophe and an underscore, and the starts rise with the
    // ids, so a newest-first list shows ids 5, 4, 3, 2, 1.
    esegui("INSERT INTO Appuntamenti (IDAppuntamento, Inizio, Fine, IDRisorsa, Titolo, Testo) VALUES"
           " (1, '2027-01-10 10:00:00', '2027-01-10 10:30:00', 10, 'Rossi Mario', 'Visita'),"
           " (2, '2027-02-11 09:00:00', '2027-02-11 09:30:00', 11, 'rolli Carla', 'Audiometria'),"
           " (3, '2027-03-12 10:00:00', '2027-03-12 10:30:00', 12, 'Bianchi Anna', ''),"
           " (4, '2027-03-13 10:00:00', '2027-03-13 10:30:00', 12, 'O''Brien Sean', ''),"
           " (5, '2027-03-14 10:00:00', '2027-03-14 10:30:00', 12, 'Ro_ssi', '')");
}

void TestFrmPlannerCerca::cleanup()
{
    ImpostaOrologio(QDateTime());
    m_msg.reset();
    // frmDatiStile is a raw global: it is deleted while the test environment still exists, then
    // set to null so that no dangling pointer reaches the next run.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestFrmPlannerCerca::esegui(const QString &sql)
{
    QSqlQuery q(db());
    // A failed QVERIFY2 returns from this helper only: the test is marked as failed, but its
    // caller goes on to the next statement.
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + "\n" + sql));
}

void TestFrmPlannerCerca::filtra_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QStringList>("pazienti");
    QTest::newRow("vuoto") << "" << QStringList{"Ro_ssi", "O'Brien Sean", "Bianchi Anna", "rolli Carla", "Rossi Mario"};
    QTest::newRow("due lettere") << "RO" << QStringList{"Ro_ssi", "rolli Carla", "Rossi Mario"};
    QTest::newRow("apostrofo") << "o'b" << QStringList{"O'Brien Sean"};
    // The underscore and the percent sign must match literally: as SQL wildcards, "ro_" would also
    // find "rolli Carla" and "Rossi Mario", and "%" would find everything.
    QTest::newRow("trattino basso") << "ro_" << QStringList{"Ro_ssi"};
    QTest::newRow("percento") << "%" << QStringList{};
}

void TestFrmPlannerCerca::filtra()
{
    QFETCH(QString, testo);
    TfrmPlannerCerca f(db());
    QCOMPARE(f.windowTitle(), QStringLiteral("Cerca appuntamenti"));
    f.testo()->setText(testo);
    QStringList pazienti;
    const QAbstractItemModel *m = f.griglia()->model();
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Paziente"));
    QCOMPARE(m->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Risorsa"));
    for (int r = 0; r < m->rowCount(); ++r)
        pazienti << m->index(r, 0).data().toString();
    QTEST(pazienti, "pazienti");
    // Row 1 of this search is appointment 2, which shows the day-first date format and the
    // resource by name instead of id.
    if (testo == "RO") {
        QCOMPARE(m->index(1, 1).data().toString(), QStringLiteral("11/02/2027 09:00"));
        QCOMPARE(m->index(1, 3).data().toString(), QStringLiteral("Audiometria"));
        QCOMPARE(m->index(1, 4).data().toString(), QStringLiteral("Studio"));
    }
}

void TestFrmPlannerCerca::selezionaSenzaRisultati()
{
    TfrmPlannerCerca f(db());
    f.testo()->setText("zz");
    f.Seleziona();
    QCOMPARE(m_msg->testi(), QStringList{"Nessun appuntamento selezionato !"});
    QCOMPARE(f.scelto(), qint64(0));
}

void TestFrmPlannerCerca::selezionaMostraLaRisorsaPerId()
{
    // Only the first "Studio" is shown.
    TfrmPlanner planner;
    QCOMPARE(planner.maschera(), 1u);
    // The handler is registered before Cerca, which does not return until the modal dialog has
    // been closed by the click.
    QuandoModale([](QWidget *d) {
        auto *cerca = qobject_cast<TfrmPlannerCerca *>(d);
        QVERIFY(cerca);
        cerca->testo()->setText("rol");
        QCOMPARE(cerca->griglia()->model()->rowCount(), 1);
        cerca->findChild<QPushButton *>("sbSeleziona")->click();
    });
    planner.Cerca();
    // The second "Studio" is added to the shown ones, the first stays.
    QCOMPARE(planner.maschera(), 3u);
    QCOMPARE(planner.elencoRisorse()->item(1)->checkState(), Qt::Checked);
    QCOMPARE(planner.vista()->modello().colonne().first().giorno, QDate(2027, 2, 11));
    QCOMPARE(planner.vista()->selezionato(), qint64(2));
    bool trovato = false;
    for (const AppuntamentoPlanner &a : planner.vista()->appuntamenti())
        trovato = trovato || a.idAppuntamento == 2;
    QVERIFY(trovato);
    planner.reject();
}

QTEST_MAIN(TestFrmPlannerCerca)
#include "tst_frmplannercerca.moc"
