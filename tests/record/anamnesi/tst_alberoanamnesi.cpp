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
#include "AmbienteTest.h"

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

    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
    std::unique_ptr<TfrmPrincipale> m_principale;
};

void TestAlberoAnamnesi::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    QVERIFY(q.exec("INSERT INTO Anagrafica (Nome, Cognome, Maschio, data_nascita, TDP, IDAzienda) VALUES "
                   "('Mario', 'Rossi', 1, '1980-12-13', 1, 0)"));
    ImpostaOrologio(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    m_msg = std::make_unique<MessaggiScriptati>();
    CollegaCartellaClinica();
    m_principale = std::make_unique<TfrmPrincipale>();
    frmPrincipale = m_principale.get();
    m_principale->setGeometry(0, 0, 1400, 1000);
    m_principale->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_principale.get()));
    QVERIFY(ImpostaPazienteCorrente(1));
}

void TestAlberoAnamnesi::cleanup()
{
    m_principale.reset();
    frmPrincipale = nullptr;
    AnnullaRegistrazioni();
    RegistraSelettorePatologiaCIM({});
    RegistraSelettoreProblema({});
    AgganciPaziente() = AgganciPazienteCorrente();
    Fasi() = FasiAvvio();
    ImpostaOrologio(QDateTime());
    TipoUtenteCorrente = tuAmministratore;
    if (gInfoPaziente)
        *gInfoPaziente = TInfoPaziente();
    m_msg.reset();
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestAlberoAnamnesi::cliccaNodo(const QString &testo)
{
    QTreeWidget *albero = m_principale->tvCartellaClinica;
    const auto trovati = albero->findItems(testo, Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(trovati.size(), 1);
    for (QTreeWidgetItem *p = trovati.first()->parent(); p; p = p->parent())
        p->setExpanded(true);
    QApplication::processEvents();
    const QRect r = albero->visualItemRect(trovati.first());
    const QPoint punto(r.left() + 24, r.center().y());
    QVERIFY(albero->viewport()->rect().contains(punto));
    QTest::mouseClick(albero->viewport(), Qt::LeftButton, {}, punto);
}

int TestAlberoAnamnesi::aperte(const QString &nome) const
{
    int n = 0;
    for (QMdiSubWindow *sub : m_principale->areaMdi()->subWindowList())
        if (!sub->isHidden() && sub->widget() && sub->widget()->objectName() == nome)
            ++n;
    return n;
}

void TestAlberoAnamnesi::apertura_data()
{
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
    TipoUtenteCorrente = ruolo;
    cliccaNodo(nodo);
    if (titolo.isEmpty()) {
        QCOMPARE(m_msg->testi(), QStringList{"L'accesso ai dati della cartella clinica è riservato ai soli medici."});
        QCOMPARE(aperte(finestra), 0);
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
    cliccaNodo(nodo);
    QCOMPARE(aperte(finestra), 1);
    QCOMPARE(m_principale->FinestraAperta(finestra), aperta);
    QCOMPARE(m_principale->areaMdi()->activeSubWindow()->widget(), aperta);
    QVERIFY(m_msg->testi().isEmpty());
}

QTEST_MAIN(TestAlberoAnamnesi)
#include "tst_alberoanamnesi.moc"
