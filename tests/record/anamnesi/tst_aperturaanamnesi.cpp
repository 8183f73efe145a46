/*
 * Clicks the anamnesis leaves of the record tree in a real main window and checks what opens. One
 * data table gives the leaf, the window name and the title; it feeds both the physician test and
 * the secretary test. For each run init opens the archive, stores patient 1 and only then opens
 * the main window. The user type is a global that each test sets before it clicks.
 */
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/pazienti/PazienteCorrente.h"
#include "platform/Messaggi.h"
#include "record/CollegamentiCartella.h"
#include "record/anamnesi/FrmAnamnesiHandicap.h"
#include "record/anamnesi/FrmAnamnesiLavorativa.h"
#include "record/anamnesi/FrmAnamnesiSport.h"
#include "AmbienteAnamnesi.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QtTest>

// The anamnesis leaves of the record tree open their windows, once each,
// for a physician; a secretary is refused.
class TestAperturaAnamnesi : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void foglie_data();
    void foglie();
    void segretariaRifiutata_data();
    void segretariaRifiutata();

private:
    void cliccaNodo(const QString &testo);
    int finestreDiNome(const QString &nome) const;
    AmbienteAnamnesi m_arch;
    MessaggiScriptati *m_msg = nullptr;
    TfrmPrincipale *m_principale = nullptr;
};

void TestAperturaAnamnesi::init()
{
    QString errore;
    QVERIFY2(m_arch.apri(&errore), qPrintable(errore));
    m_msg = m_arch.messaggi();
    m_arch.esegui("INSERT INTO Anagrafica (IDPaziente, Nome, Cognome, Maschio, data_nascita, TDP) VALUES"
                  " (1, 'Mario', 'Rossi', 1, '1980-06-15', 1)");
    m_principale = m_arch.apriPrincipale();
    QVERIFY(m_principale);
}

void TestAperturaAnamnesi::cleanup()
{
    // The pointers come from m_arch, so they are dropped before it closes.
    m_principale = nullptr;
    m_msg = nullptr;
    m_arch.chiudi();
    // The user type outlives the test object's windows; without this the secretary of one test
    // would still be set for the next.
    TipoUtenteCorrente = tuAmministratore;
}

void TestAperturaAnamnesi::cliccaNodo(const QString &testo)
{
    AmbienteAnamnesi::cliccaNodo(m_principale, testo);
}

int TestAperturaAnamnesi::finestreDiNome(const QString &nome) const
{
    return AmbienteAnamnesi::finestreDiNome(m_principale, nome);
}

void TestAperturaAnamnesi::foglie_data()
{
    QTest::addColumn<QString>("nodo");
    QTest::addColumn<QString>("finestra");
    QTest::addColumn<QString>("titolo");
    QTest::newRow("lavorativa") << "Lavorativa" << kFrmAnamnesiLavorativa << "Anamnesi lavorativa";
    QTest::newRow("handicap") << "Handicap" << kFrmAnamnesihandicap << "Anamnesi Handicap";
    QTest::newRow("sportiva") << "Sportiva" << kFrmAnamnesiSport << "Anamnesi fisiologica sportiva";
}

void TestAperturaAnamnesi::foglie()
{
    QFETCH(QString, nodo);
    QFETCH(QString, finestra);
    QFETCH(QString, titolo);
    TipoUtenteCorrente = tuMedico;
    QVERIFY(ImpostaPazienteCorrente(1));
    cliccaNodo(nodo);
    // Opening must raise no message; if one appears, its text becomes the failure output.
    QVERIFY2(m_msg->testi().isEmpty(), qPrintable(m_msg->testi().join('\n')));
    QWidget *aperta = m_principale->FinestraAperta(finestra);
    QVERIFY(aperta);
    QCOMPARE(aperta->windowTitle(), titolo);
    // This check makes the static_cast on the next line valid.
    QVERIFY(qobject_cast<TFinestraAnamnesi *>(aperta));
    QCOMPARE(static_cast<TFinestraAnamnesi *>(aperta)->IDPaziente(), 1);
    // A second click brings the same window to the front.
    cliccaNodo(nodo);
    QCOMPARE(finestreDiNome(finestra), 1);
    QCOMPARE(m_principale->FinestraAperta(finestra), aperta);
    // The MDI area wraps the window in a sub-window, so the comparison is with the inner widget.
    QCOMPARE(m_principale->areaMdi()->activeSubWindow()->widget(), aperta);
}

void TestAperturaAnamnesi::segretariaRifiutata_data()
{
    // The same three leaves are tried; the refusal test fetches just the leaf and the window name.
    foglie_data();
}

void TestAperturaAnamnesi::segretariaRifiutata()
{
    QFETCH(QString, nodo);
    QFETCH(QString, finestra);
    TipoUtenteCorrente = tuSegretaria;
    QVERIFY(ImpostaPazienteCorrente(1));
    m_msg->svuota();
    // The reply is queued before the click, because the message is answered while the click is
    // still being handled.
    m_msg->accoda(mrOk);
    cliccaNodo(nodo);
    QCOMPARE(m_msg->testi(),
             QStringList{QStringLiteral("L'accesso ai dati della cartella clinica è riservato ai soli medici.")});
    QVERIFY(!m_principale->FinestraAperta(finestra));
}

// The class is declared in this .cpp, so the generated moc code has to be included after it.
QTEST_MAIN(TestAperturaAnamnesi)
#include "tst_aperturaanamnesi.moc"
