/*
 * Opens the windows for visits, deadlines, invoices and companies over an archive to which a
 * single patient is added, and checks that the list in each shows the empty-list label across its
 * viewport. init() prepares the archive, the current patient and a visible MDI area. The data
 * function supplies a factory and the object name of the list to look for, and the test body hosts
 * the built window in the area before inspecting it.
 */
#include "core/archivi/DatiStile.h"
#include "core/pazienti/PazienteCorrente.h"
#include "platform/Messaggi.h"
#include "practice/aziende/FrmAziende.h"
#include "practice/fatture/FrmFatture.h"
#include "practice/scadenze/FrmScadenze.h"
#include "record/visite/FrmVisite.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <functional>

// The record lists the user opens every day say "Nessun elemento da
// visualizzare" when the archive holds nothing for them, as the shared
// lists already do.
class TestElenchiVuoti : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void grigliaVuotaLoDice_data();
    void grigliaVuotaLoDice();

private:
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
    std::unique_ptr<QMdiArea> m_mdi;
};

using Creatore = std::function<QWidget *()>;
// Lets the factory travel in a QVariant, which is how QFETCH hands a column's value to the test.
Q_DECLARE_METATYPE(Creatore)

void TestElenchiVuoti::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_msg = std::make_unique<MessaggiScriptati>();
    // A patient with nothing recorded yet: the patient's own lists are empty.
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    QVERIFY2(q.exec("INSERT INTO Anagrafica (IDPaziente, Nome, Cognome, Maschio, TDP) VALUES (1, 'Mario', 'Rossi', 1, 1)"),
             qPrintable(q.lastError().text()));
    // Must follow the insert: 1 is the IDPaziente just written.
    QVERIFY(ImpostaPazienteCorrente(1));
    m_mdi = std::make_unique<QMdiArea>();
    m_mdi->resize(900, 600);
    m_mdi->show();
}

void TestElenchiVuoti::cleanup()
{
    // The area owns its subwindows, so resetting it first destroys the window under test while the
    // data module and the archive still exist.
    m_mdi.reset();
    m_msg.reset();
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestElenchiVuoti::grigliaVuotaLoDice_data()
{
    QTest::addColumn<Creatore>("crea");
    QTest::addColumn<QString>("griglia");
    // A factory, not a ready widget: QtTest runs this function before init(), when no archive is
    // open yet.
    QTest::newRow("visite") << Creatore([] { return new TfrmVisite; }) << "grVisite";
    QTest::newRow("scadenze") << Creatore([] { return new TfrmScadenze; }) << "cxGridScadenze";
    QTest::newRow("fatture") << Creatore([] { return new TfrmFatture; }) << "tvFatture";
    QTest::newRow("aziende") << Creatore([] { return new TfrmAziende; }) << "GridAziende";
}

void TestElenchiVuoti::grigliaVuotaLoDice()
{
    QFETCH(Creatore, crea);
    QFETCH(QString, griglia);
    QMdiSubWindow *sub = m_mdi->addSubWindow(crea());
    sub->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_mdi.get()));
    auto *vista = sub->widget()->findChild<QAbstractItemView *>(griglia);
    QVERIFY(vista);
    QVERIFY(vista->isVisible());
    // Counted under the view's root index, so this is what the view itself lists.
    QCOMPARE(vista->model()->rowCount(vista->rootIndex()), 0);
    auto *testo = vista->findChild<QLabel *>(QStringLiteral("lblNessunElemento"));
    QVERIFY(testo);
    QCOMPARE(testo->text(), QStringLiteral("Nessun elemento da visualizzare"));
    QTRY_VERIFY(testo->isVisible());
    QCOMPARE(testo->geometry(), vista->viewport()->geometry());
}

QTEST_MAIN(TestElenchiVuoti)
#include "tst_elenchivuoti.moc"
