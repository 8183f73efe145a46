/*
 * Drives the real list and visit windows by clicking buttons and filling fields, then compares the
 * widgets, the recorded messages and the archive read by SQL. Each test starts with a new archive,
 * a fixed clock, a small set of exams tied to a job, and an MDI area for the list. Visit windows
 * are either built directly on a visit id or opened by the list as modal dialogs. In the modal
 * case the code that handles the dialog is registered before the click, and answers to questions
 * are likewise queued in advance.
 */
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/diario/DiarioClinico.h"
#include "core/finestre/Apertura.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/PazienteCorrente.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "record/CollegamentiCartella.h"
#include "record/esiti/AperturaEsiti.h"
#include "record/esiti/Esiti.h"
#include "record/visite/FrmGraficoPeso.h"
#include "record/visite/FrmModificaVisita.h"
#include "record/visite/FrmVisite.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Cartelle.h"
#include "core/documenti/ModelliPredefiniti.h"
#include "core/editor/Editor.h"
#include "documento/CampoDocumento.h"
#include "documento/Documento.h"
#include "platform/Processi.h"
#include "AltraPostazione.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

// The visits list and the visit window on a real archive: what the grid
// shows, opening, creating and deleting visits, what closing writes, and the
// visit window's checks, verdict, problem and exams.
class TestFrmVisite : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void grigliaEApriSenzaVisite();
    void nuovaVisitaConIDefault();
    void eliminaVisitaChiede();
    void chiusuraDellaLista();
    void apriDalDiario();
    void dataObbligatoria_data();
    void dataObbligatoria();
    void misureNonValide();
    void prescrizioniSoloConIdoneita2();
    void sceltaDelProblema();
    void aggiungiDaMansione();
    void aggiungiAltriEsami();
    void eliminaEsame();
    void modificataAltrove();
    void stampaVisita();
    void stampaSenzaSegnaposti_data();
    void stampaSenzaSegnaposti();

private:
    // Valid only between init and cleanup, because the connection comes from the global form that
    // cleanup deletes.
    QSqlDatabase db() const { return frmDatiStile->cnCartellaClinica(); }
    void esegui(const QString &sql);
    QVariant valore(const QString &sql);
    TfrmVisite *apriLista();
    std::unique_ptr<AmbienteTest> m_amb;
    // Stands in for the message boxes: answers are queued with accoda before the click that asks,
    // and the texts shown can be read afterwards.
    std::unique_ptr<MessaggiScriptati> m_msg;
    // Owns the windows opened by apriLista. It has to go before the form and the archive those
    // windows work on.
    std::unique_ptr<QMdiArea> m_mdi;
};

void TestFrmVisite::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_msg = std::make_unique<MessaggiScriptati>();
    // Fixes today's date, so that the date proposed for a new visit can be compared with a
    // constant, 15/03/2024.
    ImpostaOrologio(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    CollegaCartellaClinica();
    // Both patients have job 1, which the rows below link to a risk and, through it, to two exams.
    esegui("INSERT INTO Anagrafica (IDPaziente, Nome, Cognome, Maschio, IDMansione, TDP) VALUES"
           " (1, 'Mario', 'Rossi', 1, 1, 1), (2, 'Anna', 'Bianchi', 0, 1, 1)");
    QVERIFY(ImpostaPazienteCorrente(1));
    esegui("INSERT INTO Prestazioni (CodicePrestazione, Descrizione, TipoPrestazione, IDCategoria, TipoValore)"
           " VALUES (90001, 'Spirometria', 'S', 2, 'A'), (90002, 'Emocromo', 'C', 1, 'N'),"
           " (90003, 'Globuli rossi', 'S', 1, 'N'), (90004, 'Globuli bianchi', 'S', 1, 'N')");
    // Makes 90002 a composite of the two singles 90003 and 90004, while 90001 stands alone. Adding
    // both exams therefore exercises both kinds.
    esegui("INSERT INTO \"Prestazioni Composte-Singole\" (CodiceComposta, CodiceSingola) VALUES (90002, 90003),"
           " (90002, 90004)");
    esegui("INSERT INTO Rischi (IDRischio, Descrizione) VALUES (1, 'Polveri')");
    // Both exams share periodicity 3, the one the grid shows as "Annuale", so choosing it brings
    // in both.
    esegui("INSERT INTO EsamiRischi (IDEsameRischio, IDRischio, CodicePrestazione, IDPeriodicita) VALUES"
           " (1, 1, 90001, 3), (2, 1, 90002, 3)");
    esegui("INSERT INTO RischiMansioni (IDRischioMansione, IDMansione, IDRischio) VALUES (1, 1, 1)");
    // Enabling is stored for each pair of job risk and exam. Both pairs are switched on here, so
    // aggiungiDaMansione expects both exams.
    esegui("INSERT INTO AbilitazioneEsamiRischi (IDRischioMansione, IDEsameRischio, Abilitato) VALUES (1, 1, 1),"
           " (1, 2, 1)");
    m_mdi = std::make_unique<QMdiArea>();
    m_mdi->resize(900, 600);
    m_mdi->show();
}

// The windows go first, while the form and its connection still exist. The environment that opened
// the archive goes last.
void TestFrmVisite::cleanup()
{
    m_mdi.reset();
    AnnullaRegistrazioni();
    // The selectors are global and may hold a lambda that captures a finished test's local
    // variables by reference. Empty ones replace them, so that no later test can call it.
    RegistraSelettorePrestazioni({});
    RegistraSelettoreProblema({});
    // The clock is global too: this drops the time set in init.
    ImpostaOrologio(QDateTime());
    m_msg.reset();
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestFrmVisite::esegui(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

// Reads one value and stops the program if the statement fails or gives no row, so a test never
// goes on with an empty result taken for data.
QVariant TestFrmVisite::valore(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql) || !q.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0);
}

// The MDI area owns the list through its subwindow. WA_DeleteOnClose destroys both on closing, so
// the returned pointer must not be used once the list has been closed.
TfrmVisite *TestFrmVisite::apriLista()
{
    auto *f = new TfrmVisite;
    QMdiSubWindow *sub = m_mdi->addSubWindow(f);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    return f;
}

void TestFrmVisite::grigliaEApriSenzaVisite()
{
    TfrmVisite *lista = apriLista();
    QCOMPARE(lista->windowTitle(), QStringLiteral("Visite"));
    QCOMPARE(lista->grVisite->rowCount(), 0);
    lista->SBApri->click();
    QCOMPARE(m_msg->testi(), QStringList{"Nessuna visita selezionato!"});
    // Deleting on an empty list asks nothing.
    lista->SBDel->click();
    // Still the single message from the attempt to open: the delete button added none.
    QCOMPARE(m_msg->mostrati().size(), 1);

    // The three visits are inserted out of date order and with some NULL fields. The fourth
    // belongs to patient 2 and must not appear.
    esegui("INSERT INTO Visite (IDPaziente, DataVisita, IDPeriodicitaVisita, IDIdoneita, PressioneArteriosaMin,"
           " PressioneArteriosaMax, FrequenzaCardiaca) VALUES (1, '2009-01-10', 3, 1, 80, 120, 70),"
           " (1, '2010-03-05', 4, 3, NULL, NULL, NULL), (1, '2008-02-20', NULL, 2, 85, 130, 66),"
           " (2, '2011-01-01', 3, 1, 1, 1, 1)");
    // The rows were written behind the window's back, so the grid has to be filled again before it
    // is read.
    lista->ImpostaControlli();
    QStringList righe;
    for (int r = 0; r < lista->grVisite->rowCount(); ++r) {
        QStringList celle;
        for (int c = 0; c < lista->grVisite->columnCount(); ++c)
            celle << lista->grVisite->item(r, c)->text();
        righe << celle.join('|');
    }
    // Newest visit first, with names in place of ids and an empty cell for each NULL: the visit of
    // 2010 has no pressures, the one of 2008 no periodicity.
    QCOMPARE(righe, (QStringList{"05/03/2010|Biennale|Giudizio sospeso in attesa degli accertamenti|||",
                                 "10/01/2009|Annuale|Idoneo alla mansione specifica|80|120|70",
                                 "20/02/2008||Idoneo con prescrizioni / controindicazioni|85|130|66"}));
    QStringList intestazioni;
    for (int c = 0; c < lista->grVisite->columnCount(); ++c)
        intestazioni << lista->grVisite->horizontalHeaderItem(c)->text();
    QCOMPARE(intestazioni, (QStringList{"Data", "Periodicità", "Idoneità", "P. min", "P. max", "F.C."}));

    // "Peso" opens its chart beside the list.
    m_msg->svuota();
    const qsizetype finestre = m_mdi->subWindowList().size();
    lista->SBPeso->click();
    QVERIFY(m_msg->testi().isEmpty());
    QCOMPARE(m_mdi->subWindowList().size(), finestre + 1);
    // In creation order the last subwindow is the one just opened, whichever window is active or
    // on top.
    QVERIFY(qobject_cast<TfrmGraficoPeso *>(m_mdi->subWindowList(QMdiArea::CreationOrder).last()->widget()));
}

void TestFrmVisite::nuovaVisitaConIDefault()
{
    TfrmVisite *lista = apriLista();
    QString pagina, data, braccio, posizione, ritmo, idoneita;
    // The click on SBNuovo returns only after the dialog has closed, so the dialog must be read
    // and closed from this callback. The texts are copied out because the dialog may no longer
    // exist afterwards.
    QuandoModale([&](QWidget *d) {
        auto *v = qobject_cast<TfrmModificaVisita *>(d);
        QVERIFY(v);
        QCOMPARE(v->windowTitle(), QStringLiteral("Dati Visita"));
        pagina = v->pcPagine->tabText(v->pcPagine->currentIndex());
        data = v->MEData->text();
        braccio = v->cbBraccio->currentText();
        posizione = v->cbPosizione->currentText();
        ritmo = v->DBRitmoCardiaco->currentText();
        idoneita = v->DBIdoneita->currentText();
        // A new visit counts as modified from the start, so closing it without touching a field
        // still keeps it.
        QVERIFY(v->Modificato);
        v->btChiudi->click();
    });
    lista->SBNuovo->click();
    QCOMPARE(pagina, QStringLiteral("Antropometria / Pressione"));
    QCOMPARE(data, QStringLiteral("15/03/2024"));
    QCOMPARE(braccio, QStringLiteral("Destro"));
    QCOMPARE(posizione, QStringLiteral("Seduta"));
    QCOMPARE(ritmo, QStringLiteral("Sinusale"));
    QCOMPARE(idoneita, QStringLiteral("Idoneo alla mansione specifica"));
    // Shows the ids behind the proposed texts: rhythm and verdict 1, arm and position 0. A NULL in
    // any of these columns would make the whole joined text NULL, so the comparison also proves
    // that all are filled.
    QCOMPARE(valore("SELECT IDPaziente || '|' || DataVisita || '|' || IDIdoneita || '|' || IDRitmoCardiaco || '|' ||"
                    " IDBraccio || '|' || IDPosizionePressione || '|' || IDTipoVIsita FROM Visite")
                 .toString(),
             QStringLiteral("1|2024-03-15|1|1|0|0|0"));
    QCOMPARE(lista->grVisite->rowCount(), 1);
    QVERIFY(m_msg->testi().isEmpty());
}

void TestFrmVisite::eliminaVisitaChiede()
{
    esegui("INSERT INTO Visite (IDVisita, IDPaziente, DataVisita, Peso) VALUES (7, 1, '2010-03-05', 70),"
           " (8, 1, '2011-03-05', 71)");
    qint64 esame = 0;
    QString errore;
    // Ties an exam to visit 7, the one to be deleted, to show that the deletion does not reach the
    // exam.
    QVERIFY(AggiungiEsito(db(), 1, 90001, QVariant(), false, 7, &esame, &errore));
    TfrmVisite *lista = apriLista();
    // Writes both visits into the clinical diary. Without this there would be no diary row for the
    // deletion to remove.
    lista->AggiornaDati();
    QCOMPARE(valore("SELECT count(*) FROM \"Diario Clinico\" WHERE CodiceEvento = 1").toInt(), 2);
    // The delete button acts on the selected row, so the visit is chosen by id, not by its place
    // in the grid.
    QVERIFY(lista->SelezionaVisita(7));

    // The answer has to be queued before the click, because the question is asked while the click
    // is still running.
    m_msg->accoda(mrNo);
    lista->SBDel->click();
    QCOMPARE(m_msg->testi(), QStringList{"Vuoi eliminare la visita selezionata?"});
    QCOMPARE(m_msg->mostrati().first().pulsanti, Pulsanti(mbYes | mbNo));
    QCOMPARE(valore("SELECT count(*) FROM Visite").toInt(), 2);

    m_msg->accoda(mrYes);
    lista->SBDel->click();
    QCOMPARE(valore("SELECT count(*) FROM Visite WHERE IDVisita = 7").toInt(), 0);
    // At once, before the list closes; the exam stays.
    QCOMPARE(valore("SELECT group_concat(IDRecordEvento) FROM \"Diario Clinico\" WHERE CodiceEvento = 1").toString(),
             QStringLiteral("8"));
    // The exam even keeps the number of the visit that is gone.
    QCOMPARE(valore("SELECT count(*) FROM \"Esiti Generici\" WHERE IDVisita = 7").toInt(), 1);
    QCOMPARE(lista->grVisite->rowCount(), 1);
}

void TestFrmVisite::chiusuraDellaLista()
{
    // Three cases for the diary text: two measurements, one measurement and none. The latest date
    // is in the middle row, so taking the last one inserted would give the wrong result.
    esegui("INSERT INTO Visite (IDPaziente, DataVisita, Peso, Altezza) VALUES (1, '2009-01-10', 70, 175),"
           " (1, '2010-03-05', 72, NULL), (1, '2008-02-20', NULL, NULL)");
    TfrmVisite *lista = apriLista();
    lista->btConferma->click();
    // The list is destroyed with its subwindow, so from here on only the archive is read.
    QCOMPARE(m_mdi->subWindowList().size(), 0);
    QCOMPARE(valore("SELECT DataUltimaVisita FROM Anagrafica WHERE IDPaziente = 1").toString(),
             QStringLiteral("2010-03-05"));
    // The text names only the measurements that are present. The visit of 2008 has none and gets
    // no diary row.
    QCOMPARE(valore("SELECT group_concat(Data || ' ' || Descrizione, '|') FROM (SELECT * FROM \"Diario Clinico\""
                    " WHERE CodiceEvento = 1 ORDER BY Data)")
                 .toString(),
             QStringLiteral("2009-01-10 Visita : Peso, Alt|2010-03-05 Visita : Peso"));
}

void TestFrmVisite::apriDalDiario()
{
    esegui("INSERT INTO Visite (IDVisita, IDPaziente, DataVisita, Sintomi) VALUES (4, 1, '2009-01-10', 'tosse'),"
           " (5, 1, '2010-03-05', 'febbre')");
    TfrmVisite *lista = apriLista();
    QString sintomi;
    QuandoModale([&](QWidget *d) {
        auto *v = qobject_cast<TfrmModificaVisita *>(d);
        QVERIFY(v);
        QVERIFY(v->VisitaEsistente);
        // Unlike a new visit, an existing one opens unmodified.
        QVERIFY(!v->Modificato);
        sintomi = v->DBSintomi->toPlainText();
        v->btChiudi->click();
    });
    lista->ApriVisita(4);
    QCOMPARE(sintomi, QStringLiteral("tosse"));
    // Visit 4 is the older of the two, so it is not the first row of the grid: the current visit
    // follows the id that was asked for.
    QCOMPARE(lista->IDVisitaCorrente(), 4);
}

void TestFrmVisite::dataObbligatoria_data()
{
    QTest::addColumn<QString>("data");
    QTest::newRow("vuota") << "";
    // Has the right form but names a day that February does not have, so checking the format alone
    // would let it through.
    QTest::newRow("inesistente") << "31/02/2024";
}

void TestFrmVisite::dataObbligatoria()
{
    QFETCH(QString, data);
    esegui("INSERT INTO Visite (IDVisita, IDPaziente, DataVisita) VALUES (3, 1, '2010-03-05')");
    // Built directly on a visit id, without the list, and shown non-modally: the test keeps
    // control and can look at the window after each attempt to close it.
    TfrmModificaVisita v(db(), 3);
    QVERIFY(v.Pronta());
    v.show();
    v.MEData->setText(data);
    v.btChiudi->click();
    QCOMPARE(m_msg->testi(), QStringList{"La data immessa non è valida, inserire una data valida!"});
    QVERIFY(v.isVisible());
    // Closing by the window's own box checks it the same way.
    v.close();
    QVERIFY(v.isVisible());
    // The refused attempts wrote nothing. Only the valid date below is stored, turned from
    // 06/03/2010 into 2010-03-06.
    QCOMPARE(valore("SELECT DataVisita FROM Visite").toString(), QStringLiteral("2010-03-05"));
    v.MEData->setText("06/03/2010");
    v.btChiudi->click();
    QVERIFY(!v.isVisible());
    QCOMPARE(valore("SELECT DataVisita FROM Visite").toString(), QStringLiteral("2010-03-06"));
}

void TestFrmVisite::misureNonValide()
{
    esegui("INSERT INTO Visite (IDVisita, IDPaziente, DataVisita) VALUES (3, 1, '2010-03-05')");
    TfrmModificaVisita v(db(), 3);
    v.show();
    // Decimals are typed with a comma, and the stored value uses a point: 70,5 becomes 70.5 at the
    // end of the test.
    v.DBPeso->setText("70,5");
    v.DBAltezza->setText("175");
    // A weight with decimals is kept, but the figures need whole numbers.
    QCOMPARE(v.LBBMI->text(), QString());
    v.DBPeso->setText("70");
    // 70 kg at 1,75 m gives 70 / 3,0625 = 22,857, shown as 22,86.
    QCOMPARE(v.LBBMI->text(), QStringLiteral("22,86"));
    // Lorentz formula for a man: 175 - 100 - (175 - 150) / 4 = 75 - 6,25 = 68,75. The difference
    // below is 70 - 68,75 = 1,25. Patient 1 has to be male for these figures.
    QCOMPARE(v.lbPesoLorentz->text(), QStringLiteral("68,75"));
    QCOMPARE(v.lbDifferenzaPeso->text(), QStringLiteral("1,25"));
    v.DBPeso->setText("70,5");
    // Made of digits alone, yet refused: the check covers the size of the value as well as its
    // characters. The window stays open so it can be corrected.
    v.dbFrequenzaCardiaca->setText("99999");
    v.btChiudi->click();
    QCOMPARE(m_msg->testi(), QStringList{"Il valore immesso non è un numero valido!"});
    QVERIFY(v.isVisible());
    v.dbFrequenzaCardiaca->setText("72");
    v.btChiudi->click();
    QVERIFY(!v.isVisible());
    QCOMPARE(valore("SELECT Peso || '|' || Altezza || '|' || FrequenzaCardiaca FROM Visite").toString(),
             QStringLiteral("70.5|175|72"));
}

void TestFrmVisite::prescrizioniSoloConIdoneita2()
{
    esegui("INSERT INTO Visite (IDVisita, IDPaziente, DataVisita, IDIdoneita) VALUES (3, 1, '2010-03-05', 1)");
    TfrmModificaVisita v(db(), 3);
    v.show();
    // A widget on a tab page that is not current is never visible. Without this switch the check
    // that the field appears would fail whatever the verdict.
    v.pcPagine->setCurrentWidget(v.tsIdoneita);
    QVERIFY(!v.DBPrescrizioni->isVisible());
    // Picks the entry by its stored id, so the test does not depend on the order of the list.
    v.DBIdoneita->setCurrentIndex(v.DBIdoneita->findData(2));
    QVERIFY(v.DBPrescrizioni->isVisible());
    QVERIFY(v.lbPrescrizioni->isVisible());
    v.DBPrescrizioni->setPlainText("Non sollevare pesi");
    v.DBIdoneita->setCurrentIndex(v.DBIdoneita->findData(3));
    QVERIFY(!v.DBPrescrizioni->isVisible());
    v.btChiudi->click();
    // Hidden, the text stays stored.
    QCOMPARE(valore("SELECT IDIdoneita || '|' || IdoneitaPrescrizioni FROM Visite").toString(),
             QStringLiteral("3|Non sollevare pesi"));
}

void TestFrmVisite::sceltaDelProblema()
{
    esegui("INSERT INTO Visite (IDVisita, IDPaziente, DataVisita) VALUES (3, 1, '2010-03-05')");
    // Takes an id that exists in the catalogue. With an invented one, the window opened again
    // below would have no texts to show.
    const int idCim = valore("SELECT ID FROM PatologieCIM WHERE Liv1 > 0 AND Liv2 > 0 ORDER BY ID LIMIT 1").toInt();
    int preselezionato = -1;
    // The id works both ways: it comes in as the current choice and goes out as the new one, and
    // true confirms it. The captures are by reference, so the selector must not outlive this test;
    // cleanup replaces it.
    RegistraSelettoreProblema([&](int &id, QString &codice, QString &descrizione) {
        preselezionato = id;
        id = idCim;
        codice = QStringLiteral("250");
        descrizione = QStringLiteral("Diabete mellito");
        return true;
    });
    TfrmModificaVisita v(db(), 3);
    v.show();
    QCOMPARE(v.BECodiceCIM->text(), QString());
    v.btCodiceCIM->click();
    // A visit without a code passes 0 as the current choice, not the -1 the variable started with,
    // which also proves that the selector was called.
    QCOMPARE(preselezionato, 0);
    // This text is built from what the selector returned. After reopening, the texts come from the
    // catalogue, so there only the form "(code) description" is checked.
    QCOMPARE(v.BECodiceCIM->text(), QStringLiteral("(250) Diabete mellito"));
    QVERIFY(v.Modificato);
    v.btChiudi->click();
    QCOMPARE(valore("SELECT IDCodiceCIM FROM Visite").toInt(), idCim);
    // Opened again, it shows the code's own texts.
    TfrmModificaVisita di_nuovo(db(), 3);
    QVERIFY(di_nuovo.BECodiceCIM->text().startsWith("("));
    QVERIFY(di_nuovo.BECodiceCIM->text().contains(") "));
}

void TestFrmVisite::aggiungiDaMansione()
{
    esegui("INSERT INTO Visite (IDVisita, IDPaziente, DataVisita) VALUES (3, 1, '2010-03-05')");
    TfrmModificaVisita v(db(), 3);
    v.show();
    // Both exams of the job have periodicity 3, and the box offers just that one.
    QCOMPARE(v.DBPeriodicita->count(), 1);
    // Index -1 leaves the box without a choice. The command must then explain why it cannot go on
    // and add nothing.
    v.DBPeriodicita->setCurrentIndex(-1);
    v.SBNuovodaMansione->click();
    QCOMPARE(m_msg->testi(), QStringList{"Non è stata specificata la periodicità della visita."});
    QCOMPARE(v.grEsami->rowCount(), 0);
    v.DBPeriodicita->setCurrentIndex(0);
    QCOMPARE(v.DBPeriodicita->currentText(), QStringLiteral("Annuale"));
    v.SBNuovodaMansione->click();
    // The second click must not add the same exams again: two rows, not four.
    v.SBNuovodaMansione->click();
    QStringList esami;
    for (int r = 0; r < v.grEsami->rowCount(); ++r)
        esami << v.grEsami->item(r, 0)->text();
    QCOMPARE(esami, (QStringList{"Spirometria", "Emocromo"}));
    // Spirometria is a single exam and gives one row; Emocromo gives one for each of its two
    // singles. That makes 3, again without doubles from the second click.
    QCOMPARE(valore("SELECT count(*) FROM \"Esiti Laboratorio\"").toInt(), 3);
    v.btChiudi->click();
    QCOMPARE(valore("SELECT IDPeriodicitaVisita FROM Visite").toInt(), 3);
}

void TestFrmVisite::aggiungiAltriEsami()
{
    esegui("INSERT INTO Visite (IDVisita, IDPaziente, DataVisita) VALUES (3, 1, '2010-03-05')");
    // Another patient's real request is none of this command's business.
    esegui("INSERT INTO \"Richieste ed Accertamenti\" (IDRichiesta, IDPaziente, RichiestaFittizia) VALUES (40, 2, 0)");
    esegui("INSERT INTO \"Prestazioni per Richiesta\" (IDRichiesta, CodicePrestazione) VALUES (40, 90001)");
    // Plays the part of the exam picker: it gets the id of a request, stores two exams under it
    // and returns true when the insert worked, as if the user had confirmed.
    RegistraSelettorePrestazioni([](QWidget *, const QSqlDatabase &d, int idRichiesta) {
        QSqlQuery q(d);
        return q.exec(QString("INSERT INTO \"Prestazioni per Richiesta\" (IDRichiesta, CodicePrestazione) VALUES"
                              " (%1, 90001), (%1, 90002)")
                          .arg(idRichiesta));
    });
    TfrmModificaVisita v(db(), 3);
    v.show();
    v.sbNuovo->click();
    QCOMPARE(v.grEsami->rowCount(), 2);
    // The chosen exams become results of visit 3 with request number 0, so they do not refer to
    // the request used for picking.
    QCOMPARE(valore("SELECT count(*) FROM \"Esiti Generici\" WHERE IDVisita = 3 AND IDRichiesta = 0").toInt(), 2);
    // The request that carried the choice is removed with its rows. The one exam left in the table
    // is that of patient 2's request 40.
    QCOMPARE(valore("SELECT count(*) FROM \"Richieste ed Accertamenti\" WHERE RichiestaFittizia <> 0").toInt(), 0);
    QCOMPARE(valore("SELECT count(*) FROM \"Prestazioni per Richiesta\"").toInt(), 1);
    QVERIFY(m_msg->testi().isEmpty());
}

void TestFrmVisite::eliminaEsame()
{
    esegui("INSERT INTO Visite (IDVisita, IDPaziente, DataVisita) VALUES (3, 1, '2010-03-05')");
    qint64 emocromo = 0;
    QString errore;
    // The flag true goes with the composite 90002, where eliminaVisitaChiede passes false for the
    // single 90001. Its id comes back in emocromo.
    QVERIFY(AggiungiEsito(db(), 1, 90002, QVariant(), true, 3, &emocromo, &errore));
    // The diary update below reads its date from DataEsito, so the result is given one first.
    esegui(QString("UPDATE \"Esiti Generici\" SET DataEsito = '2010-03-06' WHERE IDEsitoGen = %1").arg(emocromo));
    QList<RigaEsito> esiti;
    QVERIFY(LeggiEsitiGenerici(db(), 1, catTutte, esiti, &errore));
    // Puts the result into the diary, and the count after it makes sure that there really is a row
    // for the deletion to remove.
    AggiornaDiarioClinico(RecordDiarioEsiti(esiti), "IDEsitoGen", "DataEsito", false, ceEsito);
    QCOMPARE(valore("SELECT count(*) FROM \"Diario Clinico\" WHERE CodiceEvento = 4").toInt(), 1);

    TfrmModificaVisita v(db(), 3);
    v.show();
    m_msg->accoda(mrNo);
    v.sbElimina->click();
    QCOMPARE(m_msg->testi(), QStringList{"Vuoi eliminare l'esame selezionato?"});
    // Answering no leaves the exam in the grid. The next click asks again and uses the newly
    // queued answer.
    QCOMPARE(v.grEsami->rowCount(), 1);
    m_msg->accoda(mrYes);
    v.sbElimina->click();
    QCOMPARE(v.grEsami->rowCount(), 0);
    // Values and diary row go with it: nothing dead is left.
    QCOMPARE(valore("SELECT count(*) FROM \"Esiti Generici\"").toInt(), 0);
    QCOMPARE(valore("SELECT count(*) FROM \"Esiti Laboratorio\"").toInt(), 0);
    QCOMPARE(valore("SELECT count(*) FROM \"Diario Clinico\"").toInt(), 0);
    m_msg->svuota();
    // With the grid empty there is nothing to delete, so no question may appear. The messages were
    // cleared just before to make that visible.
    v.sbElimina->click();
    QVERIFY(m_msg->testi().isEmpty());
}

void TestFrmVisite::modificataAltrove()
{
    esegui("INSERT INTO Visite (IDVisita, IDPaziente, DataVisita, Peso) VALUES (3, 1, '2010-03-05', 70)");
    TfrmModificaVisita v(db(), 3);
    v.show();
    v.DBAltezza->setText("180");
    // The other workstation writes after the window has read the visit, and to a field the user
    // has not touched.
    AltraPostazione altra(db());
    QVERIFY(altra.esegui("UPDATE Visite SET Sintomi = 'tosse' WHERE IDVisita = 3"));
    v.btChiudi->click();
    QVERIFY(v.isVisible());
    QCOMPARE(m_msg->testi().size(), 1);
    QVERIFY(m_msg->testi().first().startsWith("Impossibile salvare la visita"));
    // The height is still NULL in the archive, which ifnull turns into 0, while the window keeps
    // the typed 180.
    QCOMPARE(valore("SELECT ifnull(Altezza, 0) FROM Visite").toInt(), 0);
    QCOMPARE(v.DBAltezza->text(), QStringLiteral("180"));
    // The user saw the warning: a second "Chiudi" writes his edits, and
    // only them.
    v.btChiudi->click();
    QVERIFY(!v.isVisible());
    // The height typed here and the symptoms written elsewhere are both there, so the second save
    // did not put back the old empty symptoms.
    QCOMPARE(valore("SELECT Altezza || '|' || Sintomi FROM Visite").toString(), QStringLiteral("180|tosse"));
}

void TestFrmVisite::stampaVisita()
{
    QString errore;
    // The prints are filled from these templates, so they must be in the environment's folders
    // before a print button is pressed.
    QVERIFY2(InstallaModelliPredefiniti(&errore), qPrintable(errore));
    // Collects the program launches, so the test can look at the arguments the editor would have
    // been given.
    ProcessiRegistrati processi;
    // The record of started editors is kept outside this test. It is cleared here and again at the
    // end, so that neither an earlier nor a later test is affected.
    DimenticaEditorAvviati();
    const QString editor = CartellaWordProcessor + QStringLiteral("/Scrivela");
    QVERIFY(ScriviFile(editor, "#!/bin/sh\n"));
    // The file stands in for the word processor in its folder, and the permissions make it count
    // as an executable program.
    QVERIFY(QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    esegui("INSERT INTO Visite (IDVisita, IDPaziente, DataVisita, IDIdoneita) VALUES (3, 1, '2010-03-05', 1)");
    TfrmModificaVisita v(db(), 3);
    v.show();
    // What the window shows counts, saved or not.
    v.DBPressioneMax->setText("130");
    v.DBPressioneMin->setText("85");
    // The archive still holds verdict 1. The printed text must follow the 3 chosen in the window,
    // which is why the suspended judgement is expected below.
    v.DBIdoneita->setCurrentIndex(v.DBIdoneita->findData(3));
    v.btGiudizio->click();
    QCOMPARE(processi.avvii.size(), 1);
    const QString uscita = CartellaTemp() + "/Giudizio Conclusivo.rvf";
    // The editor is started on the filled document in the temporary folder, not on the template.
    QCOMPARE(processi.avvii.first().argomenti, QStringList{uscita});
    QTextDocument doc;
    QVERIFY2(ApriDocumento(&doc, uscita, &errore), qPrintable(errore));
    QVERIFY(doc.toPlainText().contains("Il giudizio di idoneità è sospeso"));
    // A missing template: its message, and no editor.
    QVERIFY(QFile::remove(CartellaCertificati() + "/Lavoro/Visita Medica.rvf"));
    v.btVisita->click();
    // Still the single launch from the first print: a print that fails must not start the editor.
    QCOMPARE(processi.avvii.size(), 1);
    QCOMPARE(m_msg->testi().size(), 1);
    QVERIFY(m_msg->testi().first().startsWith("Impossbile trovare il documento "));
    DimenticaEditorAvviati();
}

// Runs the same checks on both printed documents. The flag chooses the button, the expected file
// name and the extra checks for the visit report.
void TestFrmVisite::stampaSenzaSegnaposti_data()
{
    QTest::addColumn<bool>("referto");
    QTest::newRow("verbale di visita") << true;
    QTest::newRow("giudizio conclusivo") << false;
}

// What the program fills never reaches the document as its placeholder: a
// visit without examination, symptoms or exams, a physician without a
// specialisation, fax or e-mail and a worker without a company leave
// nothing there, rather than «Esame obiettivo» for the physician to clean.
void TestFrmVisite::stampaSenzaSegnaposti()
{
    QFETCH(bool, referto);
    QString errore;
    QVERIFY2(InstallaModelliPredefiniti(&errore), qPrintable(errore));
    ProcessiRegistrati processi;
    DimenticaEditorAvviati();
    const QString editor = CartellaWordProcessor + QStringLiteral("/Scrivela");
    QVERIFY(ScriviFile(editor, "#!/bin/sh\n"));
    QVERIFY(QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    esegui("INSERT INTO Medici (IDMedico, Titolo, Nome, Cognome, Indirizzo, Numero, CAP, IDCitta, Telefono) VALUES"
           " (9, 'Dott.', 'Luca', 'Verdi', 'Corso Italia', '3', '24121', 770, '035 123456')");
    // The header is printed from the selected physician, so the selection has to come before the
    // click.
    QVERIFY(frmDatiStile->SelezionaMedico(9));
    esegui("INSERT INTO Visite (IDVisita, IDPaziente, DataVisita, IDIdoneita) VALUES (3, 1, '2010-03-05', 1)");
    TfrmModificaVisita v(db(), 3);
    v.show();
    (referto ? v.btVisita : v.btGiudizio)->click();
    QVERIFY2(m_msg->testi().isEmpty(), qPrintable(m_msg->testi().join('|')));
    QCOMPARE(processi.avvii.size(), 1);
    // value(0) gives an empty string if the editor got no argument, so the file name comparison
    // fails cleanly where at(0) would stop the program.
    const QString uscita = processi.avvii.first().argomenti.value(0);
    QCOMPARE(QFileInfo(uscita).fileName(), referto ? QStringLiteral("Visita Medica.rvf")
                                                   : QStringLiteral("Giudizio Conclusivo.rvf"));
    QTextDocument doc;
    QVERIFY2(ApriDocumento(&doc, uscita, &errore), qPrintable(errore));
    // A field filled with nothing is an object of no width.
    const QString testo = doc.toPlainText().remove(QChar::ObjectReplacementCharacter);
    // The two characters are the guillemets « and » that enclose a placeholder. Finding either one
    // means that a field was left as it stood in the template.
    QVERIFY2(!testo.contains(QChar(0x00AB)) && !testo.contains(QChar(0x00BB)), qPrintable(testo));
    QStringList grezzi;
    // Looks for the same fault in the document's fields, since a field can be unfilled without
    // showing guillemets. Comparing the list of tags with an empty one names the culprits on
    // failure.
    for (const CampoTrovato &c : TrovaCampi(&doc))
        if (!c.riempito)
            grezzi << c.tag;
    QCOMPARE(grezzi, QStringList());
    // The values there are are there: the header's physician, the judgement.
    QVERIFY2(testo.contains(QStringLiteral("Dott. Luca Verdi")), qPrintable(testo));
    QVERIFY2(testo.contains(QStringLiteral("Il lavoratore è risultato Idoneo al lavoro specifico")), qPrintable(testo));
    // Only the visit report has these headings. With no pressures stored, the line keeps its label
    // and unit with just the two spaces between them.
    if (referto) {
        // The headings stay, with nothing under them.
        QVERIFY2(testo.contains(QStringLiteral("Esame obiettivo\n\nPressione arteriosa:  mmHg")), qPrintable(testo));
        QVERIFY2(testo.contains(QStringLiteral("Accertamenti richiesti\n\n")), qPrintable(testo));
    }
    DimenticaEditorAvviati();
}

// Gives this file its own main(). The moc include has to follow the class, because the generated
// code needs its full declaration.
QTEST_MAIN(TestFrmVisite)
#include "tst_frmvisite.moc"
