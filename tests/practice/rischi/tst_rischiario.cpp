/*
 * Tests the register of work risks and their exams: the editor of one risk, the list with its
 * deletion, the report rows and their PDF, and the way in from the main window. The windows are
 * worked with keys and clicks, and the outcome is then read from the archive with separate
 * queries, so what a window shows is never taken as proof of what was stored. Modal windows hold
 * up the click that opens them, so each answer is prepared beforehand, with QuandoModale() for
 * dialogs and m_msg for message boxes. A second connection plays another workstation where a test
 * needs a change made behind the window's back.
 */
#include "core/archivi/DatiStile.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/finestre/FrmSelezioneSemplice.h"
#include "core/avvio/Globali.h"
#include "core/stampa/ReportDatiStile.h"
#include "core/stampa/ReportWriter.h"
#include "platform/Messaggi.h"
#include "platform/Stampanti.h"
#include "practice/CollegamentiStudio.h"
#include "practice/rischi/FrmModificaRischiario.h"
#include "practice/rischi/FrmReportRischiario.h"
#include "practice/rischi/FrmRischiario.h"
#include "practice/rischi/Rischi.h"
#include "AltraPostazione.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"
#include "ArchivioDiProva.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {
// Services of the seed catalogue.
// Periodicities of the seed rows.
} // namespace

// Each slot, and each row of a _data table, gets its own archive from init(), which has no risks
// in it. That is why the tests can count whole tables and send statements without a WHERE.
class TestRischiario : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void nuovoSalvato();
    void nuovoAbbandonato_data();
    void nuovoAbbandonato();
    void esistenteSalvato();
    void esistenteAbbandonato_data();
    void esistenteAbbandonato();
    void domandaDiChiusura_data();
    void domandaDiChiusura();
    void sceltaAnnullata();
    void modificatoAltrove_data();
    void modificatoAltrove();
    void eliminazione_data();
    void eliminazione();
    void eliminazioneDopoUnaModificaAltrove();
    void righeDelReport();
    void reportInPdf();
    void dallaFinestraPrincipale();

private:
    QVariant valore(const QString &sql);
    void esegui(const QString &sql);
    // A risk with exams "codice:periodicità"; returns its id.
    int creaRischio(const QString &codice, const QString &descrizione, const QList<QPair<int, int>> &esami);
    // The archive's risk as "code|description|exam:periodicity,...".
    QString rischioArchivio(int id);
    // Static so that the lambdas given to QuandoModale() can call it without capturing the test
    // object.
    static void scegliEsame(QWidget *dialogo, const QString &descrizione);
    static void impostaPeriodicita(TfrmModificaRischiario &editor, int riga, int id);

    std::unique_ptr<AmbienteTest> m_amb;
    // Holds the answers queued for message boxes and the texts of those shown. A test has to queue
    // its answer before the action that asks.
    std::unique_ptr<MessaggiScriptati> m_msg;
};

void TestRischiario::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_msg = std::make_unique<MessaggiScriptati>();
}

void TestRischiario::cleanup()
{
    // What the tests registered or scripted goes first, then the archive module whose connection
    // the queries use, and last the environment the archive was opened in.
    AnnullaRegistrazioni();
    m_msg.reset();
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

// Gives the first column of the first row. A query that fails and one that finds nothing look the
// same, an invalid QVariant, and both read as 0 after toInt().
QVariant TestRischiario::valore(const QString &sql)
{
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}

// A failing QVERIFY2 marks the test as failed but returns from this helper alone, so the calling
// test still runs on.
void TestRischiario::esegui(const QString &sql)
{
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + " " + sql));
}

// Writes straight to the tables, without the editor, so that the tests of other windows do not
// depend on it. Periodicities are stored as given, even those that no table knows, which
// righeDelReport() needs. A failed insert gives 0.
int TestRischiario::creaRischio(const QString &codice, const QString &descrizione, const QList<QPair<int, int>> &esami)
{
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    q.prepare("INSERT INTO Rischi (Codice, Descrizione) VALUES (?, ?)");
    q.addBindValue(codice);
    q.addBindValue(descrizione);
    if (!q.exec())
        return 0;
    const int id = q.lastInsertId().toInt();
    // The exams get rising keys in the order of the list, and rischioArchivio() reads them back by
    // key, so both sides of a comparison have the same order.
    for (const auto &[esame, periodicita] : esami) {
        q.prepare("INSERT INTO EsamiRischi (IDRischio, CodicePrestazione, IDPeriodicita) VALUES (?, ?, ?)");
        q.addBindValue(id);
        q.addBindValue(esame > 0 ? QVariant(esame) : QVariant());
        q.addBindValue(periodicita);
        if (!q.exec())
            return 0;
    }
    return id;
}

// Two exams read as "R02|Vibrazioni|a:b,c:d", and a risk without exams ends with the second bar. A
// risk that is gone gives "(nessuno)", which lets a deletion be compared like any other state.
QString TestRischiario::rischioArchivio(int id)
{
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    q.prepare("SELECT Codice, Descrizione FROM Rischi WHERE IDRischio = ?");
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return QStringLiteral("(nessuno)");
    QString testo = q.value(0).toString() + '|' + q.value(1).toString() + '|';
    // In SQL, joining a text with NULL gives NULL, so a row without exam or periodicity would
    // vanish from the string; the "-" keeps it visible, as in "-:-".
    q.prepare("SELECT COALESCE(CodicePrestazione, '-') || ':' || COALESCE(IDPeriodicita, '-') FROM EsamiRischi"
              " WHERE IDRischio = ? ORDER BY IDEsameRischio");
    q.addBindValue(id);
    QStringList esami;
    if (q.exec())
        while (q.next())
            esami << q.value(0).toString();
    return testo + esami.join(',');
}

void TestRischiario::scegliEsame(QWidget *dialogo, const QString &descrizione)
{
    auto *selezione = qobject_cast<TfrmSelezioneSemplice *>(dialogo);
    QVERIFY(selezione);
    QCOMPARE(selezione->windowTitle(), QStringLiteral("Selezione esame"));
    // An empty description stands for the user who cancels the pick.
    if (descrizione.isEmpty()) {
        QTest::mouseClick(selezione->btAnnulla, Qt::LeftButton);
        return;
    }
    selezione->txtCerca->setText(descrizione);
    // The text has to narrow the list to one row, so the choice does not hang on the order of the
    // catalogue.
    QCOMPARE(selezione->righe(), 1);
    QTest::mouseClick(selezione->btSeleziona, Qt::LeftButton);
}

void TestRischiario::impostaPeriodicita(TfrmModificaRischiario &editor, int riga, int id)
{
    // As the drop-down list writes the choice into the grid.
    const QModelIndex indice = editor.modelloEsami()->index(riga, TfrmModificaRischiario::colPeriodicita);
    // The drop-down list exists just while the cell is being edited, so the cell is made current
    // and opened before the list is looked for by name.
    editor.GrigliaEsami->setCurrentIndex(indice);
    editor.GrigliaEsami->edit(indice);
    auto *combo = editor.GrigliaEsami->findChild<QComboBox *>("cmbPeriodicita");
    QVERIFY(combo);
    // findData() looks for the stored id and not for the text. An id the list lacks gives -1,
    // which would clear the choice.
    combo->setCurrentIndex(combo->findData(id));
    // Moving to another cell makes the view write the choice into the model and close the cell's
    // editor. Without this step the edit would still be pending when the test goes on.
    editor.GrigliaEsami->setCurrentIndex(editor.modelloEsami()->index(riga, TfrmModificaRischiario::colEsame));
}

void TestRischiario::nuovoSalvato()
{
    // The false and the 0 open the editor on a new risk; the tests on a stored one pass true and
    // its key.
    TfrmModificaRischiario editor(frmDatiStile->cnCartellaClinica(), false, 0);
    editor.show();
    // A new risk counts as changed from the start, unlike a stored one, which esistenteSalvato()
    // finds unchanged after loading.
    QVERIFY(editor.Modificato);
    QTest::keyClicks(editor.DBCodice, "R01");
    QTest::keyClicks(editor.DBDescrizione, "Rumore");
    QuandoModale([](QWidget *d) { scegliEsame(d, "Esame audio"); });
    QTest::mouseClick(editor.SBNew, Qt::LeftButton);
    impostaPeriodicita(editor, 0, kAnnuale);
    QuandoModale([](QWidget *d) { scegliEsame(d, "Spirometria"); });
    QTest::mouseClick(editor.SBNew, Qt::LeftButton);
    QCOMPARE(editor.modelloEsami()->index(1, 0).data().toString(), QStringLiteral("Spirometria semplice"));
    // Nothing is written before Conferma.
    QCOMPARE(valore("SELECT COUNT(*) FROM Rischi").toInt(), 0);
    QTest::mouseClick(editor.btConferma, Qt::LeftButton);
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    QVERIFY(m_msg->testi().isEmpty());
    QVERIFY(editor.IDRischio > 0);
    // The second exam never got a periodicity, so it is stored with NULL and reads as "-". The key
    // comes from the editor, which holds it once the risk is saved.
    QCOMPARE(rischioArchivio(editor.IDRischio), QString("R01|Rumore|%1:%2,%3:-").arg(kAudiometria).arg(kAnnuale).arg(kSpirometria));
}

void TestRischiario::nuovoAbbandonato_data()
{
    QTest::addColumn<bool>("conAnnulla");  // else the close box answered No
    QTest::newRow("Annulla") << true;
    QTest::newRow("chiusura, No") << false;
}

// Both ways out must leave the tables empty, but Annulla drops the edits without a question, while
// the close box asks first.
void TestRischiario::nuovoAbbandonato()
{
    QFETCH(bool, conAnnulla);
    TfrmModificaRischiario editor(frmDatiStile->cnCartellaClinica(), false, 0);
    editor.show();
    QTest::keyClicks(editor.DBDescrizione, "Polveri");
    QuandoModale([](QWidget *d) { scegliEsame(d, "Elettro"); });
    QTest::mouseClick(editor.SBNew, Qt::LeftButton);
    if (conAnnulla) {
        QTest::mouseClick(editor.btAnnulla, Qt::LeftButton);
        QVERIFY(m_msg->testi().isEmpty());
    } else {
        // The answer must be waiting before close(), because the question is asked and answered
        // inside that call.
        m_msg->accoda(mrNo);
        editor.close();
        QCOMPARE(m_msg->testi(), QStringList{"Voui Salvare le modifiche ?"});
    }
    QVERIFY(!editor.isVisible());
    QCOMPARE(editor.result(), int(QDialog::Rejected));
    QCOMPARE(valore("SELECT COUNT(*) FROM Rischi").toInt(), 0);
    QCOMPARE(valore("SELECT COUNT(*) FROM EsamiRischi").toInt(), 0);
}

void TestRischiario::esistenteSalvato()
{
    const int id = creaRischio("R02", "Vibrazioni", {{kAudiometria, kAnnuale}, {kSpirometria, kBiennale}});
    // A second risk that nobody edits: the last check proves that saving rewrites the exams of the
    // open risk and no others.
    const int altro = creaRischio("R03", "Altro", {{kEcg, kAnnuale}});
    // A job role has both exams of the risk enabled.
    esegui("INSERT INTO RischiMansioni (IDRischioMansione, IDMansione, IDRischio) VALUES (1, 1, " + QString::number(id) + ")");
    // One enabling row for each exam of the risk, two in all, so the count of 1 after the save
    // shows that exactly one went.
    esegui("INSERT INTO AbilitazioneEsamiRischi (IDRischioMansione, IDEsameRischio, Abilitato) "
           "SELECT 1, IDEsameRischio, 1 FROM EsamiRischi WHERE IDRischio = " + QString::number(id));
    TfrmModificaRischiario editor(frmDatiStile->cnCartellaClinica(), true, id);
    editor.show();
    QVERIFY(!editor.Modificato);
    QCOMPARE(editor.DBCodice->text(), QStringLiteral("R02"));
    QCOMPARE(editor.modelloEsami()->index(1, 1).data().toString(), QStringLiteral("Biennale"));
    editor.DBDescrizione->selectAll();
    QTest::keyClicks(editor.DBDescrizione, "Vibrazioni mano-braccio");
    // The audiometry goes, the spirometry becomes six-monthly, an ECG comes.
    editor.GrigliaEsami->setCurrentIndex(editor.modelloEsami()->index(0, 0));
    QTest::mouseClick(editor.SBDel, Qt::LeftButton);
    // The audiometry was in row 0 and is gone, so the spirometry has moved up from row 1 to row 0.
    impostaPeriodicita(editor, 0, kSemestrale);
    QuandoModale([](QWidget *d) { scegliEsame(d, "Elettro"); });
    QTest::mouseClick(editor.SBNew, Qt::LeftButton);
    QTest::mouseClick(editor.btConferma, Qt::LeftButton);
    QVERIFY(m_msg->testi().isEmpty());
    // The spirometry comes first because it kept its old key, and the ECG added later has a higher
    // one. The ECG was given no periodicity, hence the "-".
    QCOMPARE(rischioArchivio(id),
             QString("R02|Vibrazioni mano-braccio|%1:%2,%3:-").arg(kSpirometria).arg(kSemestrale).arg(kEcg));
    // The enabling of the removed exam went with it; the other stays.
    QCOMPARE(valore("SELECT COUNT(*) FROM AbilitazioneEsamiRischi").toInt(), 1);
    QCOMPARE(valore("SELECT e.CodicePrestazione FROM AbilitazioneEsamiRischi a JOIN EsamiRischi e"
                    " ON e.IDEsameRischio = a.IDEsameRischio").toInt(), kSpirometria);
    QCOMPARE(rischioArchivio(altro), QString("R03|Altro|%1:%2").arg(kEcg).arg(kAnnuale));
}

void TestRischiario::esistenteAbbandonato_data()
{
    QTest::addColumn<bool>("conAnnulla");
    QTest::newRow("Annulla") << true;
    QTest::newRow("chiusura, No") << false;
}

void TestRischiario::esistenteAbbandonato()
{
    QFETCH(bool, conAnnulla);
    const int id = creaRischio("R02", "Vibrazioni", {{kAudiometria, kAnnuale}, {kSpirometria, kBiennale}});
    // Taken before the editor opens, so the comparison at the end covers code, description, exams
    // and periodicities at once.
    const QString prima = rischioArchivio(id);
    TfrmModificaRischiario editor(frmDatiStile->cnCartellaClinica(), true, id);
    editor.show();
    QTest::keyClicks(editor.DBCodice, "X");
    editor.GrigliaEsami->setCurrentIndex(editor.modelloEsami()->index(1, 0));
    // Row 1 goes and row 0 gets another periodicity, so together with the typed code the test
    // drops a change to the risk, a deletion and a changed exam.
    QTest::mouseClick(editor.SBDel, Qt::LeftButton);
    impostaPeriodicita(editor, 0, kSemestrale);
    if (conAnnulla) {
        QTest::mouseClick(editor.btAnnulla, Qt::LeftButton);
    } else {
        m_msg->accoda(mrNo);
        editor.close();
    }
    QVERIFY(!editor.isVisible());
    QCOMPARE(rischioArchivio(id), prima);
}

void TestRischiario::domandaDiChiusura_data()
{
    QTest::addColumn<QString>("modifica");
    QTest::addColumn<int>("risposta");
    QTest::addColumn<QString>("archivio");  // the risk after the closing; empty: window still open, nothing written

    const QString prima = QString("R02|Vibrazioni|%1:%2,%3:%4").arg(kAudiometria).arg(kAnnuale).arg(kSpirometria).arg(kBiennale);
    // An answer of -1 means that no question may come up: closing an untouched risk goes through
    // in silence.
    QTest::newRow("nessuna") << "" << -1 << prima;
    QTest::newRow("codice, Sì") << "codice" << int(mrYes)
                                << QString("R02b|Vibrazioni|%1:%2,%3:%4").arg(kAudiometria).arg(kAnnuale).arg(kSpirometria).arg(kBiennale);
    QTest::newRow("codice, No") << "codice" << int(mrNo) << prima;
    QTest::newRow("codice, Annulla") << "codice" << int(mrCancel) << "";
    QTest::newRow("descrizione, Sì") << "descrizione" << int(mrYes)
                                     << QString("R02|Vibrazionix|%1:%2,%3:%4").arg(kAudiometria).arg(kAnnuale).arg(kSpirometria).arg(kBiennale);
    QTest::newRow("descrizione, No") << "descrizione" << int(mrNo) << prima;
    QTest::newRow("periodicità, Sì") << "periodicita" << int(mrYes)
                                     << QString("R02|Vibrazioni|%1:%2,%3:%4").arg(kAudiometria).arg(kSemestrale).arg(kSpirometria).arg(kBiennale);
    QTest::newRow("periodicità, No") << "periodicita" << int(mrNo) << prima;
    QTest::newRow("esame tolto, Sì") << "elimina" << int(mrYes) << QString("R02|Vibrazioni|%1:%2").arg(kSpirometria).arg(kBiennale);
    QTest::newRow("esame tolto, No") << "elimina" << int(mrNo) << prima;
    // The row without a choice is saved all the same, with neither exam nor periodicity, and adds
    // ",-:-" to the text.
    QTest::newRow("esame nuovo senza scelta, Sì") << "nuovo" << int(mrYes) << prima + ",-:-";
    QTest::newRow("esame nuovo, Annulla") << "nuovo" << int(mrCancel) << "";
    // Choosing another exam replaces the one in the row and keeps its periodicity: the audiometry
    // becomes an ECG that is still yearly.
    QTest::newRow("esame scelto, Sì") << "scelto" << int(mrYes)
                                      << QString("R02|Vibrazioni|%1:%2,%3:%4").arg(kEcg).arg(kAnnuale).arg(kSpirometria).arg(kBiennale);
    QTest::newRow("esame scelto, No") << "scelto" << int(mrNo) << prima;
}

void TestRischiario::domandaDiChiusura()
{
    QFETCH(QString, modifica);
    QFETCH(int, risposta);
    QFETCH(QString, archivio);
    const int id = creaRischio("R02", "Vibrazioni", {{kAudiometria, kAnnuale}, {kSpirometria, kBiennale}});
    TfrmModificaRischiario editor(frmDatiStile->cnCartellaClinica(), true, id);
    editor.show();
    auto *griglia = editor.GrigliaEsami;
    // Makes the audiometry the current row; the "elimina" case removes whatever is current.
    griglia->setCurrentIndex(editor.modelloEsami()->index(0, 0));
    if (modifica == "codice") {
        // Moves the cursor to the end without selecting, so the key is appended and "R02" becomes
        // "R02b" instead of being replaced.
        editor.DBCodice->end(false);
        QTest::keyClicks(editor.DBCodice, "b");
    } else if (modifica == "descrizione") {
        editor.DBDescrizione->end(false);
        QTest::keyClicks(editor.DBDescrizione, "x");
    } else if (modifica == "periodicita") {
        impostaPeriodicita(editor, 0, kSemestrale);
    } else if (modifica == "elimina") {
        QTest::mouseClick(editor.SBDel, Qt::LeftButton);
    } else if (modifica == "nuovo") {
        QuandoModale([](QWidget *d) { scegliEsame(d, QString()); });
        QTest::mouseClick(editor.SBNew, Qt::LeftButton);
    } else if (modifica == "scelto") {
        // The ellipsis of the first exam's cell.
        QWidget *cella = griglia->indexWidget(editor.modelloEsami()->index(0, 0));
        QVERIFY(cella);
        QuandoModale([](QWidget *d) { scegliEsame(d, "Elettro"); });
        // The button sits in a widget laid over the cell, so it is reached through indexWidget()
        // and then by its object name.
        QTest::mouseClick(cella->findChild<QToolButton *>("btSceltaEsame"), Qt::LeftButton);
    }
    // With no question expected nothing is queued, since an unused answer would stay in line for a
    // later message.
    if (risposta >= 0)
        m_msg->accoda(risposta);
    editor.close();
    QCOMPARE(m_msg->testi(), risposta >= 0 ? QStringList{"Voui Salvare le modifiche ?"} : QStringList());
    // The Annulla case: the window stays, the archive is as before, and the edits must still be
    // there to be confirmed. What they write depends on the case, so the last check asks just for
    // a difference.
    if (archivio.isEmpty()) {
        QVERIFY(editor.isVisible());
        QCOMPARE(rischioArchivio(id),
                 QString("R02|Vibrazioni|%1:%2,%3:%4").arg(kAudiometria).arg(kAnnuale).arg(kSpirometria).arg(kBiennale));
        // The edits are still there: Conferma writes them.
        QTest::mouseClick(editor.btConferma, Qt::LeftButton);
        QVERIFY(!editor.isVisible());
        QVERIFY(rischioArchivio(id) != QString("R02|Vibrazioni|%1:%2,%3:%4").arg(kAudiometria).arg(kAnnuale).arg(kSpirometria).arg(kBiennale));
        return;
    }
    QVERIFY(!editor.isVisible());
    QCOMPARE(rischioArchivio(id), archivio);
}

// A cancelled pick leaves the row without an exam; such a row is stored
// but never shown in the report.
void TestRischiario::sceltaAnnullata()
{
    TfrmModificaRischiario editor(frmDatiStile->cnCartellaClinica(), false, 0);
    editor.show();
    QTest::keyClicks(editor.DBCodice, "R09");
    QuandoModale([](QWidget *d) { scegliEsame(d, QString()); });
    QTest::mouseClick(editor.SBNew, Qt::LeftButton);
    QCOMPARE(editor.modelloEsami()->rowCount(), 1);
    QCOMPARE(editor.modelloEsami()->index(0, 0).data().toString(), QString());
    // The row has a periodicity but no exam, which makes it the exam alone that keeps it out of
    // the report below.
    impostaPeriodicita(editor, 0, kAnnuale);
    QTest::mouseClick(editor.btConferma, Qt::LeftButton);
    // Nothing was typed as a description, so there is no text between the two bars.
    QCOMPARE(rischioArchivio(editor.IDRischio), QString("R09||-:%1").arg(kAnnuale));
    QList<RigaReportRischi> righe;
    QString errore;
    QVERIFY(CaricaReportRischi(frmDatiStile->cnCartellaClinica(), &righe, &errore));
    QVERIFY(righe.isEmpty());
}

void TestRischiario::modificatoAltrove_data()
{
    QTest::addColumn<QString>("altrove");
    QTest::addColumn<QString>("modifica");
    // The other workstation changes one column and the user another. This is still a conflict,
    // because the risk is no longer the one the editor loaded.
    QTest::newRow("descrizione cambiata, codice modificato") << "UPDATE Rischi SET Descrizione = 'Da B'" << "codice";
    // The risk itself is gone when the user adds an exam to it, so the save must not leave an exam
    // without its risk.
    QTest::newRow("rischio cancellato, esame aggiunto") << "DELETE FROM Rischi" << "nuovo";
    QTest::newRow("esame cambiato, periodicità modificata") << "UPDATE EsamiRischi SET IDPeriodicita = 5" << "periodicita";
    QTest::newRow("esame cancellato, esame tolto") << "DELETE FROM EsamiRischi" << "elimina";
}

void TestRischiario::modificatoAltrove()
{
    QFETCH(QString, altrove);
    QFETCH(QString, modifica);
    const int id = creaRischio("R02", "Vibrazioni", {{kAudiometria, kAnnuale}});
    TfrmModificaRischiario editor(frmDatiStile->cnCartellaClinica(), true, id);
    editor.show();
    // Opened after the editor has loaded the risk, so the change arrives between loading and
    // saving. It goes through a connection of its own.
    AltraPostazione b(frmDatiStile->cnCartellaClinica());
    QVERIFY(b.aperta());
    QVERIFY2(b.esegui(altrove), qPrintable(b.errore()));
    // The state the other workstation left is what must survive; for the deleted risk this is
    // "(nessuno)".
    const QString dopoB = rischioArchivio(id);
    editor.GrigliaEsami->setCurrentIndex(editor.modelloEsami()->index(0, 0));
    if (modifica == "codice") {
        QTest::keyClicks(editor.DBCodice, "x");
    } else if (modifica == "nuovo") {
        QuandoModale([](QWidget *d) { scegliEsame(d, "Elettro"); });
        QTest::mouseClick(editor.SBNew, Qt::LeftButton);
    } else if (modifica == "periodicita") {
        impostaPeriodicita(editor, 0, kSemestrale);
    } else {
        QTest::mouseClick(editor.SBDel, Qt::LeftButton);
    }
    QTest::mouseClick(editor.btConferma, Qt::LeftButton);
    QCOMPARE(m_msg->mostrati().size(), 1);
    const QString messaggio = m_msg->testi().first();
    // The message names the risk as it was loaded, "R02 Vibrazioni", even where the user has typed
    // a new code or the description has changed in the archive.
    QVERIFY2(messaggio.startsWith("Impossibile salvare ") && messaggio.contains("rischio R02 Vibrazioni:"), qPrintable(messaggio));
    QVERIFY(editor.isVisible());
    QVERIFY(editor.ModificataAltrove);
    QCOMPARE(rischioArchivio(id), dopoB);
    // The refused save must leave nothing half written: the exam added in the editor may not turn
    // up in the table.
    QCOMPARE(valore("SELECT COUNT(*) FROM EsamiRischi WHERE CodicePrestazione = " + QString::number(kEcg)).toInt(), 0);
    // The window keeps the unsaved edits after the refusal, so closing it asks again, and No lets
    // it go.
    m_msg->accoda(mrNo);
    editor.close();
    QVERIFY(!editor.isVisible());
}

void TestRischiario::eliminazione_data()
{
    QTest::addColumn<int>("mansioni");
    QTest::addColumn<int>("risposta");
    QTest::newRow("non usato") << 0 << int(mrYes);
    QTest::newRow("usato da due mansioni") << 2 << int(mrYes);
    QTest::newRow("usato, No") << 2 << int(mrNo);
}

void TestRischiario::eliminazione()
{
    QFETCH(int, mansioni);
    QFETCH(int, risposta);
    const int tenuto = creaRischio("A", "Tenuto", {{kEcg, kAnnuale}});
    const int id = creaRischio("B", "Eliminato", {{kAudiometria, kAnnuale}, {kSpirometria, kBiennale}});
    // Links a risk to a job role and enables each of its exams there. The highest key is that of
    // the link just inserted, because nothing else writes to the table in between.
    const auto assegna = [&](int mansione, int rischio) {
        esegui(QString("INSERT INTO RischiMansioni (IDMansione, IDRischio) VALUES (%1, %2)").arg(mansione).arg(rischio));
        esegui(QString("INSERT INTO AbilitazioneEsamiRischi (IDRischioMansione, IDEsameRischio, Abilitato) SELECT %1,"
                       " IDEsameRischio, 1 FROM EsamiRischi WHERE IDRischio = %2")
                   .arg(valore("SELECT MAX(IDRischioMansione) FROM RischiMansioni").toInt())
                   .arg(rischio));
    };
    // The risk that stays shares job role 1 with the one to delete, so a deletion that went by job
    // role would show in the counts.
    assegna(1, tenuto);
    for (int m = 1; m <= mansioni; ++m)
        assegna(m, id);
    // The same job role twice counts once.
    if (mansioni > 0)
        assegna(1, id);

    TfrmRischiario lista(frmDatiStile->cnCartellaClinica());
    lista.show();
    lista.SelezionaRischio(id);
    m_msg->accoda(risposta);
    QTest::mouseClick(lista.SBDel, Qt::LeftButton);
    QString domanda = "Vuoi eliminare il rischio selezionato?";
    // The number is that of job roles, not of links: with two roles there are three links, and the
    // question still says 2.
    if (mansioni > 0)
        domanda += QString("\nIl rischio è assegnato a %1 mansioni: verrà tolto anche da queste.").arg(mansioni);
    QCOMPARE(m_msg->testi(), QStringList{domanda});
    const bool eliminato = risposta == mrYes;
    QCOMPARE(valore("SELECT COUNT(*) FROM Rischi").toInt(), eliminato ? 1 : 2);
    QCOMPARE(valore("SELECT COUNT(*) FROM EsamiRischi").toInt(), eliminato ? 1 : 3);
    // Without deletion and with two job roles there is one link of the risk that stays, plus two,
    // plus the repeated one: 4, or 2 + 2.
    QCOMPARE(valore("SELECT COUNT(*) FROM RischiMansioni").toInt(), eliminato ? 1 : 2 + mansioni);
    // One enabling for the risk that stays, and two exams for each of the other's three links: 1 +
    // 2 * 3 = 7.
    QCOMPARE(valore("SELECT COUNT(*) FROM AbilitazioneEsamiRischi").toInt(), eliminato ? 1 : 1 + 2 * (mansioni + 1));
    QCOMPARE(valore("SELECT COUNT(*) FROM RischiMansioni WHERE IDRischio = " + QString::number(tenuto)).toInt(), 1);
    QCOMPARE(lista.rischi().size(), eliminato ? 1 : 2);
}

void TestRischiario::eliminazioneDopoUnaModificaAltrove()
{
    const int id = creaRischio("B", "Rumore", {{kAudiometria, kAnnuale}});
    TfrmRischiario lista(frmDatiStile->cnCartellaClinica());
    lista.show();
    lista.SelezionaRischio(id);
    // The change comes after the list was loaded, so the list still holds the old description when
    // the button is clicked.
    AltraPostazione b(frmDatiStile->cnCartellaClinica());
    QVERIFY(b.esegui("UPDATE Rischi SET Descrizione = 'Rumore impulsivo'"));
    QTest::mouseClick(lista.SBDel, Qt::LeftButton);
    // The one message is the refusal itself, so the risk is compared with the archive before the
    // user is asked to confirm.
    QCOMPARE(m_msg->mostrati().size(), 1);
    QVERIFY(m_msg->testi().first().startsWith("Impossibile eliminare il rischio B Rumore"));
    QCOMPARE(valore("SELECT COUNT(*) FROM EsamiRischi").toInt(), 1);
    // The list now shows the risk as it is.
    QCOMPARE(lista.rischi().first().descrizione, QStringLiteral("Rumore impulsivo"));
}

void TestRischiario::righeDelReport()
{
    // The risks are entered out of order on purpose: the report has to sort them by code, A01,
    // B01, B02.
    creaRischio("B02", "Movimentazione manuale dei carichi", {{kSpirometria, kAnnuale}, {kEcg, kBiennale}});
    // Of the three exams just the first has a periodicity the archive knows. Those with 0 and 99
    // are left out of the report.
    creaRischio("A01", "Rumore", {{kAudiometria, kAnnuale}, {kEcg, 0}, {kSpirometria, 99}});
    // Same description as the previous one in code order: a continuation.
    creaRischio("B01", "Movimentazione manuale dei carichi", {{kAudiometria, kSemestrale}});
    // A risk without exams gives no row at all, not even one with its name.
    creaRischio("C01", "Senza esami", {});
    QList<RigaReportRischi> righe;
    QString errore;
    QVERIFY2(CaricaReportRischi(frmDatiStile->cnCartellaClinica(), &righe, &errore), qPrintable(errore));
    // The description of 34 characters is cut to 20, "Movimentazione manua". B02 has the same one
    // as B01 before it, so its field stays empty on both rows, while the code is repeated on each.
    QStringList testi;
    for (const RigaReportRischi &r : std::as_const(righe))
        testi << QStringList{r.codice, r.descrizioneRischio, r.esame, r.periodicita}.join('|');
    QCOMPARE(testi, (QStringList{
                        "A01|Rumore|Esame audiometrico tonale|Annuale",
                        "B01|Movimentazione manua|Esame audiometrico tonale|Semestrale",
                        "B02||Spirometria semplice|Annuale",
                        "B02||Elettrocardiogramma|Biennale",
                    }));
}

void TestRischiario::reportInPdf()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext non installato");
    creaRischio("R01", "Rumore", {{kAudiometria, kAnnuale}, {kEcg, kBiennale}, {kSpirometria, 0}});
    creaRischio("R02", "Videoterminali", {{kEcg, kSemestrale}});
    const QString pdf = m_amb->radice() + QStringLiteral("/rischi.pdf");
    SimulaStampanti({QStringLiteral("Ufficio")});
    // The factory hands out a printer that writes to a file, so the real print path runs without a
    // device. The lambda refers to the local path, so the factory is taken back below, before the
    // path goes out of scope.
    ImpostaFabbricaStampante([&](const QString &) {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return p;
    });
    TfrmRischiario lista(frmDatiStile->cnCartellaClinica());
    lista.show();
    QuandoModale([](QWidget *d) {
        auto *report = qobject_cast<TfrmReportRischiario *>(d);
        QVERIFY(report);
        QCOMPARE(report->windowTitle(), QStringLiteral("Report Rischi"));
        // Two rows for the first risk, whose third exam has no periodicity, and one for the
        // second.
        QCOMPARE(report->righe().size(), 3);
        // This writer serves to read the page orientation; the file is printed by the click on the
        // button.
        TReportWriter w;
        report->Disegna(w);
        QCOMPARE(w.orientamento(), QPageLayout::Portrait);
        QTest::mouseClick(report->sbStampa, Qt::LeftButton);
        // The report is modal, so the click on the list's print button returns after this one has
        // closed it.
        QTest::mouseClick(report->btChiudi, Qt::LeftButton);
    });
    QTest::mouseClick(lista.sbStampa, Qt::LeftButton);
    ImpostaFabbricaStampante({});
    QVERIFY(m_msg->mostrati().isEmpty());
    QVERIFY(QFile::exists(pdf));

    QProcess p;
    // With -layout the cells of a row stay on one line of text, and the checks on single lines
    // further down rely on that.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString testo = QString::fromUtf8(p.readAllStandardOutput());
    for (const char *atteso : {"Report Rischi", "Rischio", "Descrizione Rischio", "Proposta Esame", "Periodicità",
                               "Esame audiometrico tonale", "Elettrocardiogramma", "Biennale", "Semestrale", "Pagina 1 di 1"})
        QVERIFY2(testo.contains(QString::fromUtf8(atteso)), atteso);
    // The description is printed on the first row of a risk and left empty on the next, while the
    // code stands on both: one "Rumore", two "R01".
    QCOMPARE(testo.count(QStringLiteral("Rumore")), 1);
    QCOMPARE(testo.count(QStringLiteral("Videoterminali")), 1);
    QCOMPARE(testo.count(QStringLiteral("R01")), 2);
    // The exam without a periodicity is not printed.
    QVERIFY(!testo.contains(QStringLiteral("Spirometria")));
    // Each line of a risk in its order.
    const QStringList linee = testo.split('\n');
    int rumore = -1, ecg = -1;
    for (int i = 0; i < linee.size(); ++i) {
        if (linee[i].contains("Rumore"))
            rumore = i;
        if (linee[i].contains("R01") && linee[i].contains("Elettrocardiogramma"))
            ecg = i;
    }
    // The ECG must be on the line right below the first exam. The start value of -1 makes the
    // check fail when the first line is not found.
    QVERIFY(rumore >= 0 && ecg == rumore + 1);
    QVERIFY(linee[rumore].contains("Esame audiometrico tonale"));
}

void TestRischiario::dallaFinestraPrincipale()
{
    creaRischio("R01", "Rumore", {});
    // Comes before the main window is made and the action is triggered, since the risks window
    // belongs to the practice and is reached from the core's main window.
    CollegaStudio();
    TipoUtenteCorrente = tuMedico;
    auto principale = std::make_unique<TfrmPrincipale>();
    // The global just points to the window, and the local pointer owns it. It is set back to null
    // at the end, before the window is destroyed.
    frmPrincipale = principale.get();
    principale->show();
    QString titolo;
    // Start value that no list can have, so the test fails if the window never opens or is of
    // another type.
    int righe = -1;
    QuandoModale([&](QWidget *d) {
        titolo = d->windowTitle();
        auto *lista = qobject_cast<TfrmRischiario *>(d);
        if (lista) {
            righe = int(lista->rischi().size());
            QTest::mouseClick(lista->btConferma, Qt::LeftButton);
        }
    });
    // Triggers the action as the menu would. The call returns once the lambda above has closed the
    // modal list.
    principale->findChild<QAction *>("acRischiario")->trigger();
    QCOMPARE(titolo, QStringLiteral("Rischi"));
    QCOMPARE(righe, 1);
    QVERIFY(m_msg->testi().isEmpty());
    frmPrincipale = nullptr;
    // The user type is global and init() does not set it, so the test puts it back itself.
    TipoUtenteCorrente = tuAmministratore;
}

// Supplies main() with the application object that widgets need. The .moc include below it belongs
// at the end, after the class it describes.
QTEST_MAIN(TestRischiario)
#include "tst_rischiario.moc"
