/*
 * Tests the window that edits a company and its phones by driving its widgets against a test
 * archive. init stores one company with two phones and sets up scripted answers for the message
 * boxes. A test then opens the window through apri, changes fields or clicks buttons, and compares
 * the messages shown, the state of the window and the rows in the archive. Answers must be queued
 * with accoda before the action that raises the question. A handler for the modal phone dialog
 * must likewise be registered before the click that opens it.
 */
#include "core/archivi/DatiStile.h"
#include "core/archivi/RigaLetta.h"
#include "platform/Messaggi.h"
#include "practice/aziende/Aziende.h"
#include "practice/aziende/FrmModificaAzienda.h"
#include "practice/aziende/FrmTelefonoAzienda.h"
#include "AltraPostazione.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"
#include "ArchivioDiProva.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

namespace {

// Compared character by character with the question the window shows, so both spellings have to
// stay identical.
const QString kSalvare = QStringLiteral("Voui Salvare le modifiche ?");
// Also decides, in validazione, whether the type and buttons of the message are checked.
const QString kComuneSconosciuto =
    QStringLiteral("Il Comune inserito non è presente nell'archivio si vuole procedere con l'inserimento ?");

// Gives 0 both when the query fails and when no active municipality has exactly this name, so
// callers that need a real id must check for it, as init does.
int idComune(const QString &nome)
{
    QSqlQuery q(db());
    q.prepare("SELECT IDComune FROM Standards.Comuni WHERE Descrizione = ? AND Soppresso = 0");
    q.addBindValue(nome);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

// Reads the grid's model, not the archive, so phones that are still unsaved are included. The
// fields follow the grid columns, for example "Ufficio|Sig. Bianchi|0543 111".
QStringList righeTelefoni(const TfrmModificaAzienda &f)
{
    const QAbstractItemModel *m = f.GridTelefoni->model();
    QStringList r;
    for (int i = 0; i < m->rowCount(); ++i)
        r << m->index(i, 0).data().toString() + "|" + m->index(i, 1).data().toString() + "|" + m->index(i, 2).data().toString();
    return r;
}

// Reads the stored phones in ID order and joins them with ";". The fields are type id, number and
// contact, so the order differs from righeTelefoni: "3|0543 111|Sig. Bianchi". A NULL contact
// reads the same as an empty one.
QString telefoniArchivio(int idAzienda)
{
    QSqlQuery q(db());
    q.exec(QStringLiteral("SELECT IDTipo, Numero, COALESCE(Reperibile, '') FROM AziendeTelefono WHERE IDAzienda = %1"
                          " ORDER BY ID").arg(idAzienda));
    QStringList r;
    while (q.next())
        r << q.value(0).toString() + "|" + q.value(1).toString() + "|" + q.value(2).toString();
    return r.join(";");
}

} // namespace

// Qt Test runs the private slots as tests, feeding a slot the rows of its namesake ending in
// _data. init and cleanup surround every run, including every data row, so no test sees what
// another one wrote.
class TestFrmModificaAzienda : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void apertura();
    void lunghezzeMassime();
    void validazione_data();
    void validazione();
    void salvataggio();
    void nuovaAbbandonata_data();
    void nuovaAbbandonata();
    void domandaDopoOgniModifica_data();
    void domandaDopoOgniModifica();
    void chiusuraConSalvataggio_data();
    void chiusuraConSalvataggio();
    void telefonoDiTipoSconosciuto();
    void doppioClicModificaIlTelefono();
    void modificaSenzaTelefoni();
    void eliminaTelefono();
    void telefoniEAziendaInsieme();
    void modificataAltrove();
    void tabVersoAltriDati();

private:
    // A failed statement marks the test as failed, but the check returns only from this method:
    // the caller carries on with its next line.
    void esegui(const QString &sql);
    std::unique_ptr<TfrmModificaAzienda> apri(bool inModifica, int idAzienda);

    // Owns the archive environment; it is created first in init and released last in cleanup.
    std::unique_ptr<AmbienteTest> m_amb;
    // Holds the queued answers and records the messages shown, so a test can check both wording
    // and number. svuota drops what was recorded up to then.
    std::unique_ptr<MessaggiScriptati> m_msg;
    // Id of the company stored by init, the one most tests open.
    int m_rossi = 0;
    // Id of Forlì, the registered-office municipality of the test company, looked up because the
    // archive assigns it.
    int m_forli = 0;
};

void TestFrmModificaAzienda::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    // Must come before the insert below, which uses this id for IDComuneSede. A result of 0 would
    // store a company without a municipality, hence the check.
    m_forli = idComune(QStringLiteral("Forlì"));
    QVERIFY(m_forli > 0);
    // IDComuneFatturazione is 0, meaning none chosen: apertura expects an empty name and province
    // for it. The billing address columns are left out, which is why domandaDopoOgniModifica reads
    // that address through COALESCE.
    esegui(QStringLiteral("INSERT INTO Aziende (RagioneSociale, PIVA, CodiceFiscale, IndirizzoSede, NumeroCivicoSede,"
                          " CAPSede, IDComuneSede, IDComuneFatturazione, EMail, Note) VALUES ('Rossi S.p.A.',"
                          " '01234567890', 'RSSSPA', 'Via Roma', '12', '47121', %1, 0, 'info@rossi.it', 'Cliente storico')")
               .arg(m_forli));
    // No WHERE is needed, since this is the only company in the archive; modificataAltrove counts
    // on that too.
    m_rossi = valore("SELECT IDAzienda FROM Aziende").toInt();
    QVERIFY(ScriviChiaveAzienda(db(), 0, &errore));
    // arg replaces both occurrences of %1, so the two phones belong to the same company. Type 3
    // shows as Ufficio and type 2 as Cellulare. The insertion order fixes the grid rows: 0 is the
    // office phone, 1 the mobile.
    esegui(QStringLiteral("INSERT INTO AziendeTelefono (IDAzienda, IDTipo, Numero, Reperibile) VALUES"
                          " (%1, 3, '0543 111', 'Sig. Bianchi'), (%1, 2, '333 222', 'Dott. Verdi')").arg(m_rossi));
    m_msg = std::make_unique<MessaggiScriptati>();
}

// Releases things in the reverse order of init. frmDatiStile is a global pointer, so it is set to
// null after the delete; otherwise the next test would start with a dangling pointer.
void TestFrmModificaAzienda::cleanup()
{
    m_msg.reset();
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestFrmModificaAzienda::esegui(const QString &sql)
{
    QSqlQuery q(db());
    QVERIFY2(q.exec(sql), qPrintable(sql + "\n" + q.lastError().text()));
}

// InModifica and IDAzienda have to be set before show, because the window loads or creates its
// company as it opens. show does not block, so the test goes on with the window open. For a new
// company the window replaces the IDAzienda passed here with the id it obtained.
std::unique_ptr<TfrmModificaAzienda> TestFrmModificaAzienda::apri(bool inModifica, int idAzienda)
{
    auto f = std::make_unique<TfrmModificaAzienda>();
    f->InModifica = inModifica;
    f->IDAzienda = idAzienda;
    f->show();
    return f;
}

// Checks what an existing company looks like on opening, and that loading the fields does not by
// itself count as a change.
void TestFrmModificaAzienda::apertura()
{
    auto f = apri(true, m_rossi);
    QCOMPARE(f->windowTitle(), QStringLiteral("Modifica Azienda"));
    QCOMPARE(f->property("contestoAiuto").toInt(), 13);
    QCOMPARE(f->pcPagine->currentWidget(), f->pgAnagraficacompleta);
    QCOMPARE(f->DBRagioneSociale->text(), QStringLiteral("Rossi S.p.A."));
    QCOMPARE(f->DBPIVA->text(), QStringLiteral("01234567890"));
    QCOMPARE(f->DBCF->text(), QStringLiteral("RSSSPA"));
    QCOMPARE(f->DBIndirizzoSede->text(), QStringLiteral("Via Roma"));
    QCOMPARE(f->BEComuneSede->text(), QStringLiteral("Forlì"));
    QCOMPARE(f->lbPrSede->text(), QStringLiteral("FC"));
    QCOMPARE(f->BEComuneFatturazione->text(), QString());
    QCOMPARE(f->lbPrFatturazione->text(), QString());
    QCOMPARE(f->DBEMail->text(), QStringLiteral("info@rossi.it"));
    QCOMPARE(f->DBNote->toPlainText(), QStringLiteral("Cliente storico"));
    QCOMPARE(f->GridTelefoni->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Tipo"));
    QCOMPARE(f->GridTelefoni->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Referente"));
    QCOMPARE(f->GridTelefoni->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Numero"));
    QCOMPARE(righeTelefoni(*f), (QStringList{"Ufficio|Sig. Bianchi|0543 111", "Cellulare|Dott. Verdi|333 222"}));
    QVERIFY(!f->Modificato());
    // Typing a municipality shows its province at once.
    f->BEComuneFatturazione->setText(QStringLiteral("Milano"));
    QCOMPARE(f->lbPrFatturazione->text(), QStringLiteral("MI"));
    QVERIFY(f->Modificato());
    QVERIFY(m_msg->mostrati().isEmpty());
    // The form is modified by now, but Annulla leaves without asking, so no answer has to be
    // queued.
    f->btAnnullaClick();
}

// The limits matter to other tests as well: text typed past them is cut off, so the values used in
// validazione_data have to fit.
void TestFrmModificaAzienda::lunghezzeMassime()
{
    auto f = apri(true, m_rossi);
    const QList<QPair<QLineEdit *, int>> attese{
        {f->DBRagioneSociale, 100}, {f->DBPIVA, 11}, {f->DBCF, 30}, {f->DBIndirizzoSede, 100},
        {f->DBCivicoSede, 10}, {f->DBCAPSede, 5}, {f->DBIndirizzoFatturazione, 100},
        {f->DBCivicoFatturazione, 10}, {f->DBCapFatturazione, 5}, {f->DBEMail, 100},
    };
    // The object name is the failure text, because the loop would otherwise not tell which field
    // is wrong.
    for (const auto &[edit, massimo] : attese)
        QVERIFY2(edit->maxLength() == massimo, qPrintable(edit->objectName()));
    // Built but never shown: the limits must already be in place after construction.
    TfrmTelefonoAzienda t({});
    QCOMPARE(t.TENumero->maxLength(), 50);
    QCOMPARE(t.TEReperibile->maxLength(), 255);
    f->btAnnullaClick();
}

// Together the rows fix the order of the checks: office municipality, billing municipality, office
// postal code, billing postal code, VAT number, company name. The rows that get past the billing
// checks leave those fields empty, which shows that an empty billing municipality or postal code
// is accepted.
void TestFrmModificaAzienda::validazione_data()
{
    QTest::addColumn<QStringList>("campi");  // objectName=text, applied in order
    QTest::addColumn<QString>("messaggio");
    QTest::addColumn<QString>("fuoco");

    const QString cinque = QStringLiteral("Il Cap deve contenere cinque cifre!");
    const QString numeri = QStringLiteral("Il Cap può contenere solo caratteri numerici!");
    // Each row also breaks what is checked after the expected fault: only
    // the first one is reported.
    QTest::newRow("comune della sede") << QStringList{"BEComuneSede=Paperopoli", "BEComuneFatturazione=Topolinia",
                                                      "DBCAPSede=12", "DBPIVA=", "DBRagioneSociale="}
                                       << kComuneSconosciuto << "BEComuneSede";
    QTest::newRow("comune di fatturazione") << QStringList{"BEComuneFatturazione=Topolinia", "DBCAPSede=12", "DBPIVA="}
                                            << kComuneSconosciuto << "BEComuneFatturazione";
    QTest::newRow("cap della sede corto") << QStringList{"DBCAPSede=4712", "DBCapFatturazione=1", "DBPIVA="} << cinque
                                          << "DBCAPSede";
    // "4712 " has five characters, so it passes the length check and fails on the space. The four
    // characters of "4712" in the row above stop at the length check instead.
    QTest::newRow("cap della sede con uno spazio") << QStringList{"DBCAPSede=4712 ", "DBCapFatturazione=1"} << numeri
                                                   << "DBCAPSede";
    QTest::newRow("cap della sede con una lettera") << QStringList{"DBCAPSede=47a21"} << numeri << "DBCAPSede";
    QTest::newRow("cap di fatturazione corto") << QStringList{"DBCapFatturazione=123", "DBPIVA="} << cinque
                                               << "DBCapFatturazione";
    QTest::newRow("cap di fatturazione con una lettera") << QStringList{"DBCapFatturazione=4712x", "DBPIVA=1"} << numeri
                                                         << "DBCapFatturazione";
    QTest::newRow("partita IVA vuota") << QStringList{"DBPIVA=", "DBRagioneSociale="}
                                       << QStringLiteral("La partita IVA non è valida") << "DBPIVA";
    // Ten digits, one short of the eleven required.
    QTest::newRow("partita IVA corta") << QStringList{"DBPIVA=0123456789"} << QStringLiteral("La partita IVA non è valida")
                                       << "DBPIVA";
    // Eleven characters, so the length is right and only the final letter is at fault.
    QTest::newRow("partita IVA con una lettera") << QStringList{"DBPIVA=0123456789A", "DBRagioneSociale="}
                                                 << QStringLiteral("La partita IVA può contenere solo caratteri numerici!")
                                                 << "DBPIVA";
    // The full stop in eleventh place passes the VAT number checks, and salvataggio stores the
    // same value. The first fault left is the name, where three spaces count as empty.
    QTest::newRow("ragione sociale di soli spazi") << QStringList{"DBPIVA=0123456789.", "DBRagioneSociale=   "}
                                                   << QStringLiteral("Inserire la Ragione Sociale dell'azienda")
                                                   << "DBRagioneSociale";
}

void TestFrmModificaAzienda::validazione()
{
    QFETCH(QStringList, campi);
    QFETCH(QString, messaggio);
    QFETCH(QString, fuoco);
    auto f = apri(true, m_rossi);
    for (const QString &c : campi) {
        // Splits at the first "=": "DBPIVA=" gives the name DBPIVA and an empty text, which clears
        // the field. The lookup goes by object name, so renaming a widget breaks the row.
        auto *edit = f->findChild<QLineEdit *>(c.section('=', 0, 0));
        QVERIFY2(edit, qPrintable(c));
        edit->setText(c.section('=', 1));
    }
    // Starts from the other page so that the check further down proves the window goes back to the
    // page holding the faulty field.
    f->pcPagine->setCurrentWidget(f->pgAltro);
    QTest::mouseClick(f->btConferma, Qt::LeftButton);
    QCOMPARE(m_msg->testi(), QStringList{messaggio});
    // The municipality message is a question, so a warning with a single OK button is expected of
    // the other messages only.
    if (messaggio != kComuneSconosciuto) {
        QCOMPARE(m_msg->mostrati().first().tipo, mtWarning);
        QCOMPARE(m_msg->mostrati().first().pulsanti, Pulsanti(mbOK));
    }
    QVERIFY(f->isVisible());
    QCOMPARE(f->pcPagine->currentWidget(), f->pgAnagraficacompleta);
    // Guards the next line, which would otherwise dereference a null pointer when no widget has
    // the focus.
    QVERIFY(f->focusWidget());
    QCOMPARE(f->focusWidget()->objectName(), fuoco);
    // Nothing written.
    QCOMPARE(valore(QStringLiteral("SELECT RagioneSociale || PIVA || CAPSede FROM Aziende WHERE IDAzienda = %1").arg(m_rossi))
                 .toString(),
             QStringLiteral("Rossi S.p.A.0123456789047121"));
    f->btAnnullaClick();
}

// Saves values chosen to show what is converted on the way to the archive, then reads the row back
// column by column.
void TestFrmModificaAzienda::salvataggio()
{
    auto f = apri(true, m_rossi);
    // The accented capital tests the search key: the name is stored as typed, while
    // ChiaveRagioneSociale becomes "edil rossi", in lower case and without the accent.
    f->DBRagioneSociale->setText(QStringLiteral("Èdil Rossi"));
    f->DBPIVA->setText(QStringLiteral("0123456789."));
    // An emptied field has to reach the archive as NULL, not as an empty string; the isNull check
    // below depends on it.
    f->DBCF->clear();
    // Outer spaces and case are ignored in the lookup, so this finds Milano. "forli" below shows
    // that a missing accent is ignored too.
    f->BEComuneSede->setText(QStringLiteral("  milano "));
    f->DBCAPSede->setText(QStringLiteral("20100"));
    f->DBIndirizzoFatturazione->setText(QStringLiteral("Corso Italia"));
    f->DBCivicoFatturazione->setText(QStringLiteral("3/b"));
    f->DBCapFatturazione->setText(QStringLiteral("47121"));
    f->BEComuneFatturazione->setText(QStringLiteral("forli"));
    f->DBEMail->setText(QStringLiteral("amministrazione@rossi.it"));
    f->DBNote->setPlainText(QStringLiteral("Due sedi"));
    QTest::mouseClick(f->btConferma, Qt::LeftButton);
    // On failure this prints the messages that stopped the save, which tell more than the
    // closed-window check after it.
    QVERIFY2(m_msg->mostrati().isEmpty(), qPrintable(m_msg->testi().join('\n')));
    QVERIFY(!f->isVisible());
    QCOMPARE(f->result(), int(QDialog::Accepted));
    QVERIFY(f->Salvata());
    // The municipalities as the archive names them.
    QCOMPARE(f->BEComuneSede->text(), QStringLiteral("Milano"));
    QCOMPARE(f->BEComuneFatturazione->text(), QStringLiteral("Forlì"));
    QSqlQuery q(db());
    QVERIFY(q.exec(QStringLiteral("SELECT RagioneSociale, ChiaveRagioneSociale, PIVA, CodiceFiscale, IDComuneSede, CAPSede,"
                                  " IndirizzoFatturazione, NumeroCivicoFatturazione, CAPFatturazione, IDComuneFatturazione,"
                                  " EMail, Note FROM Aziende WHERE IDAzienda = %1").arg(m_rossi)));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Èdil Rossi"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("edil rossi"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("0123456789."));
    QVERIFY(q.value(3).isNull());
    QCOMPARE(q.value(4).toInt(), idComune(QStringLiteral("Milano")));
    QCOMPARE(q.value(5).toString(), QStringLiteral("20100"));
    QCOMPARE(q.value(6).toString(), QStringLiteral("Corso Italia"));
    QCOMPARE(q.value(7).toString(), QStringLiteral("3/b"));
    QCOMPARE(q.value(8).toString(), QStringLiteral("47121"));
    QCOMPARE(q.value(9).toInt(), m_forli);
    QCOMPARE(q.value(10).toString(), QStringLiteral("amministrazione@rossi.it"));
    QCOMPARE(q.value(11).toString(), QStringLiteral("Due sedi"));
    // Saving the company alone must leave its phones as init stored them.
    QCOMPARE(telefoniArchivio(m_rossi), QStringLiteral("3|0543 111|Sig. Bianchi;2|333 222|Dott. Verdi"));
}

void TestFrmModificaAzienda::nuovaAbbandonata_data()
{
    QTest::addColumn<QString>("come");
    QTest::newRow("Annulla") << "annulla";
    QTest::newRow("chiusura e No") << "no";
    QTest::newRow("Esc e No") << "esc";
    QTest::newRow("chiusura, Annulla, poi No") << "cancel";
}

// A new company gets its row when the window opens, so every way of giving it up has to remove
// that row again. The count goes from 1 to 2 while the window is open and back to 1 at the end.
void TestFrmModificaAzienda::nuovaAbbandonata()
{
    QFETCH(QString, come);
    // Counted before apri, because opening the window already adds a row.
    const int prima = conta("SELECT COUNT(*) FROM Aziende");
    auto f = apri(false, 0);
    // Stored from the moment the window opens, with both municipalities 0.
    QVERIFY(f->IDAzienda > m_rossi);
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM Aziende WHERE IDAzienda = %1 AND IDComuneSede = 0"
                                  " AND IDComuneFatturazione = 0").arg(f->IDAzienda)),
             1);
    // A new company counts as modified before anything is typed, so closing the window asks about
    // saving.
    QVERIFY(f->Modificato());
    f->DBRagioneSociale->setText(QStringLiteral("Abbandonata"));
    if (come == "annulla") {
        QTest::mouseClick(f->btAnnulla, Qt::LeftButton);
        QVERIFY(m_msg->mostrati().isEmpty());
    } else if (come == "cancel") {
        // Two answers for two attempts: Cancel makes the first close return false and keeps the
        // new row, No lets the second one through and the row goes away.
        m_msg->accoda({mrCancel, mrNo});
        QVERIFY(!f->close());
        QVERIFY(f->isVisible());
        QCOMPARE(conta("SELECT COUNT(*) FROM Aziende"), prima + 1);
        QVERIFY(f->close());
        QCOMPARE(m_msg->testi(), QStringList(2, kSalvare));
    } else {
        m_msg->accoda(mrNo);
        // Esc must lead to the same question as the close box, not dismiss the dialog silently.
        if (come == "esc")
            QTest::keyClick(f.get(), Qt::Key_Escape);
        else
            QVERIFY(f->close());
        QCOMPARE(m_msg->testi(), QStringList{kSalvare});
        QCOMPARE(m_msg->mostrati().first().pulsanti, Pulsanti(mbYes | mbNo | mbCancel));
    }
    QVERIFY(!f->isVisible());
    QCOMPARE(conta("SELECT COUNT(*) FROM Aziende"), prima);
    QCOMPARE(conta("SELECT COUNT(*) FROM Aziende WHERE RagioneSociale = 'Abbandonata'"), 0);
}

// One row for each editable field, named after its widget, plus an empty name for the run in which
// nothing is touched.
void TestFrmModificaAzienda::domandaDopoOgniModifica_data()
{
    QTest::addColumn<QString>("campo");
    for (const char *c : {"DBRagioneSociale", "DBPIVA", "DBCF", "DBIndirizzoSede", "DBCivicoSede", "DBCAPSede",
                          "BEComuneSede", "DBIndirizzoFatturazione", "DBCivicoFatturazione", "DBCapFatturazione",
                          "BEComuneFatturazione", "DBEMail", "DBNote"})
        QTest::newRow(c) << QString::fromLatin1(c);
    QTest::newRow("nessuna modifica") << QString();
}

// Changes one field with a single key press, closes and answers No. The row is then compared as
// one joined string ending in the Forlì id, the billing municipality 0 and "-" for the NULL
// billing address; without COALESCE that NULL would make the whole string NULL.
void TestFrmModificaAzienda::domandaDopoOgniModifica()
{
    QFETCH(QString, campo);
    auto f = apri(true, m_rossi);
    // The empty name is handled apart because findChild without a name returns the first line edit
    // it meets. DBNote is not a QLineEdit, so it gives null here and falls to the branch below.
    if (auto *edit = campo.isEmpty() ? nullptr : f->findChild<QLineEdit *>(campo)) {
        // Brings the page that holds the field to the front, so that the field is visible when it
        // gets the focus and the key.
        f->pcPagine->setCurrentWidget(f->pgAltro->isAncestorOf(edit) ? f->pgAltro : f->pgAnagraficacompleta);
        edit->setFocus();
        // The key must replace the text, not add to it: DBCAPSede already holds five characters
        // out of five and DBPIVA eleven out of eleven, so an added X would be refused and nothing
        // would change.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_X);
    } else if (campo == "DBNote") {
        f->DBNote->setFocus();
        QTest::keyClick(f->DBNote, Qt::Key_X);
    }
    // Queued for the unchanged run too, where no question appears and the answer stays unused.
    m_msg->accoda(mrNo);
    QVERIFY(f->close());
    QCOMPARE(m_msg->testi(), campo.isEmpty() ? QStringList() : QStringList{kSalvare});
    // No: nothing written.
    QCOMPARE(valore(QStringLiteral("SELECT RagioneSociale || PIVA || CodiceFiscale || IndirizzoSede || NumeroCivicoSede ||"
                                   " CAPSede || EMail || Note || IDComuneSede || IDComuneFatturazione ||"
                                   " COALESCE(IndirizzoFatturazione, '-') FROM Aziende WHERE IDAzienda = %1").arg(m_rossi))
                 .toString(),
             QStringLiteral("Rossi S.p.A.01234567890RSSSPAVia Roma1247121info@rossi.itCliente storico")
                 + QString::number(m_forli) + QStringLiteral("0-"));
}

void TestFrmModificaAzienda::chiusuraConSalvataggio_data()
{
    QTest::addColumn<QString>("piva");
    QTest::addColumn<bool>("chiusa");
    QTest::newRow("valida") << "01234567890" << true;
    QTest::newRow("non valida") << "0123" << false;
}

// Answering Yes on closing runs the same checks as Conferma. With "0123" the save is refused, so
// close returns false, the window stays open with the typed text and the archive keeps the old
// name.
void TestFrmModificaAzienda::chiusuraConSalvataggio()
{
    QFETCH(QString, piva);
    QFETCH(bool, chiusa);
    auto f = apri(true, m_rossi);
    f->DBRagioneSociale->setText(QStringLiteral("Rossi & C. S.p.A."));
    f->DBPIVA->setText(piva);
    m_msg->accoda(mrYes);
    QCOMPARE(f->close(), chiusa);
    QCOMPARE(f->isVisible(), !chiusa);
    QCOMPARE(valore(QStringLiteral("SELECT RagioneSociale FROM Aziende WHERE IDAzienda = %1").arg(m_rossi)).toString(),
             chiusa ? QStringLiteral("Rossi & C. S.p.A.") : QStringLiteral("Rossi S.p.A."));
    if (!chiusa) {
        // The order matters: first the question, then the fault found while saving.
        QCOMPARE(m_msg->testi(), (QStringList{kSalvare, QStringLiteral("La partita IVA non è valida")}));
        QCOMPARE(f->DBRagioneSociale->text(), QStringLiteral("Rossi & C. S.p.A."));
        f->btAnnullaClick();
    }
}

// A type missing from the list is refused and the dialog stays open with its other fields; a
// listed type is then accepted, and the phone waits in the window until Conferma.
void TestFrmModificaAzienda::telefonoDiTipoSconosciuto()
{
    auto f = apri(true, m_rossi);
    f->pcPagine->setCurrentWidget(f->pgAltro);
    bool apertoDopoIlRifiuto = false;
    QString tipoIniziale, numeroIniziale;
    // Registered before the click on SBNewTel, which does not return until the modal dialog
    // closes. A failed check in the lambda leaves only the lambda and skips the remaining clicks,
    // so several values are copied out and compared afterwards.
    QuandoModale([&](QWidget *d) {
        auto *t = qobject_cast<TfrmTelefonoAzienda *>(d);
        QVERIFY(t);
        QVERIFY(!t->InModifica);
        QCOMPARE(t->windowTitle(), QStringLiteral("Telefono Azienda"));
        tipoIniziale = t->CBTipoTel->currentText();
        numeroIniziale = t->TENumero->text();
        QCOMPARE(t->CBTipoTel->count(), 6);
        t->TENumero->setText(QStringLiteral("0543 999"));
        t->TEReperibile->setText(QStringLiteral("Portineria"));
        t->CBTipoTel->setEditText(QStringLiteral("Satellitare"));
        QTest::mouseClick(t->BtnConferma, Qt::LeftButton);
        apertoDopoIlRifiuto = t->isVisible();
        // Matched without regard to case: the grid shows "Fax" and the archive gets type 4.
        t->CBTipoTel->setEditText(QStringLiteral("fax"));
        QTest::mouseClick(t->BtnConferma, Qt::LeftButton);
    });
    QTest::mouseClick(f->SBNewTel, Qt::LeftButton);
    QCOMPARE(tipoIniziale, QStringLiteral("Casa"));
    QCOMPARE(numeroIniziale, QString());
    QVERIFY(apertoDopoIlRifiuto);
    QCOMPARE(m_msg->testi(), QStringList{QStringLiteral("Il tipo di telefono \"Satellitare\" non è nell'elenco dei tipi.")});
    QCOMPARE(righeTelefoni(*f).last(), QStringLiteral("Fax|Portineria|0543 999"));
    QVERIFY(f->Modificato());
    // Nothing reaches the archive before Conferma.
    QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM AziendeTelefono WHERE IDAzienda = %1").arg(m_rossi)), 2);
    QTest::mouseClick(f->btConferma, Qt::LeftButton);
    QVERIFY(!f->isVisible());
    QCOMPARE(telefoniArchivio(m_rossi),
             QStringLiteral("3|0543 111|Sig. Bianchi;2|333 222|Dott. Verdi;4|0543 999|Portineria"));
}

// Double-clicking a phone opens the dialog filled with that phone, and confirming changes its row
// instead of adding one.
void TestFrmModificaAzienda::doppioClicModificaIlTelefono()
{
    auto f = apri(true, m_rossi);
    f->resize(700, 500);
    f->pcPagine->setCurrentWidget(f->pgAltro);
    // The cell position is only meaningful once the window is on screen and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    // Row 1, column 2 is the number of the second phone. The next check makes sure the cell lies
    // inside the viewport, since a click outside it would never open the dialog.
    const QRect cella = f->GridTelefoni->visualRect(f->GridTelefoni->model()->index(1, 2));
    QVERIFY(f->GridTelefoni->viewport()->rect().contains(cella.center()));
    QString numero, tipo, referente;
    bool inModifica = false;
    QuandoModale([&](QWidget *d) {
        auto *t = qobject_cast<TfrmTelefonoAzienda *>(d);
        QVERIFY(t);
        inModifica = t->InModifica;
        numero = t->TENumero->text();
        tipo = t->CBTipoTel->currentText();
        referente = t->TEReperibile->text();
        t->TENumero->setText(QStringLiteral("333 777"));
        QTest::mouseClick(t->BtnConferma, Qt::LeftButton);
    });
    // The single click makes the row current first, as happens with a real mouse. The dialog opens
    // during the double click, so the handler above has to be in place by now.
    QTest::mouseClick(f->GridTelefoni->viewport(), Qt::LeftButton, {}, cella.center());
    QTest::mouseDClick(f->GridTelefoni->viewport(), Qt::LeftButton, {}, cella.center());
    QVERIFY(inModifica);
    QCOMPARE(numero, QStringLiteral("333 222"));
    QCOMPARE(tipo, QStringLiteral("Cellulare"));
    QCOMPARE(referente, QStringLiteral("Dott. Verdi"));
    QCOMPARE(righeTelefoni(*f), (QStringList{"Ufficio|Sig. Bianchi|0543 111", "Cellulare|Dott. Verdi|333 777"}));
    QTest::mouseClick(f->btConferma, Qt::LeftButton);
    QVERIFY(m_msg->mostrati().isEmpty());
    QCOMPARE(telefoniArchivio(m_rossi), QStringLiteral("3|0543 111|Sig. Bianchi;2|333 777|Dott. Verdi"));
}

// With no phone to edit, the edit button acts like the new one: the dialog starts on "Casa" and
// confirming adds a row of type 1.
void TestFrmModificaAzienda::modificaSenzaTelefoni()
{
    esegui("DELETE FROM AziendeTelefono");
    auto f = apri(true, m_rossi);
    QCOMPARE(f->GridTelefoni->model()->rowCount(), 0);
    QString tipo;
    QuandoModale([&](QWidget *d) {
        auto *t = qobject_cast<TfrmTelefonoAzienda *>(d);
        tipo = t->CBTipoTel->currentText();
        t->TENumero->setText(QStringLiteral("0543 1"));
        QTest::mouseClick(t->BtnConferma, Qt::LeftButton);
    });
    QTest::mouseClick(f->SBEditTel, Qt::LeftButton);
    QCOMPARE(tipo, QStringLiteral("Casa"));
    // The middle part is empty because no contact was typed.
    QCOMPARE(righeTelefoni(*f), QStringList{"Casa||0543 1"});
    f->btConfermaClick();
    QCOMPARE(telefoniArchivio(m_rossi), QStringLiteral("1|0543 1|"));
}

void TestFrmModificaAzienda::eliminaTelefono()
{
    auto f = apri(true, m_rossi);
    // Deletion acts on the current row, here the office phone.
    f->GridTelefoni->setCurrentIndex(f->GridTelefoni->model()->index(0, 0));
    m_msg->accoda(mrNo);
    QTest::mouseClick(f->SBDelTel, Qt::LeftButton);
    QCOMPARE(m_msg->testi(), QStringList{QStringLiteral("Vuoi eliminare il numero selezionato?")});
    QCOMPARE(m_msg->mostrati().first().pulsanti, Pulsanti(mbYes | mbNo));
    QCOMPARE(righeTelefoni(*f).size(), 2);
    // Refusing the deletion must not leave the window marked as modified.
    QVERIFY(!f->Modificato());
    m_msg->accoda(mrYes);
    QTest::mouseClick(f->SBDelTel, Qt::LeftButton);
    QCOMPARE(righeTelefoni(*f), QStringList{"Cellulare|Dott. Verdi|333 222"});
    QVERIFY(f->Modificato());
    // The deletion so far exists only in the window; the archive keeps both phones until Conferma.
    QCOMPARE(conta("SELECT COUNT(*) FROM AziendeTelefono"), 2);
    QTest::mouseClick(f->btConferma, Qt::LeftButton);
    QCOMPARE(telefoniArchivio(m_rossi), QStringLiteral("2|333 222|Dott. Verdi"));
}

void TestFrmModificaAzienda::telefoniEAziendaInsieme()
{
    // Another workstation changed the phone this window deletes: neither
    // the company nor any phone is written, and the window keeps it all.
    auto f = apri(true, m_rossi);
    f->DBRagioneSociale->setText(QStringLiteral("Rossi Nuova"));
    f->GridTelefoni->setCurrentIndex(f->GridTelefoni->model()->index(0, 0));
    m_msg->accoda(mrYes);
    f->SBDelTelClick();
    {
        AltraPostazione altra(db());
        QVERIFY2(altra.esegui("UPDATE AziendeTelefono SET Numero = '0543 000' WHERE Numero = '0543 111'"),
                 qPrintable(altra.errore()));
    }
    // Drops the deletion question recorded above, so that the single message counted below can
    // only come from the save.
    m_msg->svuota();
    QTest::mouseClick(f->btConferma, Qt::LeftButton);
    QCOMPARE(m_msg->testi().size(), 1);
    // The message quotes the number as the window read it, not the "0543 000" written meanwhile.
    // Only the start is compared, leaving the rest of the text free.
    QVERIFY(m_msg->testi().first().startsWith(QStringLiteral("Impossibile salvare il numero di telefono «0543 111»")));
    QVERIFY(f->isVisible());
    QCOMPARE(f->DBRagioneSociale->text(), QStringLiteral("Rossi Nuova"));
    QCOMPARE(valore(QStringLiteral("SELECT RagioneSociale FROM Aziende WHERE IDAzienda = %1").arg(m_rossi)).toString(),
             QStringLiteral("Rossi S.p.A."));
    QCOMPARE(telefoniArchivio(m_rossi), QStringLiteral("3|0543 000|Sig. Bianchi;2|333 222|Dott. Verdi"));
    f->btAnnullaClick();
}

// Another workstation renames the company while the window is open. The save must be refused even
// though the user changed a different field, the address, and both the other change and the typed
// text must survive.
void TestFrmModificaAzienda::modificataAltrove()
{
    auto f = apri(true, m_rossi);
    {
        AltraPostazione altra(db());
        // No WHERE is needed, as the archive holds a single company.
        QVERIFY2(altra.esegui("UPDATE Aziende SET RagioneSociale = 'Rossi Group', ChiaveRagioneSociale = 'rossi group'"),
                 qPrintable(altra.errore()));
    }
    f->DBIndirizzoSede->setText(QStringLiteral("Viale della Libertà"));
    QTest::mouseClick(f->btConferma, Qt::LeftButton);
    RigaLetta letta;
    // The message names the company as it was read on opening, not by its new name "Rossi Group".
    // The expected text comes from MessaggioModificaAltrove, so its wording is not repeated here.
    letta.descrizione = QStringLiteral("l'azienda «Rossi S.p.A.»");
    QCOMPARE(m_msg->testi(), QStringList{MessaggioModificaAltrove(letta)});
    QCOMPARE(m_msg->mostrati().first().tipo, mtWarning);
    QVERIFY(f->isVisible());
    QCOMPARE(f->DBIndirizzoSede->text(), QStringLiteral("Viale della Libertà"));
    QCOMPARE(valore(QStringLiteral("SELECT RagioneSociale || '|' || IndirizzoSede FROM Aziende WHERE IDAzienda = %1")
                        .arg(m_rossi))
                 .toString(),
             QStringLiteral("Rossi Group|Via Roma"));
    // Still modified: the close box asks again.
    m_msg->svuota();
    m_msg->accoda(mrNo);
    QVERIFY(f->close());
    QCOMPARE(m_msg->testi(), QStringList{kSalvare});
    // Answering No removes the row only for a new company; an existing one stays.
    QCOMPARE(conta("SELECT COUNT(*) FROM Aziende"), 1);
}

// Tab on the last field of the first page must continue on the second page, at DBEMail, instead of
// going round within the first.
void TestFrmModificaAzienda::tabVersoAltriDati()
{
    auto f = apri(true, m_rossi);
    f->activateWindow();
    // Keyboard focus is only dependable in the active window, so the test waits for it before
    // setting the focus.
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    f->DBCapFatturazione->setFocus();
    QTest::keyClick(f->DBCapFatturazione, Qt::Key_Tab);
    QCOMPARE(f->pcPagine->currentWidget(), f->pgAltro);
    QCOMPARE(f->focusWidget(), f->DBEMail);
    f->btAnnullaClick();
}

// Supplies main with the application object that widgets need. The include after it brings in the
// generated meta-object code, required because the Q_OBJECT class is declared in a source file and
// not in a header.
QTEST_MAIN(TestFrmModificaAzienda)
#include "tst_frmmodificaazienda.moc"
