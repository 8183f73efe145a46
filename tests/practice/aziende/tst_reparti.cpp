/*
 * Drives the department and job role windows through real clicks and typing, then checks both what
 * they show and what the archive tables hold. Each test starts from a newly opened archive with
 * two companies, adds its rows through SQL helpers and opens a window on the connection held by
 * the global frmDatiStile. Answers to questions are queued in m_msg before the click that asks
 * them, and callbacks for modal dialogs are likewise registered before the click that opens them.
 * The texts collected by m_msg are compared afterwards, so a test that does not expect a message
 * also notices one.
 */
#include "core/archivi/DatiStile.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/finestre/FrmSelezioneSemplice.h"
#include "platform/Messaggi.h"
#include "practice/CollegamentiStudio.h"
#include "practice/aziende/AperturaAzienda.h"
#include "practice/aziende/FrmModificaMansione.h"
#include "practice/aziende/FrmModificaReparto.h"
#include "practice/aziende/FrmReparti.h"
#include "practice/aziende/RepartiMansioni.h"
#include "AltraPostazione.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"
#include "ArchivioDiProva.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

namespace {
// Services of the seed catalogue.
const int kAzienda = 1;
} // namespace

// Qt Test runs the private slots as tests, with init before and cleanup after each data row, and
// takes the rows from the slot of the same name ending in _data. The helpers sit under plain
// private so that they are not run as tests.
class TestReparti : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void esamiDoppi_data();
    void esamiDoppi();
    void esamiCopiatiNonAggiornati();
    void almenoUnRischio();
    void periodicitaMansione_data();
    void periodicitaMansione();
    void eliminazioni_data();
    void eliminazioni();
    void eliminazioneRischioDellaMansione();
    void apriSenzaSelezione();
    void nuoviSenzaNome();
    void nomeCambiatoAltrove();
    void dalleAziende();

private:
    QVariant valore(const QString &sql);
    void esegui(const QString &sql);
    int creaRischio(const QString &descrizione, const QList<QPair<int, int>> &esami);
    // A department of the company with a job role; returns the job role.
    int creaMansione(int idReparto, const QString &descrizione);
    void aggiungiRischio(TfrmModificaMansione &mansione, const QString &rischio);
    // Clicks the risk's row in the job role's risk list and "Elimina", and
    // answers Yes.
    void rimuoviRischio(TfrmModificaMansione &mansione, const QString &rischio);
    // The job role's exams as "service:enabled", in order.
    static QString esamiMansione(const TfrmModificaMansione &mansione);

    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
};

// A failed QVERIFY2 leaves init at once, so the message script and the companies are set up only
// when the archive has opened.
void TestReparti::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_msg = std::make_unique<MessaggiScriptati>();
    // Company 1 is the one the windows are opened for; company 2 exists so that tests can check
    // that its departments stay out of the lists.
    esegui("INSERT INTO Aziende (IDAzienda, RagioneSociale) VALUES (1, 'Alfa'), (2, 'Beta')");
}

void TestReparti::cleanup()
{
    // This runs after every test although only dalleAziende calls CollegaStudio, so it also has to
    // work when no window was registered.
    AnnullaRegistrazioni();
    RegistraFinestraAzienda(FinestraAzienda::Reparti, {});
    m_msg.reset();
    // The tests reach the connection through this global, so it is deleted before the environment
    // and set to null for the next init. The windows are local to the tests and are therefore
    // already destroyed here.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

// Gives the first column of the first row. A failed query or an empty result yields an invalid
// QVariant, which toInt turns into 0 and toString into an empty string, so a test that must tell
// no row from an empty value also counts the rows.
QVariant TestReparti::valore(const QString &sql)
{
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}

void TestReparti::esegui(const QString &sql)
{
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    // A failure here returns from this helper only: the test is marked as failed, but its
    // remaining statements still run.
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + " " + sql));
}

// Each pair is a service code and a periodicity id: {{kEcg, 3}, {kAudiometria, 3}} writes one
// Rischi row and two EsamiRischi rows. An empty list gives a risk without exams. The result is the
// id of the risk, or 0 as soon as an insert fails.
int TestReparti::creaRischio(const QString &descrizione, const QList<QPair<int, int>> &esami)
{
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    q.prepare("INSERT INTO Rischi (Codice, Descrizione) VALUES ('', ?)");
    q.addBindValue(descrizione);
    if (!q.exec())
        return 0;
    // The id has to be read before q is prepared again for the exams, because lastInsertId refers
    // to the statement executed last.
    const int id = q.lastInsertId().toInt();
    for (const auto &[esame, periodicita] : esami) {
        q.prepare("INSERT INTO EsamiRischi (IDRischio, CodicePrestazione, IDPeriodicita) VALUES (?, ?, ?)");
        q.addBindValue(id);
        q.addBindValue(esame);
        q.addBindValue(periodicita);
        if (!q.exec())
            return 0;
    }
    return id;
}

int TestReparti::creaMansione(int idReparto, const QString &descrizione)
{
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    q.prepare("INSERT INTO MansioniReparti (IDReparto, Descrizione) VALUES (?, ?)");
    q.addBindValue(idReparto);
    q.addBindValue(descrizione);
    return q.exec() ? q.lastInsertId().toInt() : 0;
}

void TestReparti::aggiungiRischio(TfrmModificaMansione &mansione, const QString &rischio)
{
    // The callback is set up before the click below because that click opens the selection dialog,
    // and the dialog has to be operated while it is open.
    QuandoModale([rischio](QWidget *d) {
        auto *selezione = qobject_cast<TfrmSelezioneSemplice *>(d);
        QVERIFY(selezione);
        QCOMPARE(selezione->windowTitle(), QStringLiteral("Selezione Rischio"));
        selezione->txtCerca->setText(rischio);
        // The search text must narrow the list to one row, so that the button can only pick the
        // wanted risk. It may be just a part of the description, as almenoUnRischio does with
        // "Movimentazione".
        QCOMPARE(selezione->righe(), 1);
        QTest::mouseClick(selezione->btSeleziona, Qt::LeftButton);
    });
    QTest::mouseClick(mansione.sbNuovoRischio, Qt::LeftButton);
}

void TestReparti::rimuoviRischio(TfrmModificaMansione &mansione, const QString &rischio)
{
    // The search stops at the first match, so with the same risk added twice the earlier row would
    // be the one removed.
    int riga = -1;
    for (int i = 0; i < mansione.rischi().size() && riga < 0; ++i)
        if (mansione.rischi()[i].descrizione == rischio)
            riga = i;
    QVERIFY(riga >= 0);
    QTableView *griglia = mansione.GrigliaRischi;
    // visualRect gives viewport coordinates, which is why the click goes to the viewport and not
    // to the table itself.
    const QRect cella = griglia->visualRect(griglia->model()->index(riga, 0));
    QTest::mouseClick(griglia->viewport(), Qt::LeftButton, {}, cella.center());
    QCOMPARE(griglia->currentIndex().row(), riga);
    const int prima = int(mansione.rischi().size());
    // The question is asked while the click is being handled, so the answer must already be in the
    // queue.
    m_msg->accoda(mrYes);
    QTest::mouseClick(mansione.sbEliminaRischio, Qt::LeftButton);
    QCOMPARE(m_msg->testi().size(), 1);
    // Clearing the texts lets the next removal count one message again and lets esamiDoppi require
    // an empty list at its end.
    m_msg->svuota();
    QCOMPARE(int(mansione.rischi().size()), prima - 1);
}

QString TestReparti::esamiMansione(const TfrmModificaMansione &mansione)
{
    QStringList r;
    for (const EsameDellaMansione &e : mansione.esami())
        r << QString("%1:%2").arg(e.codicePrestazione.toInt()).arg(e.abilitato ? 1 : 0);
    return r.join(',');
}

void TestReparti::esamiDoppi_data()
{
    // Risks added in order; "-N" disables the first enabled row of service N,
    // "+N" enables its first disabled row, "xName" removes the risk Name.
    QTest::addColumn<QStringList>("passi");
    QTest::addColumn<QString>("esami");       // the job role's exams afterwards
    // Number of rows in the job role's risk list afterwards; a risk added twice counts twice.
    QTest::addColumn<int>("rischi");

    // Expected start of the list whenever Alfa comes first and keeps both its exams enabled.
    const QString a = QString("%1:1,%2:1").arg(kEcg).arg(kAudiometria);
    QTest::newRow("esame condiviso") << QStringList{"Alfa", "Beta"}
                                     << a + QString(",%1:0,%2:1").arg(kEcg).arg(kSpirometria) << 2;
    // With Alfa's ECG switched off beforehand, no enabled ECG precedes Beta's copy, so that copy
    // stays enabled: ECG 0, audiometry 1, ECG 1, spirometry 1.
    QTest::newRow("primo disabilitato a mano")
        << QStringList{"Alfa", QString("-%1").arg(kEcg), "Beta"}
        << QString("%1:0,%2:1,%1:1,%3:1").arg(kEcg).arg(kAudiometria).arg(kSpirometria) << 2;
    QTest::newRow("rischio senza esami") << QStringList{"Alfa", "Gamma"} << a << 2;
    // The second Alfa is accepted as a risk of its own, but both its exams repeat enabled ones and
    // arrive disabled.
    QTest::newRow("rischio aggiunto due volte") << QStringList{"Alfa", "Alfa"}
                                                << a + QString(",%1:0,%2:0").arg(kEcg).arg(kAudiometria) << 2;
    // The walk covers the rows already there: re-enabling the later copy
    // by hand and adding another risk disables it again.
    QTest::newRow("ripasso di tutte le righe")
        << QStringList{"Alfa", "Beta", QString("+%1").arg(kEcg), "Gamma"}
        << a + QString(",%1:0,%2:1").arg(kEcg).arg(kSpirometria) << 3;
    // Removing the risk that held a shared exam enabled hands the exam on
    // to the first copy disabled as its duplicate, and to that one only.
    QTest::newRow("rimosso il rischio che teneva l'esame")
        << QStringList{"Alfa", "Beta", "xAlfa"} << QString("%1:1,%2:1").arg(kEcg).arg(kSpirometria) << 1;
    // Before the removal the ECG copies are Alfa 1, Beta 0, Delta 0. Once Alfa is gone Beta's
    // becomes 1 and Delta's stays 0, so the service is still enabled just once.
    QTest::newRow("tre copie, rimosso il primo")
        << QStringList{"Alfa", "Beta", "Delta", "xAlfa"}
        << QString("%1:1,%2:1,%1:0").arg(kEcg).arg(kSpirometria) << 2;
    // Beta's ECG was the disabled copy, so taking Beta away leaves Alfa's rows as they were.
    QTest::newRow("rimossa la copia doppia")
        << QStringList{"Alfa", "Beta", "xBeta"} << a << 1;
    // A copy the user disabled stays disabled.
    QTest::newRow("copia disabilitata a mano")
        << QStringList{"Beta", QString("-%1").arg(kEcg), "Alfa", "xAlfa"}
        << QString("%1:0,%2:1").arg(kEcg).arg(kSpirometria) << 1;
    // Beta's ECG is first disabled as a duplicate, then enabled by hand, and finally disabled by
    // hand after Alfa has gone. Delta then brings its own ECG and leaves again. Beta's must stay
    // at 0, because the user's last choice replaces its earlier state as a duplicate.
    QTest::newRow("riabilitata a mano e poi disabilitata")
        << QStringList{"Alfa", "Beta", QString("+%1").arg(kEcg), "xAlfa", QString("-%1").arg(kEcg), "Delta", "xDelta"}
        << QString("%1:0,%2:1").arg(kEcg).arg(kSpirometria) << 1;
}

void TestReparti::esamiDoppi()
{
    QFETCH(QStringList, passi);
    QFETCH(QString, esami);
    QFETCH(int, rischi);
    creaRischio("Alfa", {{kEcg, 3}, {kAudiometria, 3}});
    // Beta's ECG has another periodicity than Alfa's, and the expected rows still treat it as a
    // duplicate: the service code alone decides, even where the later copy has the shorter
    // interval.
    creaRischio("Beta", {{kEcg, 2}, {kSpirometria, 4}});
    creaRischio("Gamma", {});
    creaRischio("Delta", {{kEcg, 3}});
    esegui("INSERT INTO Reparti (IDReparto, IDAzienda, Descrizione) VALUES (1, 1, 'Officina')");
    // The arguments false and 0 open the window on a new job role of department 1; other tests
    // pass true and an id to open an existing one.
    TfrmModificaMansione mansione(frmDatiStile->cnCartellaClinica(), 1, false, 0);
    mansione.show();
    // The job role has an id as soon as the window is shown, before a name or a risk is given.
    QVERIFY(mansione.IDMansione > 0);
    for (const QString &passo : passi) {
        if (passo.startsWith('-') || passo.startsWith('+')) {
            // A click on "Abilit.": the first row of the service that is
            // enabled (-) or disabled (+).
            const int codice = passo.mid(1).toInt();
            const bool abilitare = passo.startsWith('+');
            int riga = -1;
            // The row sought is in the state opposite to the wanted one, so setting the check box
            // below is a real change: "-N" skips copies already disabled and "+N" skips enabled
            // ones.
            for (int i = 0; i < mansione.esami().size() && riga < 0; ++i)
                if (mansione.esami()[i].codicePrestazione.toInt() == codice && mansione.esami()[i].abilitato != abilitare)
                    riga = i;
            QVERIFY(riga >= 0);
            mansione.modelloEsami()->item(riga, TfrmModificaMansione::colAbilitato)
                ->setCheckState(abilitare ? Qt::Checked : Qt::Unchecked);
            continue;
        }
        if (passo.startsWith('x')) {
            rimuoviRischio(mansione, passo.mid(1));
            continue;
        }
        aggiungiRischio(mansione, passo);
    }
    // Neither adding a duplicate nor switching an exam may raise a message; the questions of the
    // removals were cleared by rimuoviRischio.
    QVERIFY(m_msg->testi().isEmpty());
    QCOMPARE(esamiMansione(mansione), esami);
    QCOMPARE(int(mansione.rischi().size()), rischi);
    // What the window shows is what the archive holds.
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    // Builds the same "service:enabled" text from the tables. Sorting by a.ID means that the
    // window must list the exams in the order of their stored rows.
    QVERIFY(q.exec("SELECT e.CodicePrestazione || ':' || a.Abilitato FROM AbilitazioneEsamiRischi a"
                   " JOIN EsamiRischi e ON e.IDEsameRischio = a.IDEsameRischio ORDER BY a.ID"));
    QStringList archivio;
    while (q.next())
        archivio << q.value(0).toString();
    QCOMPARE(archivio.join(','), esami);
}

// Exams given to a risk later do not reach a job role that has it.
void TestReparti::esamiCopiatiNonAggiornati()
{
    const int alfa = creaRischio("Alfa", {{kEcg, 3}});
    esegui("INSERT INTO Reparti (IDReparto, IDAzienda) VALUES (1, 1)");
    const int id = creaMansione(1, "Saldatore");
    TfrmModificaMansione mansione(frmDatiStile->cnCartellaClinica(), 1, true, id);
    mansione.show();
    aggiungiRischio(mansione, "Alfa");
    // The exam is written to the register behind the open window, after the job role has taken the
    // risk.
    esegui(QString("INSERT INTO EsamiRischi (IDRischio, CodicePrestazione, IDPeriodicita) VALUES (%1, %2, 3)").arg(alfa).arg(kSpirometria));
    // Reloading must still give one exam, which shows that the list comes from the job role's own
    // rows and not from the current exams of the risk.
    mansione.Aggiorna(0);
    QCOMPARE(esamiMansione(mansione), QString("%1:1").arg(kEcg));
    QCOMPARE(mansione.modelloEsami()->index(0, TfrmModificaMansione::colEsame).data().toString(), QString("Elettrocardiogramma"));
    QCOMPARE(mansione.modelloEsami()->index(0, TfrmModificaMansione::colPeriodicita).data().toString(), QString("Annuale"));
}

void TestReparti::almenoUnRischio()
{
    creaRischio("Movimentazione manuale dei carichi", {{kEcg, 3}});
    esegui("INSERT INTO Reparti (IDReparto, IDAzienda) VALUES (1, 1)");
    {
        TfrmModificaMansione mansione(frmDatiStile->cnCartellaClinica(), 1, false, 0);
        mansione.show();
        QTest::keyClicks(mansione.DBDescrizione, "Magazziniere");
        QTest::mouseClick(mansione.btChiudi, Qt::LeftButton);
        // The text is compared letter by letter, so the spelling here has to match the one in the
        // window.
        QCOMPARE(m_msg->testi(), QStringList{"E' necessario inserire ulmeno un rischio !"});
        QVERIFY(mansione.isVisible());
        m_msg->svuota();
        // The search text is the first word only. The list then shows 20 characters of the
        // description, "Movimentazione manua".
        aggiungiRischio(mansione, "Movimentazione");
        // The job role's risk list shows the start of a long description.
        QCOMPARE(mansione.GrigliaRischi->model()->index(0, 0).data().toString(), QString("Movimentazione manua"));
        QTest::mouseClick(mansione.btChiudi, Qt::LeftButton);
        QVERIFY(!mansione.isVisible());
        QVERIFY(m_msg->testi().isEmpty());
    }
    QCOMPARE(valore("SELECT Descrizione FROM MansioniReparti").toString(), QString("Magazziniere"));
    {
        // The close box closes a job role without risks, its name written.
        TfrmModificaMansione mansione(frmDatiStile->cnCartellaClinica(), 1, false, 0);
        mansione.show();
        QTest::keyClicks(mansione.DBDescrizione, "Impiegato");
        // Unlike btChiudi, which refused above while there was no risk, close() has to succeed
        // without a message.
        mansione.close();
        QVERIFY(!mansione.isVisible());
        QVERIFY(m_msg->testi().isEmpty());
    }
    // Two job roles exist by now and valore reads just the first row, so the descending order
    // picks the newer one.
    QCOMPARE(valore("SELECT Descrizione FROM MansioniReparti ORDER BY IDMansione DESC").toString(), QString("Impiegato"));
}

void TestReparti::periodicitaMansione_data()
{
    QTest::addColumn<QString>("abilitati");   // periodicities of the job role's exams, "!" before a disabled one
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("mesi");
    QTest::addColumn<QString>("descrizione");
    // Seed rows: 1 Preventivo 0, 2 Semestrale 6, 3 Annuale 12, 4 Biennale 24,
    // 8 Al bisogno 0, 9 Approfondimento 0.
    QTest::newRow("la più breve") << "3,2,4" << 2 << 6 << "Semestrale";
    // Without the six-month exam the remaining intervals are 12 and 24 months, so the yearly one
    // wins.
    QTest::newRow("la più breve disabilitata") << "3,!2,4" << 3 << 12 << "Annuale";
    // The periodicities without months schedule nothing: they never win over
    // one with months.
    QTest::newRow("annuale e al bisogno") << "3,8" << 3 << 12 << "Annuale";
    QTest::newRow("saldatore: annuale, semestrale, al bisogno") << "3,2,8" << 2 << 6 << "Semestrale";
    QTest::newRow("preventivo e approfondimento con biennale") << "1,4,9" << 4 << 24 << "Biennale";
    // Only exams without months: the job role is visited as needed.
    QTest::newRow("solo al bisogno") << "8" << 8 << 0 << "Al bisogno";
    // The result is periodicity 8 even though neither exam has it: 1 and 9 both have zero months
    // and are replaced by "Al bisogno".
    QTest::newRow("preventivo e approfondimento") << "1,9" << 8 << 0 << "Al bisogno";
    QTest::newRow("l'unica con mesi disabilitata") << "!2,9" << 8 << 0 << "Al bisogno";
    // With no usable periodicity the id becomes 0, while months and description keep what the
    // caller put in them, here -1 and "invariata".
    QTest::newRow("nessuna periodicità") << "0" << 0 << -1 << "invariata";
    QTest::newRow("tutte disabilitate") << "!3" << 0 << -1 << "invariata";
}

void TestReparti::periodicitaMansione()
{
    QFETCH(QString, abilitati);
    QFETCH(int, id);
    QFETCH(int, mesi);
    QFETCH(QString, descrizione);
    esegui("INSERT INTO Reparti (IDReparto, IDAzienda) VALUES (1, 1)");
    const int mansione = creaMansione(1, "Saldatore");
    const int altra = creaMansione(1, "Altra");
    QList<QPair<int, int>> esami;
    const QStringList voci = abilitati.split(',');
    // The entries get consecutive service codes from kAudiometria on, so no exam is a duplicate
    // that would be disabled by itself. The loop that disables the "!" entries relies on the same
    // numbering, kAudiometria + i.
    int codice = kAudiometria;
    // The mark is removed from a copy, because voci is read again below to find the entries to
    // disable: "!2" gives periodicity 2 here and a disabled exam there.
    for (const QString &v : voci)
        esami << qMakePair(codice++, QString(v).remove('!').toInt());
    const int rischio = creaRischio("Rischio", esami);
    int idRischioMansione = 0;
    QString errore;
    QVERIFY2(AggiungiRischioMansione(frmDatiStile->cnCartellaClinica(), mansione, rischio, &idRischioMansione, &errore),
             qPrintable(errore));
    // Another job role with a shorter periodicity does not count.
    const int breve = creaRischio("Breve", {{kEcg, 7}});
    QVERIFY(AggiungiRischioMansione(frmDatiStile->cnCartellaClinica(), altra, breve, &idRischioMansione, &errore));
    // The exams can be disabled only now, since their AbilitazioneEsamiRischi rows come into being
    // when the risk is added to the job role.
    for (int i = 0; i < voci.size(); ++i)
        if (voci[i].startsWith('!'))
            esegui(QString("UPDATE AbilitazioneEsamiRischi SET Abilitato = 0 WHERE IDEsameRischio IN"
                           " (SELECT IDEsameRischio FROM EsamiRischi WHERE IDRischio = %1 AND CodicePrestazione = %2)")
                       .arg(rischio)
                       .arg(kAudiometria + i));
    // These starting values are none that the periodicities could give, so an output left
    // untouched can be told from one that was written.
    int idLetto = -1, mesiLetti = -1;
    QString descrizioneLetta = "invariata";
    QVERIFY(frmDatiStile->PeriodicitaMansione(mansione, idLetto, mesiLetti, descrizioneLetta, &errore));
    QCOMPARE(idLetto, id);
    QCOMPARE(mesiLetti, mesi);
    QCOMPARE(descrizioneLetta, descrizione);
}

void TestReparti::eliminazioni_data()
{
    QTest::addColumn<QString>("cosa");
    QTest::addColumn<int>("risposta");
    QTest::newRow("reparto") << "reparto" << int(mrYes);
    QTest::newRow("reparto, No") << "reparto" << int(mrNo);
    QTest::newRow("mansione") << "mansione" << int(mrYes);
    QTest::newRow("mansione, No") << "mansione" << int(mrNo);
}

void TestReparti::eliminazioni()
{
    QFETCH(QString, cosa);
    QFETCH(int, risposta);
    const int alfa = creaRischio("Alfa", {{kEcg, 3}, {kAudiometria, 3}});
    // Department 1 with job roles 1 and 2, department 2 (another company's
    // department 3 too) with one job role each; each job role has Alfa.
    esegui("INSERT INTO Reparti (IDReparto, IDAzienda, Descrizione) VALUES (1, 1, 'Officina'), (2, 1, 'Uffici'),"
           " (3, 2, 'Altro')");
    // Four job roles with one risk of two exams each make 4 RischiMansioni rows and 8
    // AbilitazioneEsamiRischi rows, the totals that a No must leave unchanged.
    const QList<int> mansioni{creaMansione(1, "Saldatore"), creaMansione(1, "Tornitore"), creaMansione(2, "Impiegato"),
                              creaMansione(3, "Fuori")};
    for (int m : mansioni) {
        int id = 0;
        QString errore;
        QVERIFY(AggiungiRischioMansione(frmDatiStile->cnCartellaClinica(), m, alfa, &id, &errore));
    }
    const bool si = risposta == mrYes;
    TfrmReparti reparti(frmDatiStile->cnCartellaClinica(), kAzienda);
    reparti.show();
    // Department 3 belongs to company 2 and must not be listed.
    QCOMPARE(reparti.reparti().size(), 2);
    reparti.SelezionaReparto(1);
    if (cosa == "reparto") {
        m_msg->accoda(risposta);
        QTest::mouseClick(reparti.SBDel, Qt::LeftButton);
        QCOMPARE(m_msg->testi(), QStringList{"Vuoi eliminare il reparto selezionato ?"});
        // Deleting department 1 takes its two job roles along, with their 2 risks and 4 exam rows;
        // 2 departments, 2 job roles, 2 risks and 4 exam rows remain.
        QCOMPARE(valore("SELECT COUNT(*) FROM Reparti").toInt(), si ? 2 : 3);
        QCOMPARE(valore("SELECT COUNT(*) FROM MansioniReparti").toInt(), si ? 2 : 4);
        QCOMPARE(valore("SELECT COUNT(*) FROM RischiMansioni").toInt(), si ? 2 : 4);
        QCOMPARE(valore("SELECT COUNT(*) FROM AbilitazioneEsamiRischi").toInt(), si ? 4 : 8);
        QCOMPARE(valore("SELECT COUNT(*) FROM MansioniReparti WHERE IDReparto = 1").toInt(), si ? 0 : 2);
        QCOMPARE(reparti.reparti().size(), si ? 1 : 2);
    } else {
        // Capturing by reference works because the callback runs during the click on SBEdit below,
        // while these locals still exist.
        QuandoModale([&](QWidget *d) {
            auto *reparto = qobject_cast<TfrmModificaReparto *>(d);
            QVERIFY(reparto);
            QCOMPARE(reparto->DBDescrizione->text(), QString("Officina"));
            QCOMPARE(reparto->mansioni().size(), 2);
            reparto->SelezionaMansione(mansioni[0]);
            m_msg->accoda(risposta);
            QTest::mouseClick(reparto->SBDel, Qt::LeftButton);
            QCOMPARE(reparto->mansioni().size(), si ? 1 : 2);
            // The dialog has to be closed inside the callback, or the click that opened it would
            // not return.
            QTest::mouseClick(reparto->btConferma, Qt::LeftButton);
        });
        QTest::mouseClick(reparti.SBEdit, Qt::LeftButton);
        QCOMPARE(m_msg->testi(), QStringList{"Vuoi eliminare la mansione selezionata ?"});
        QCOMPARE(valore("SELECT COUNT(*) FROM Reparti").toInt(), 3);
        // One job role less means one risk and two exam rows less, 3, 3 and 6, while its
        // department stays.
        QCOMPARE(valore("SELECT COUNT(*) FROM MansioniReparti").toInt(), si ? 3 : 4);
        QCOMPARE(valore("SELECT COUNT(*) FROM RischiMansioni").toInt(), si ? 3 : 4);
        QCOMPARE(valore("SELECT COUNT(*) FROM AbilitazioneEsamiRischi").toInt(), si ? 6 : 8);
        QCOMPARE(valore(QString("SELECT COUNT(*) FROM RischiMansioni WHERE IDMansione = %1").arg(mansioni[0])).toInt(), si ? 0 : 1);
    }
    // The risk register is left alone.
    QCOMPARE(valore("SELECT COUNT(*) FROM EsamiRischi").toInt(), 2);
}

void TestReparti::eliminazioneRischioDellaMansione()
{
    const int alfa = creaRischio("Alfa", {{kEcg, 3}, {kAudiometria, 3}});
    const int beta = creaRischio("Beta", {{kEcg, 2}});
    esegui("INSERT INTO Reparti (IDReparto, IDAzienda) VALUES (1, 1)");
    const int id = creaMansione(1, "Saldatore");
    int idRm = 0;
    QString errore;
    QVERIFY(AggiungiRischioMansione(frmDatiStile->cnCartellaClinica(), id, alfa, &idRm, &errore));
    QVERIFY(AggiungiRischioMansione(frmDatiStile->cnCartellaClinica(), id, beta, &idRm, &errore));
    TfrmModificaMansione mansione(frmDatiStile->cnCartellaClinica(), 1, true, id);
    mansione.show();
    // Two exams from Alfa and one from Beta; the disabled duplicate is listed too.
    QCOMPARE(mansione.esami().size(), 3);
    mansione.GrigliaRischi->setCurrentIndex(mansione.GrigliaRischi->model()->index(0, 0));
    // Answering No comes first and must leave all three exam rows; the same selected row is then
    // deleted with Yes.
    m_msg->accoda(mrNo);
    QTest::mouseClick(mansione.sbEliminaRischio, Qt::LeftButton);
    QCOMPARE(valore("SELECT COUNT(*) FROM AbilitazioneEsamiRischi").toInt(), 3);
    m_msg->accoda(mrYes);
    QTest::mouseClick(mansione.sbEliminaRischio, Qt::LeftButton);
    // The texts were not cleared between the two clicks, so the same question is expected twice.
    QCOMPARE(m_msg->testi(), QStringList(2, "Vuoi eliminare il rischio selezionato con i relativi esaemi ?"));
    QCOMPARE(valore("SELECT COUNT(*) FROM RischiMansioni").toInt(), 1);
    QCOMPARE(valore("SELECT COUNT(*) FROM AbilitazioneEsamiRischi").toInt(), 1);
    // Beta's copy of the ECG, disabled while Alfa had it, is enabled again.
    QCOMPARE(esamiMansione(mansione), QString("%1:1").arg(kEcg));
    QCOMPARE(mansione.rischi().first().descrizione, QString("Beta"));
    // The register keeps Alfa's two exams and Beta's one; only the job role's copies were deleted.
    QCOMPARE(valore("SELECT COUNT(*) FROM EsamiRischi").toInt(), 3);
}

void TestReparti::apriSenzaSelezione()
{
    TfrmReparti reparti(frmDatiStile->cnCartellaClinica(), kAzienda);
    reparti.show();
    QTest::mouseClick(reparti.SBEdit, Qt::LeftButton);
    QCOMPARE(m_msg->testi(), QStringList{"Nessun Reparto selezionato !"});
    QCOMPARE(m_msg->mostrati().first().tipo, mtInformation);
    QTest::mouseClick(reparti.SBDel, Qt::LeftButton);
    // The count is still one, from the click on SBEdit: deleting without a selection does nothing
    // and says nothing.
    QCOMPARE(m_msg->testi().size(), 1);
    m_msg->svuota();
    esegui("INSERT INTO Reparti (IDReparto, IDAzienda, Descrizione) VALUES (1, 1, 'Officina')");
    // This window is opened directly on department 1, which has no job roles, so there is nothing
    // to select in it either.
    TfrmModificaReparto reparto(frmDatiStile->cnCartellaClinica(), kAzienda, true, 1);
    reparto.show();
    QTest::mouseClick(reparto.SBEdit, Qt::LeftButton);
    QCOMPARE(m_msg->testi(), QStringList{"Nessuna Mansione selezionata !"});
    reparto.close();
}

// New departments and job roles are stored as their windows open, and
// stay when they are closed at once, without a name.
void TestReparti::nuoviSenzaNome()
{
    TfrmReparti reparti(frmDatiStile->cnCartellaClinica(), kAzienda);
    reparti.show();
    QuandoModale([&](QWidget *d) {
        auto *reparto = qobject_cast<TfrmModificaReparto *>(d);
        QVERIFY(reparto);
        // The department is already stored when its window opens, before anything is typed.
        QCOMPARE(valore("SELECT COUNT(*) FROM Reparti").toInt(), 1);
        // The inner callback is registered while the department window is open, since the click on
        // its SBNew opens the job role window on top of it.
        QuandoModale([&](QWidget *m) {
            QCOMPARE(m->windowTitle(), QString("Modifica Mansione"));
            m->close();
        });
        QTest::mouseClick(reparto->SBNew, Qt::LeftButton);
        QCOMPARE(reparto->mansioni().size(), 1);
        reparto->close();
    });
    QTest::mouseClick(reparti.SBNew, Qt::LeftButton);
    QVERIFY(m_msg->testi().isEmpty());
    QCOMPARE(reparti.reparti().size(), 1);
    // Joining the columns also shows that the name is an empty string and not null, because a null
    // would make the whole expression null.
    QCOMPARE(valore("SELECT IDAzienda || '|' || Descrizione FROM Reparti").toString(), QString("1|"));
    QCOMPARE(valore("SELECT Descrizione FROM MansioniReparti").toString(), QString());
    // The empty name read above would look the same without any row, so the count confirms that
    // the job role exists.
    QCOMPARE(valore("SELECT COUNT(*) FROM MansioniReparti").toInt(), 1);

    // A name typed is written when the window closes.
    QuandoModale([&](QWidget *d) {
        auto *reparto = qobject_cast<TfrmModificaReparto *>(d);
        QTest::keyClicks(reparto->DBDescrizione, "Verniciatura");
        QTest::mouseClick(reparto->btConferma, Qt::LeftButton);
    });
    QTest::mouseClick(reparti.SBNew, Qt::LeftButton);
    QCOMPARE(reparti.reparti().size(), 2);
    QCOMPARE(reparti.reparti().last().descrizione, QString("Verniciatura"));
    // After the window closes, the list has to be positioned on the department just created.
    QCOMPARE(reparti.IDRepartoCorrente(), reparti.reparti().last().id);
}

void TestReparti::nomeCambiatoAltrove()
{
    esegui("INSERT INTO Reparti (IDReparto, IDAzienda, Descrizione) VALUES (1, 1, 'Officina')");
    TfrmModificaReparto reparto(frmDatiStile->cnCartellaClinica(), kAzienda, true, 1);
    reparto.show();
    AltraPostazione b(frmDatiStile->cnCartellaClinica());
    // The change comes after the window has loaded "Officina", so the name it remembers no longer
    // matches the stored one.
    QVERIFY(b.esegui("UPDATE Reparti SET Descrizione = 'Officina meccanica'"));
    reparto.DBDescrizione->setText("Officina 2");
    reparto.close();
    QCOMPARE(m_msg->testi().size(), 1);
    // The message quotes the name the window had loaded, neither the one typed nor the one written
    // by the other station.
    QVERIFY(m_msg->testi().first().startsWith("Impossibile salvare il reparto \"Officina\""));
    QVERIFY(reparto.isVisible());
    // The refused close must leave the other station's name in place.
    QCOMPARE(valore("SELECT Descrizione FROM Reparti").toString(), QString("Officina meccanica"));
    // Told, the user closes again: the name typed is written.
    reparto.close();
    QVERIFY(!reparto.isVisible());
    QCOMPARE(valore("SELECT Descrizione FROM Reparti").toString(), QString("Officina 2"));
}

void TestReparti::dalleAziende()
{
    esegui("INSERT INTO Reparti (IDAzienda, Descrizione) VALUES (1, 'Officina'), (2, 'Altra azienda')");
    // The opening by window kind further down depends on this call, so it has to come first.
    CollegaStudio();
    QStringList visti;
    QuandoModale([&](QWidget *d) {
        auto *reparti = qobject_cast<TfrmReparti *>(d);
        QVERIFY(reparti);
        // Title and rows are collected while the dialog is open and compared after it has closed;
        // if the callback never ran, the list would stay empty and the comparison would fail.
        visti << reparti->windowTitle();
        for (const VoceReparto &r : reparti->reparti())
            visti << r.descrizione;
        QTest::mouseClick(reparti->btConferma, Qt::LeftButton);
    });
    QVERIFY(ApriFinestraAzienda(FinestraAzienda::Reparti, kAzienda, nullptr));
    // Only the department of company 1 may follow the title; "Altra azienda" belongs to company 2.
    QCOMPARE(visti, (QStringList{"Reparti dell'azienda", "Officina"}));
    QVERIFY(m_msg->testi().isEmpty());
}

// Supplies main with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestReparti)
#include "tst_reparti.moc"
