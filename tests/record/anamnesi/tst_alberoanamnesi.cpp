/*
 * Clicks the leaves of the record tree in a real main window and checks which window opens, or
 * that none does, for the role of the logged-in user. init() opens the archive, fixes the clock,
 * opens the main window and makes the one patient current. apertura() then sets the role and
 * clicks through the shared helpers of AmbienteAnamnesi. Much of the state is global, so cleanup()
 * puts it back for the next data row.
 */
#include "core/archivi/DatiStile.h"
#include "core/finestre/Apertura.h"
#include "core/avvio/Globali.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/pazienti/PazienteCorrente.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "record/CollegamentiCartella.h"
#include "record/anamnesi/FrmAnamnesiAbitudinivita.h"
#include "record/anamnesi/FrmAnamnesiFamiliare.h"
#include "AmbienteAnamnesi.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QtTest>

// The lifestyle and family windows as the record tree opens them.
class TestAlberoAnamnesi : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void apertura_data();
    void apertura();

private:
    void cliccaNodo(const QString &testo);
    int aperte(const QString &nome) const;

    AmbienteAnamnesi m_arch;
    MessaggiScriptati *m_msg = nullptr;
    TfrmPrincipale *m_principale = nullptr;
};

void TestAlberoAnamnesi::init()
{
    QString errore;
    QVERIFY2(m_arch.apri(&errore), qPrintable(errore));
    m_msg = m_arch.messaggi();
    m_arch.esegui("INSERT INTO Anagrafica (Nome, Cognome, Maschio, data_nascita, TDP, IDAzienda) VALUES "
                  "('Mario', 'Rossi', 1, '1980-12-13', 1, 0)");
    // Fixed before the main window opens, so that the window starts with the same date on each
    // run.
    ImpostaOrologio(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    m_principale = m_arch.apriPrincipale();
    QVERIFY(m_principale);
    QVERIFY(ImpostaPazienteCorrente(1));
}

void TestAlberoAnamnesi::cleanup()
{
    // Both pointers are dropped before the archive is closed.
    m_principale = nullptr;
    m_msg = nullptr;
    m_arch.chiudi();
    // Hooks, start-up phases, clock and role are global and would carry over into the next row, so
    // each goes back to its default.
    AgganciPaziente() = AgganciPazienteCorrente();
    Fasi() = FasiAvvio();
    ImpostaOrologio(QDateTime());
    TipoUtenteCorrente = tuAmministratore;
    // The patient's data are blanked in place: the object stays, and others may still point to it.
    // It may also not exist, hence the test.
    if (gInfoPaziente)
        *gInfoPaziente = TInfoPaziente();
}

void TestAlberoAnamnesi::cliccaNodo(const QString &testo)
{
    // The class name is needed: this method hides the helper of the same name.
    AmbienteAnamnesi::cliccaNodo(m_principale, testo);
}

int TestAlberoAnamnesi::aperte(const QString &nome) const
{
    return AmbienteAnamnesi::finestreDiNome(m_principale, nome);
}

void TestAlberoAnamnesi::apertura_data()
{
    // An empty title marks the rows in which the role is refused.
    QTest::addColumn<int>("ruolo");
    QTest::addColumn<QString>("nodo");
    QTest::addColumn<QString>("finestra");
    QTest::addColumn<QString>("titolo");
    QTest::newRow("medico, abitudini") << int(tuMedico) << "Abitudini" << "frmAnamnesiAbitudinivita"
                                       << "Anamnesi abitudini di vita";
    QTest::newRow("medico, familiare") << int(tuMedico) << "Familiare" << "frmAnamnesiFamiliare" << "Anamnesi Familiare";
    QTest::newRow("amministratore, familiare") << int(tuAmministratore) << "Familiare" << "frmAnamnesiFamiliare"
                                               << "Anamnesi Familiare";
    QTest::newRow("segretaria, abitudini") << int(tuSegretaria) << "Abitudini" << "frmAnamnesiAbitudinivita" << "";
    QTest::newRow("segretaria, familiare") << int(tuSegretaria) << "Familiare" << "frmAnamnesiFamiliare" << "";
}

// Each leaf opens its window once (a second click brings the same one
// forward); the secretary is refused and nothing is written.
void TestAlberoAnamnesi::apertura()
{
    QFETCH(int, ruolo);
    QFETCH(QString, nodo);
    QFETCH(QString, finestra);
    QFETCH(QString, titolo);
    // Set after init() has opened the main window, so the refusal below depends on the role at the
    // time of the click.
    TipoUtenteCorrente = ruolo;
    cliccaNodo(nodo);
    if (titolo.isEmpty()) {
        QCOMPARE(m_msg->testi(), QStringList{"L'accesso ai dati della cartella clinica è riservato ai soli medici."});
        QCOMPARE(aperte(finestra), 0);
        // Opening either window writes rows for the patient, so a total of zero shows that the
        // refusal came before anything was created.
        QSqlQuery q(frmDatiStile->cnCartellaClinica());
        QVERIFY(q.exec("SELECT (SELECT COUNT(*) FROM AnamnesiAbitudiniDiVita) + (SELECT COUNT(*) FROM AnamnesiFamiliare)"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        return;
    }
    QVERIFY(m_msg->testi().isEmpty());
    QCOMPARE(aperte(finestra), 1);
    QWidget *aperta = m_principale->FinestraAperta(finestra);
    QVERIFY(aperta);
    QCOMPARE(aperta->windowTitle(), titolo);
    // The count alone would not notice a window closed and opened anew; comparing the pointers
    // does.
    cliccaNodo(nodo);
    QCOMPARE(aperte(finestra), 1);
    QCOMPARE(m_principale->FinestraAperta(finestra), aperta);
    QCOMPARE(m_principale->areaMdi()->activeSubWindow()->widget(), aperta);
    QVERIFY(m_msg->testi().isEmpty());
}

QTEST_MAIN(TestAlberoAnamnesi)
#include "tst_alberoanamnesi.moc"
