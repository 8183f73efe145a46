/*
 * Checks what a change of current patient does to the rest of the program: the global
 * gInfoPaziente, the status panels and trees, the consent question, and the windows still open on
 * the previous patient. A fake view records what reaches the screen and scripted messages answer
 * the dialogs, so nothing waits for a user. View, hooks, clock and archive are global state,
 * installed by init or by a test and taken down by cleanup.
 */
#include "core/configurazione/Config.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/pazienti/PazienteCorrente.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "AmbienteTest.h"

#include <QDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QCloseEvent>
#include <QSqlQuery>
#include <QtTest>

namespace {
// Keeps the last text of each panel by its index and counts the calls on the trees, so a test can
// tell a panel left alone from one written again.
struct VistaFinta : VistaPazienteCorrente {
    QMap<int, QString> pannelli;
    int alberiCaricati = 0, alberiSvuotati = 0;
    void impostaPannelloStato(int p, const QString &t) override { pannelli[p] = t; }
    void caricaAlberiPaziente() override { ++alberiCaricati; }
    void svuotaAlberiPaziente() override { ++alberiSvuotati; }
};

// A window with pending edits: it saves without asking while the program
// closes windows for a change of patient, otherwise it asks (and here refuses).
class FinestraConModifiche : public QWidget
{
public:
    // Becomes true only when a close is accepted, so it also proves that the window was asked to
    // close.
    bool salvata = false;
    bool rifiuta = false;
protected:
    void closeEvent(QCloseEvent *e) override
    {
        // rifiuta wins even during a change of patient, standing for a window whose edits cannot
        // be saved.
        if (ChiusuraFinestreInCorso && !rifiuta) {
            salvata = true;
            e->accept();
        } else {
            e->ignore();
        }
    }
};
}

class TestPazienteCorrente : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pazienteENessuno_data();
    void pazienteENessuno();
    void consensoPrivacy_data();
    void consensoPrivacy();
    void pazienteInesistente();
    void chiudeLeFinestreSecondarie();
    void cancellaAppuntamenti();

private:
    void esegui(const QString &sql);
    std::unique_ptr<AmbienteTest> m_amb;
    // The code under test holds a pointer to this member. init resets it by assignment, which
    // leaves the address unchanged.
    VistaFinta m_vista;
};

void TestPazienteCorrente::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_vista = VistaFinta();
    ImpostaVistaPazienteCorrente(&m_vista);
    // With the clock at 12 December 2026, Mario, born on 13 December 1980, is one day short of 46;
    // an age taken from the years alone would be wrong.
    ImpostaOrologio(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    // The tests rely on ids 1, 2 and 3 in this order. Mario has TDP 1 and raises no consent
    // question, Anna has TDP 0 and does. Anna also brings an apostrophe and an employer, Luca a
    // missing birth date.
    esegui("INSERT INTO Anagrafica (Nome, Cognome, Maschio, data_nascita, TDP, IDAzienda) VALUES "
           "('Mario', 'Rossi', 1, '1980-12-13', 1, 0), ('Anna', 'D''Amico', 0, '1990-03-20', 0, 7), "
           "('Luca', 'Senza Data', 1, NULL, 2, 0)");
}

// The hooks are replaced as well because consensoPrivacy installs lambdas that capture its local
// variables by reference; called after that test they would use variables that no longer exist.
void TestPazienteCorrente::cleanup()
{
    ImpostaVistaPazienteCorrente(nullptr);
    AgganciPaziente() = AgganciPazienteCorrente();
    ImpostaOrologio(QDateTime());
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

// A failed QVERIFY2 returns only from this helper: the test is marked as failed, but its remaining
// lines still run.
void TestPazienteCorrente::esegui(const QString &sql)
{
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    QVERIFY2(q.exec(sql), qPrintable(sql));
}

void TestPazienteCorrente::pazienteENessuno_data()
{
    QTest::addColumn<bool>("occupazionale");
    QTest::newRow("Ocupra") << true;
    QTest::newRow("Clinora") << false;
}

void TestPazienteCorrente::pazienteENessuno()
{
    QFETCH(bool, occupazionale);
    m_amb->impostaVariante(occupazionale);
    MessaggiScriptati messaggi;
    // Text put there beforehand to show who owns panel 2: the occupational variant overwrites it
    // with the employer, the other must leave it as it is.
    m_vista.pannelli[2] = QStringLiteral("prossima scadenza");
    QVERIFY(ImpostaPazienteCorrente(1));
    QCOMPARE(gInfoPaziente->IDPaziente, 1);
    QCOMPARE(gInfoPaziente->Nominativo, QStringLiteral("Mario Rossi"));
    QVERIFY(gInfoPaziente->Maschio);
    QCOMPARE(m_vista.pannelli[0], QStringLiteral(" Mario Rossi"));
    QCOMPARE(m_vista.pannelli[1], QStringLiteral(" Anni : 45"));  // 46 the day after
    // Mario's IDAzienda is 0, so the label appears with no name after it.
    QCOMPARE(m_vista.pannelli[2], occupazionale ? QStringLiteral(" Azienda : ") : QStringLiteral("prossima scadenza"));
    QCOMPARE(m_vista.alberiCaricati, 1);
    QVERIFY(messaggi.mostrati().isEmpty());  // consent recorded

    QVERIFY(ImpostaPazienteCorrente(3));
    QCOMPARE(m_vista.pannelli[1], QString());  // no birth date, no age

    // The employer by its name.
    esegui("INSERT INTO Aziende (IDAzienda, RagioneSociale) VALUES (7, 'Edilnord S.r.l.')");
    // Queued before the call because Anna's consent is not recorded and the question comes up
    // while she is being made current.
    messaggi.accoda(mrNo);  // consent question
    QVERIFY(ImpostaPazienteCorrente(2));
    QCOMPARE(m_vista.pannelli[0], QStringLiteral(" Anna D'Amico"));
    QVERIFY(!gInfoPaziente->Maschio);
    QCOMPARE(m_vista.pannelli[2], occupazionale ? QStringLiteral(" Azienda : Edilnord S.r.l.") : QStringLiteral("prossima scadenza"));

    // Back to none: nothing of the patient stays on screen.
    QVERIFY(!ImpostaPazienteCorrente(0));
    QCOMPARE(gInfoPaziente->IDPaziente, 0);
    QCOMPARE(gInfoPaziente->Nominativo, QString());
    QCOMPARE(m_vista.pannelli[0], QStringLiteral(" Nessun Paziente Selezionato"));
    QCOMPARE(m_vista.pannelli[1], QString());
    if (occupazionale)
        QCOMPARE(m_vista.pannelli[2], QString());
    // Exactly one: the three patients set before did not empty the trees, only the return to none
    // did.
    QCOMPARE(m_vista.alberiSvuotati, 1);
    QVERIFY(frmDatiStile->Anagrafica().isEmpty());
}

void TestPazienteCorrente::consensoPrivacy_data()
{
    QTest::addColumn<int>("risposta");
    QTest::newRow("Si") << int(mrYes);
    QTest::newRow("No") << int(mrNo);
}

// Yes prints the form and then opens the registry for editing on page 1, in that order; No does
// neither. In both cases the patient becomes current.
void TestPazienteCorrente::consensoPrivacy()
{
    QFETCH(int, risposta);
    QStringList passi;
    AgganciPaziente().stampaModuloPrivacy = [&] { passi << QStringLiteral("stampa"); };
    AgganciPaziente().apriAnagrafica = [&](bool inModifica, int pagina) {
        passi << QStringLiteral("anagrafica %1 %2").arg(inModifica).arg(pagina);
        // The registry refreshes the current patient when it closes, the
        // consent still not recorded: that is not a second question.
        QVERIFY(ImpostaPazienteCorrente(2));
    };
    MessaggiScriptati messaggi;
    // One answer for each of the two outer calls. The call nested in apriAnagrafica has none of
    // its own, and the single text checked below shows that it asked nothing.
    messaggi.accoda({risposta, risposta});
    QVERIFY(ImpostaPazienteCorrente(2));
    QCOMPARE(messaggi.testi(), QStringList{QStringLiteral(
        "Il consenso al trattamento dei dati personali non risulta registrato. Stampare il modulo per il consenso ? ")});
    QCOMPARE(messaggi.mostrati().first().pulsanti, Pulsanti(mbYes | mbNo));
    QCOMPARE(passi, risposta == mrYes ? (QStringList{"stampa", "anagrafica 1 1"}) : QStringList());
    // Asked again each time the patient becomes current.
    QVERIFY(ImpostaPazienteCorrente(2));
    QCOMPARE(messaggi.mostrati().size(), 2);
}

void TestPazienteCorrente::pazienteInesistente()
{
    MessaggiScriptati messaggi;
    // A patient is made current first, so the zero below shows that a missing id clears the old
    // one instead of leaving it in place.
    QVERIFY(ImpostaPazienteCorrente(1));
    QVERIFY(!ImpostaPazienteCorrente(999));
    QCOMPARE(gInfoPaziente->IDPaziente, 0);
    QCOMPARE(m_vista.pannelli[0], QStringLiteral(" Nessun Paziente Selezionato"));
}

void TestPazienteCorrente::chiudeLeFinestreSecondarie()
{
    QMainWindow principale;
    principale.setObjectName(QStringLiteral("frmPrincipale"));
    auto *mdi = new QMdiArea(&principale);
    principale.setCentralWidget(mdi);
    auto *lista = new QWidget;
    lista->setObjectName(QStringLiteral("frmGestionePazienti"));
    mdi->addSubWindow(lista);
    auto *visite = new FinestraConModifiche;
    visite->setObjectName(QStringLiteral("frmVisite"));
    mdi->addSubWindow(visite);
    auto *problemi = new FinestraConModifiche;
    // This window refuses at first, to show that one refusal does not keep the others open.
    problemi->rifiuta = true;
    mdi->addSubWindow(problemi);
    // A top-level window outside the MDI area, which has to close too.
    QWidget altra;
    principale.show();
    altra.show();
    QVERIFY(!ChiudiFinestreSecondarie());  // one refused
    // The flag must drop even after a refusal; left set, it would make later closes save without
    // asking.
    QVERIFY(!ChiusuraFinestreInCorso);
    QVERIFY(visite->salvata);
    QVERIFY(!visite->isVisible());
    QVERIFY(problemi->isVisible());
    QVERIFY(!altra.isVisible());
    // The patient list and the main window are not secondary and stay open.
    QVERIFY(lista->isVisible());
    QVERIFY(principale.isVisible());
    problemi->rifiuta = false;
    QVERIFY(ChiudiFinestreSecondarie());
    QVERIFY(!problemi->isVisible());

    // A window put aside as an icon still holds the old patient's edits.
    auto *ridotta = new FinestraConModifiche;
    // Minimized, so a search limited to windows shown at normal size could miss it, and its edits
    // would stay with the wrong patient.
    QMdiSubWindow *sub = mdi->addSubWindow(ridotta);
    sub->show();
    sub->showMinimized();
    QVERIFY(sub->isMinimized());
    QVERIFY(ChiudiFinestreSecondarie());
    QVERIFY(ridotta->salvata);
    QVERIFY(sub->isHidden());
}

void TestPazienteCorrente::cancellaAppuntamenti()
{
    // Two appointments of patient 1, one of another patient and one with -1, which belongs to none
    // of the patients inserted; only the first two may go.
    esegui("INSERT INTO Appuntamenti (Titolo, IDPaziente) VALUES ('a', 1), ('b', 1), ('c', 2), ('d', -1)");
    QVERIFY(CancellaAppuntamentiPaziente(1));
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    // The inner query sorts the titles so that the joined text can be compared as one string.
    QVERIFY(q.exec("SELECT GROUP_CONCAT(Titolo) FROM (SELECT Titolo FROM Appuntamenti ORDER BY Titolo)") && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("c,d"));
}

QTEST_MAIN(TestPazienteCorrente)
#include "tst_pazientecorrente.moc"
