/*
 * Exercises the dialog that edits the current physician's data: loading, typing, validation,
 * saving, cancelling and closing. For each test, init prepares an archive with two users and makes
 * physician 2 the current one; most tests then open the dialog through apri and work on its
 * widgets. Results are judged from the messages MessaggiScriptati collected and from the tables,
 * read back with separate queries rather than through the dialog. Rows the dialog is to load must
 * be altered before it opens, and answers must be queued before the action that asks the question.
 * cleanup takes everything down in reverse order.
 */
#include "core/archivi/Archivio.h"
#include "core/configurazione/Config.h"
#include "core/utenti/FrmDatiMedico.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/utenti/Password.h"
#include "platform/Messaggi.h"
#include "AltraPostazione.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QtTest>

namespace {
// The expected texts are compared whole, so a change to the dialog's wording has to be made here
// as well.
const QString kMsgNome = QStringLiteral("Non è stato inserito il nome del medico.");
const QString kMsgCognome = QStringLiteral("Non è stato inserito il cognome del medico.");
const QString kMsgComune = QStringLiteral("Il Comune inserito non è presente nell'archivio si vuole procedere con l'inserimento ?");
const QString kMsgData = QStringLiteral("La data immessa non è valida, inserire una data valida!");
const QString kMsgPassword = QStringLiteral("E' necessario specificare una password di almeno 5 caratteri.");
const QString kMsgSalvare = QStringLiteral("Voui Salvare le modifiche ?");
const QString kMsgElimina = QStringLiteral("Vuoi eliminare la Specializzazione selezionata?");
// The plain text behind m_hashIniziale. Tests use it to show that the old password stops matching
// once a new one is saved.
const QString kPasswordIniziale = QStringLiteral("vecchia1");

// A click as a hand gives it: the program runs between press and release.
void clicUtente(QWidget *w)
{
    QTest::mousePress(w, Qt::LeftButton);
    // Lets whatever the press set off, such as a focus change and the message it raises, happen
    // before the release. Sending both events back to back would hide faults in that order.
    QCoreApplication::processEvents();
    QTest::mouseRelease(w, Qt::LeftButton);
    QCoreApplication::processEvents();
}

// Where the user takes the focus from an editor.
enum class Verso { Telefono, Annulla, Conferma };
}
// QTest keeps table cells as QVariant, so the enum must be a known meta type for addColumn and
// QFETCH to carry it.
Q_DECLARE_METATYPE(Verso)

class TestDatiMedico : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void caricamento();
    void comportamentoCampi();
    void validazione_data();
    void validazione();
    void comune_data();
    void comune();
    void servizioSanitario_data();
    void servizioSanitario();
    void specializzazioni();
    void salvataggioTuttoONiente();
    void uscitaDalCampo_data();
    void uscitaDalCampo();
    void annulla_data();
    void annulla();
    void chiusura_data();
    void chiusura();
    void rigaMancante();
    void confermaAggiornaMedicoSelezionato();
    void modificataAltrove_data();
    void modificataAltrove();

private:
    void esegui(const QString &sql);
    void apri();
    // The default is the physician who is logged in; pass 1 to look at the administrator's row.
    QVariant campo(const QString &nome, int idMedico = 2);
    QSqlRecord rigaMedico(int idMedico);
    QStringList specializzazioniSalvate();
    QStringList specializzazioniMostrate();
    int id(const QString &sql);

    // These three members depend on each other: m_frm is built on *m_dati, and m_dati opens the
    // archive prepared by m_amb. They must be released in the opposite order, as cleanup does.
    std::unique_ptr<AmbienteTest> m_amb;
    // Owned by the fixture although it is a raw pointer: init creates it and cleanup deletes it.
    TfrmDatiStile *m_dati = nullptr;
    // Null until apri succeeds, and null again if the window never became active, so a test checks
    // it before touching any widget.
    std::unique_ptr<TfrmDatiMedico> m_frm;
    // The exact hash stored for physician 2. Comparing against it shows that saving with an empty
    // password field left the stored value alone.
    QString m_hashIniziale;
    // Both ids are looked up in the standards archive by init, so the tests do not depend on how
    // its tables are numbered.
    int m_idForli = 0;
    int m_idProvinciaFC = 0;
};

// QtTest calls this before each test function and again before each row of a data table, so no row
// sees what an earlier one saved. If a check fails here, the test function itself is not run.
void TestDatiMedico::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QVERIFY(m_amb->avvia());
    QString errore;
    QVERIFY2(m_amb->preparaArchivio(&errore), qPrintable(errore));
    m_dati = new TfrmDatiStile;
    QVERIFY2(m_dati->ApriConnessioni(), qPrintable(m_dati->ultimoErrore()));
    // Replaces the shared list with three names, which makes completion predictable: "mi" can only
    // lead to Milano.
    ElencoComuni = QStringList{QStringLiteral("Forlì"), QStringLiteral("Milano"), QStringLiteral("Roma")};

    m_idForli = m_dati->IDComuneDaNome(QStringLiteral("Forlì"));
    QVERIFY(m_idForli > 0);
    {
        // The block ends this query as soon as the id is read and leaves the name q free for the
        // clinical archive below.
        QSqlQuery q(m_dati->cnStandards());
        QVERIFY(q.exec(QStringLiteral("SELECT IDProvincia FROM Provincie WHERE SiglaProvincia = 'FC'")) && q.next());
        m_idProvinciaFC = q.value(0).toInt();
    }
    m_hashIniziale = HashPassword(kPasswordIniziale);

    // Two users: the administrator, and the physician who is logged in.
    QSqlQuery q(m_dati->cnCartellaClinica());
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO Medici (IDMedico, UserName, Password, TipoUtente, Nome, Cognome, Timbro) "
                                     "VALUES (1, 'Amministratore', ?, 0, 'Altro', 'Utente', 'Timbro altrui')")));
    q.addBindValue(HashPassword(QStringLiteral("tulimbek")));
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QVERIFY(q.prepare(QStringLiteral(
        "INSERT INTO Medici (IDMedico, UserName, Password, TipoUtente, Titolo, Nome, Cognome, CodiceFiscale, PartitaIVA,"
        " Indirizzo, Numero, CAP, IDCitta, Telefono, Email, Fax, DataLaurea, NumeroIscrizioneOrdine,"
        " IDProvinciaIscrizioneOrdine, FlagConvenzionatoSSN, IDRegioneConvenzionato, NumeroConvenzionato, CodiceASL,"
        " IDProvinciaASL, CodiceINAIL, CodiceINPS, Timbro) "
        "VALUES (2, 'dottanna', ?, 1, 'Dott.ssa', 'Anna', 'Verdi', 'VRDNNA70A41D704X', '01234567890', 'Via Roma', '12',"
        " '47121', ?, '0543 111', 'anna@example.org', '0543 222', '1995-07-14', '4567', ?, 1, 8, 1234, 'ASL 1', ?,"
        " 555, 777, ?)")));
    // The values follow the order of the question marks: password hash, home municipality,
    // province of the register, province of the ASL, stamp. Both provinces get the id of FC.
    // Adding a placeholder to the statement means adding its value at the matching position here.
    q.addBindValue(m_hashIniziale);
    q.addBindValue(m_idForli);
    q.addBindValue(m_idProvinciaFC);
    q.addBindValue(m_idProvinciaFC);
    q.addBindValue(QStringLiteral("Dott.ssa Anna Verdi\nMedico del lavoro"));
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    // Three rows belong to the physician under test and one to the administrator, so that tests
    // can notice a query that forgets to filter by physician. The order of insertion matters:
    // modificataAltrove addresses the first three rows by the ids 1, 2 and 3.
    esegui("INSERT INTO MediciSpecializzazione (IDMedico, Data, Descrizione) VALUES "
           "(2, '2001-03-10', 'Medicina del lavoro'), (2, '2005-11-02', 'Igiene'), (2, NULL, 'Tossicologia'),"
           " (1, '1999-01-01', 'Cardiologia')");
    // The dialog receives no id: it works on the user named by this global, which must therefore
    // be set before one is built.
    IDMedicoCorrente = 2;
    TipoUtenteCorrente = tuMedico;
}

// Runs after each test and each data row, also after a failure. The dialog goes first because it
// was built on *m_dati, then the module with its connections, and last the environment that holds
// the archive. The shared list and the current user are globals and would otherwise reach the next
// test.
void TestDatiMedico::cleanup()
{
    m_frm.reset();
    delete m_dati;
    m_dati = nullptr;
    m_amb.reset();
    ElencoComuni.clear();
    IDMedicoCorrente = 1;
}

// Runs one statement on the clinical archive. On failure the report carries both the driver's
// error and the SQL, since the callers pass many different statements.
void TestDatiMedico::esegui(const QString &sql)
{
    QSqlQuery q(m_dati->cnCartellaClinica());
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QStringLiteral(" ") + sql));
}

// Takes the first column of the first row from the standards archive. It gives -1 when the
// statement fails or finds nothing, a value that stays distinct from the 0 expected for an empty
// municipality.
int TestDatiMedico::id(const QString &sql)
{
    QSqlQuery q(m_dati->cnStandards());
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

// Opens the dialog without blocking and waits until its window is active, because the focus checks
// and typed keys depend on that. On a timeout it signals failure by leaving m_frm null; a failed
// check inside this helper would only end the helper, so the caller's own QVERIFY(m_frm) has to
// stop the test.
void TestDatiMedico::apri()
{
    m_frm = std::make_unique<TfrmDatiMedico>(*m_dati);
    m_frm->show();
    QApplication::setActiveWindow(m_frm.get());
    if (!QTest::qWaitForWindowActive(m_frm.get()))
        m_frm.reset();
}

// Reads the whole row as stored at this moment. Comparing two such records covers every column at
// once, so tests take one before acting and one after to prove that nothing was written. A missing
// row or a failed query gives an empty record.
QSqlRecord TestDatiMedico::rigaMedico(int idMedico)
{
    QSqlQuery q(m_dati->cnCartellaClinica());
    q.prepare(QStringLiteral("SELECT * FROM Medici WHERE IDMedico = ?"));
    q.addBindValue(idMedico);
    return q.exec() && q.next() ? q.record() : QSqlRecord();
}

// Goes back to the archive on each call, so it must not be held as a snapshot; with no such row
// the result is an invalid value.
QVariant TestDatiMedico::campo(const QString &nome, int idMedico)
{
    return rigaMedico(idMedico).value(nome);
}

// Every physician's rows as "id medico|data|descrizione", in a fixed order.
QStringList TestDatiMedico::specializzazioniSalvate()
{
    QStringList righe;
    // SQLite sorts NULL below any date, so with descending order the undated rows end each
    // physician's group. The description settles ties: among undated rows, "Ortopedia" comes
    // before "Tossicologia".
    QSqlQuery q(m_dati->cnCartellaClinica());
    if (q.exec(QStringLiteral("SELECT IDMedico, IFNULL(Data, ''), Descrizione FROM MediciSpecializzazione "
                              "ORDER BY IDMedico, Data DESC, Descrizione")))
        while (q.next())
            righe << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|')
                         + q.value(2).toString();
    return righe;
}

// Reads the grid's model in row order, as displayed text. Dates therefore appear as 02/11/2005
// here, while specializzazioniSalvate gives the same date as 2005-11-02; an undated row starts
// with the bar.
QStringList TestDatiMedico::specializzazioniMostrate()
{
    QStringList righe;
    const QAbstractItemModel *m = m_frm->grdSpecializzazioni->model();
    for (int r = 0; r < m->rowCount(); ++r)
        righe << m->index(r, TfrmDatiMedico::ColonnaData).data().toString() + QLatin1Char('|')
                     + m->index(r, TfrmDatiMedico::ColonnaDescrizione).data().toString();
    return righe;
}

// Checks that stored values arrive in their display form: the date 1995-07-14 reads 14/07/1995,
// and the ids of the municipality and of the province read "Forlì" and "FC". Filling the editors
// must not count as an edit, hence the check on Modificato at the end.
void TestDatiMedico::caricamento()
{
    MessaggiScriptati messaggi;
    apri();
    QVERIFY(m_frm);
    QCOMPARE(m_frm->windowTitle(), QStringLiteral("Dati del Medico"));
    QCOMPARE(m_frm->property("contestoAiuto").toInt(), 20);
    QCOMPARE(m_frm->txtTitolo->text(), QStringLiteral("Dott.ssa"));
    QCOMPARE(m_frm->txtNome->text(), QStringLiteral("Anna"));
    QCOMPARE(m_frm->txtCognome->text(), QStringLiteral("Verdi"));
    QCOMPARE(m_frm->txtComune->text(), QStringLiteral("Forlì"));
    QCOMPARE(m_frm->lblSiglaProvincia->text(), QStringLiteral("FC"));
    QCOMPARE(m_frm->edtDataLaurea->text(), QStringLiteral("14/07/1995"));
    QCOMPARE(m_frm->cmbProvinciaIscrizione->currentText(), QStringLiteral("FC"));
    QCOMPARE(m_frm->lblUtente->text(), QStringLiteral("dottanna (Medico)"));
    QCOMPARE(m_frm->memTimbro->toPlainText(), QStringLiteral("Dott.ssa Anna Verdi\nMedico del lavoro"));
    // Only a hash is stored: nothing of it is shown.
    QCOMPARE(m_frm->txtPassword->text(), QString());
    QCOMPARE(m_frm->txtPassword->echoMode(), QLineEdit::Password);
    QCOMPARE(m_frm->txtPassword->placeholderText(), QStringLiteral("(invariata)"));
    // Latest first, the undated last; the other user's are not there.
    QCOMPARE(specializzazioniMostrate(),
             (QStringList{"02/11/2005|Igiene", "10/03/2001|Medicina del lavoro", "|Tossicologia"}));
    QCOMPARE(m_frm->grdSpecializzazioni->currentIndex().row(), 0);
    // The municipality edit completes from the shared list.
    QVERIFY(m_frm->txtComune->completer());
    // The prefix is in lower case while the list has "Milano", so this also shows that completion
    // ignores case.
    m_frm->txtComune->completer()->setCompletionPrefix(QStringLiteral("mi"));
    QCOMPARE(m_frm->txtComune->completer()->currentCompletion(), QStringLiteral("Milano"));
    QVERIFY(!m_frm->Modificato);
    QCOMPARE(messaggi.testi(), QStringList());
}

void TestDatiMedico::comportamentoCampi()
{
    MessaggiScriptati messaggi;
    // The variant is chosen before the dialog is built. With false the health service group is
    // shown, which brings its editors into the focus loop below.
    m_amb->impostaVariante(false);
    apri();
    QVERIFY(m_frm);

    // Every editor the user can reach shows where the focus is.
    QList<QWidget *> editori;
    for (QLineEdit *e : m_frm->findChildren<QLineEdit *>())
        editori << e;
    for (QComboBox *c : m_frm->findChildren<QComboBox *>())
        editori << c;
    editori << m_frm->memTimbro;
    for (QWidget *w : std::as_const(editori)) {
        // A hidden or disabled editor cannot take the focus, so it would fail the colour check for
        // no reason.
        if (!w->isVisible() || !w->isEnabled())
            continue;
        w->setFocus();
        // For a combo box the highlight is looked up in the Button colour; the line edits and the
        // stamp carry it in Base.
        const QPalette::ColorRole ruolo = qobject_cast<QComboBox *>(w) ? QPalette::Button : QPalette::Base;
        QVERIFY2(w->palette().color(ruolo) == kColoreCampoAttivo, qPrintable(w->objectName()));
    }
    // Moving through the editors is not an edit: the dialog must still count as unchanged.
    QVERIFY(!m_frm->Modificato);

    // Tax code and VAT number in capitals whatever is typed.
    m_frm->txtCodiceFiscale->clear();
    // Typed key by key, since the conversion to capitals has to work on a user's input.
    QTest::keyClicks(m_frm->txtCodiceFiscale, QStringLiteral("vrdnna70a41d704x"));
    QCOMPARE(m_frm->txtCodiceFiscale->text(), QStringLiteral("VRDNNA70A41D704X"));
    QVERIFY(m_frm->Modificato);
    m_frm->txtPartitaIVA->clear();
    QTest::keyClicks(m_frm->txtPartitaIVA, QStringLiteral("it01234"));
    QCOMPARE(m_frm->txtPartitaIVA->text(), QStringLiteral("IT01234"));

    // The stamp holds four lines: Enter on the fourth does nothing, a pasted
    // longer text is joined into the fourth line.
    m_frm->memTimbro->clear();
    m_frm->memTimbro->setFocus();
    QTest::keyClicks(m_frm->memTimbro, QStringLiteral("Uno"));
    for (const QString &riga : {QStringLiteral("Due"), QStringLiteral("Tre"), QStringLiteral("Quattro")}) {
        QTest::keyClick(m_frm->memTimbro, Qt::Key_Return);
        QTest::keyClicks(m_frm->memTimbro, riga);
    }
    // Three lines were added to the first, so this Enter would open a fifth. It is swallowed, and
    // " bis" goes on from "Quattro".
    QTest::keyClick(m_frm->memTimbro, Qt::Key_Return);
    QTest::keyClicks(m_frm->memTimbro, QStringLiteral(" bis"));
    QCOMPARE(m_frm->memTimbro->toPlainText(), QStringLiteral("Uno\nDue\nTre\nQuattro bis"));
    m_frm->memTimbro->clear();
    // Seven lines go in, one of them empty. The first three breaks survive and the later ones
    // become spaces; the empty line leaves no double space, so d, e and f end up as "d e f".
    m_frm->memTimbro->insertPlainText(QStringLiteral("a\nb\nc\nd\ne\n\nf"));
    QCOMPARE(m_frm->memTimbro->toPlainText(), QStringLiteral("a\nb\nc\nd e f"));
    QCOMPARE(messaggi.testi(), QStringList());
}

// The rows follow the order in which the dialog checks its fields: first name, surname,
// municipality, date, password. Each row repairs the field before it and keeps the later ones
// wrong, so a change in that order shows up as a different message or a different focused editor.
void TestDatiMedico::validazione_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("cognome");
    QTest::addColumn<QString>("comune");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("senzaPassword");   // none stored before
    QTest::addColumn<QStringList>("messaggi");
    QTest::addColumn<int>("tipo");              // of the last message
    QTest::addColumn<QString>("fuoco");         // editor holding the focus afterwards; '' saved and closed

    const QString valida = QStringLiteral("01/02/2003");
    // Well formed but not a day of the calendar, so a check of the format alone would let it
    // through.
    const QString errata = QStringLiteral("31/02/2009");
    // Each row also carries the faults that come later: only the first is reported.
    QTest::newRow("nome vuoto") << "  " << "" << "Borgo Fantasma" << errata << "abc" << false
                                << QStringList{kMsgNome} << int(mtCustom) << "txtNome";
    QTest::newRow("cognome vuoto") << "Anna" << "" << "Borgo Fantasma" << errata << "abc" << false
                                   << QStringList{kMsgCognome} << int(mtCustom) << "txtCognome";
    QTest::newRow("comune sconosciuto rifiutato") << "Anna" << "Bianchi" << "Borgo Fantasma" << errata << "abc" << false
                                                  << QStringList{kMsgComune} << int(mtConfirmation) << "txtComune";
    QTest::newRow("data inesistente") << "Anna" << "Bianchi" << "Roma" << errata << "abc" << false
                                      << QStringList{kMsgData} << int(mtWarning) << "edtDataLaurea";
    // Four and five characters lie on the two sides of the minimum: this row is refused and the
    // next one is saved.
    QTest::newRow("password di 4 caratteri") << "Anna" << "Bianchi" << "Roma" << valida << "abcd" << false
                                             << QStringList{kMsgPassword} << int(mtCustom) << "txtPassword";
    // The type -1 means that no message is expected, and validazione then skips the comparison of
    // types.
    QTest::newRow("password di 5 caratteri") << "Anna" << "Bianchi" << "Roma" << valida << "abcde" << false
                                             << QStringList{} << -1 << "";
    QTest::newRow("password vuota: resta la precedente") << "Anna" << "Bianchi" << "Roma" << valida << "" << false
                                                         << QStringList{} << -1 << "";
    // An empty password field means "keep the old one", which is only acceptable if there is an
    // old one. In this row validazione clears the stored hash first, so the same input is refused.
    QTest::newRow("password vuota senza una precedente") << "Anna" << "Bianchi" << "Roma" << valida << "" << true
                                                         << QStringList{kMsgPassword} << int(mtCustom) << "txtPassword";
}

void TestDatiMedico::validazione()
{
    QFETCH(QString, nome);
    QFETCH(QString, cognome);
    QFETCH(QString, comune);
    QFETCH(QString, data);
    QFETCH(QString, password);
    QFETCH(bool, senzaPassword);
    QFETCH(QStringList, messaggi);
    QFETCH(int, tipo);
    QFETCH(QString, fuoco);

    // Has to happen before apri, so that the dialog loads a physician without a password.
    if (senzaPassword)
        esegui("UPDATE Medici SET Password = NULL WHERE IDMedico = 2");
    // Taken after the update above, so that a later difference can only come from the dialog.
    const QSqlRecord prima = rigaMedico(2);
    MessaggiScriptati risposte;
    risposte.accoda(mrNo);   // to the question on an unknown municipality
    apri();
    QVERIFY(m_frm);
    m_frm->txtNome->setText(nome);
    m_frm->txtCognome->setText(cognome);
    m_frm->txtComune->setText(comune);
    m_frm->edtDataLaurea->setText(data);
    m_frm->txtPassword->setText(password);
    QTest::mouseClick(m_frm->btConferma, Qt::LeftButton);
    QCoreApplication::processEvents();

    QCOMPARE(risposte.testi(), messaggi);
    if (tipo >= 0)
        QCOMPARE(int(risposte.mostrati().last().tipo), tipo);
    // A refused save has three effects to check together: the dialog stays open, the focus lands
    // on the editor at fault, and the stored row is identical to the one read before.
    if (!fuoco.isEmpty()) {
        QVERIFY(m_frm->isVisible());
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), fuoco);
        QCOMPARE(rigaMedico(2), prima);
        return;
    }
    QVERIFY(!m_frm->isVisible());
    QCOMPARE(m_frm->result(), int(QDialog::Accepted));
    const QSqlRecord dopo = rigaMedico(2);
    QCOMPARE(dopo.value("Cognome").toString(), cognome);
    QCOMPARE(dopo.value("IDCitta").toInt(), m_dati->IDComuneDaNome(comune));
    // The day comes first on screen: 01/02/2003 is 1 February and is stored as 2003-02-01. Swapped
    // fields would give 2003-01-02.
    QCOMPARE(dopo.value("DataLaurea").toString(), QStringLiteral("2003-02-01"));
    const QString hash = dopo.value("Password").toString();
    // With nothing typed, the stored hash must be the very same text. With a new password, the
    // stored text must not contain it, must verify against it, and must no longer verify against
    // the old one.
    if (password.isEmpty()) {
        QCOMPARE(hash, m_hashIniziale);
    } else {
        QVERIFY(!hash.contains(password));
        QVERIFY(VerificaPassword(password, hash));
        QVERIFY(!VerificaPassword(kPasswordIniziale, hash));
    }
    // The other user's row is never touched.
    QCOMPARE(campo(QStringLiteral("Cognome"), 1).toString(), QStringLiteral("Utente"));
}

// The abbreviation is checked twice: siglaDigitando while the name is being typed and sigla once
// the dialog has saved. The expected id is given as SQL, because it has to be looked up in the
// archive of the running test.
void TestDatiMedico::comune_data()
{
    QTest::addColumn<QString>("digitato");
    QTest::addColumn<QString>("siglaDigitando");
    QTest::addColumn<QString>("comuneMostrato");
    QTest::addColumn<QString>("sigla");
    QTest::addColumn<QString>("idComune");   // SQL giving the stored id

    // With no municipality the id reads back as 0, which this statement supplies without touching
    // a table.
    QTest::newRow("vuoto") << "" << "" << "" << "" << "SELECT 0";
    // Typing "milano" already shows MI; after saving, the editor holds the name as the archive
    // spells it, "Milano".
    QTest::newRow("noto") << "Roma" << "RM" << "Roma" << "RM" << "SELECT IDComune FROM Comuni WHERE Descrizione = 'Roma'";
    QTest::newRow("noto, minuscolo") << "milano" << "MI" << "Milano" << "MI"
                                     << "SELECT IDComune FROM Comuni WHERE Descrizione = 'Milano'";
}

void TestDatiMedico::comune()
{
    QFETCH(QString, digitato);
    QFETCH(QString, siglaDigitando);
    QFETCH(QString, comuneMostrato);
    QFETCH(QString, sigla);
    QFETCH(QString, idComune);

    MessaggiScriptati messaggi;
    apri();
    QVERIFY(m_frm);
    m_frm->txtComune->setFocus();
    m_frm->txtComune->selectAll();
    QTest::keyClick(m_frm->txtComune, Qt::Key_Delete);
    QTest::keyClicks(m_frm->txtComune, digitato);
    // Typing can open the completer's list, a popup that would take the input meant for the
    // dialog.
    m_frm->txtComune->completer()->popup()->hide();
    // The abbreviation follows the typing.
    QCOMPARE(m_frm->lblSiglaProvincia->text(), siglaDigitando);

    // Called directly while the focus is still in the municipality editor, so the name has to be
    // resolved by the save itself and not by leaving the field.
    m_frm->btConfermaClick();
    QCOMPARE(messaggi.testi(), QStringList());
    QVERIFY(!m_frm->isVisible());
    QCOMPARE(m_frm->txtComune->text(), comuneMostrato);
    QCOMPARE(m_frm->lblSiglaProvincia->text(), sigla);
    QCOMPARE(campo(QStringLiteral("IDCitta")).toInt(), id(idComune));
}

void TestDatiMedico::servizioSanitario_data()
{
    QTest::addColumn<bool>("occupazionale");
    QTest::newRow("edizione occupazionale") << true;
    QTest::newRow("medicina generale") << false;
}

// Saves the same physician in both variants. Where the health service group is hidden, its columns
// must come through a save untouched; where it is shown, the check box governs which editors are
// enabled and the edited values are stored.
void TestDatiMedico::servizioSanitario()
{
    QFETCH(bool, occupazionale);
    // A region the combo does not know: the hidden group must not turn it
    // into "none" behind the user's back.
    esegui("UPDATE Medici SET IDRegioneConvenzionato = 99 WHERE IDMedico = 2");
    const QStringList campiSSN{"FlagConvenzionatoSSN", "IDRegioneConvenzionato", "NumeroConvenzionato", "CodiceASL",
                               "IDProvinciaASL", "CodiceINAIL", "CodiceINPS"};
    // Read after the update above, so the record already holds region 99, the value the hidden
    // group has to preserve.
    const QSqlRecord prima = rigaMedico(2);
    m_amb->impostaVariante(occupazionale);
    MessaggiScriptati messaggi;
    apri();
    QVERIFY(m_frm);
    QCOMPARE(m_frm->grpSSN->isHidden(), occupazionale);
    QCOMPARE(m_frm->grpSSN->title(), QStringLiteral("Servizio Sanitario Nazionale"));

    if (!occupazionale) {
        QVERIFY(m_frm->chkConvenzionatoSSN->isChecked());
        QCOMPARE(m_frm->txtNumeroConvenzionato->text(), QStringLiteral("1234"));
        // The editors that follow the check box. The province of the ASL is left out because it
        // stays enabled when the box is cleared, as checked below.
        const QList<QWidget *> legati{m_frm->cmbRegioneConvenzionato, m_frm->txtNumeroConvenzionato,
                                      m_frm->txtCodiceASL, m_frm->txtCodiceINAIL, m_frm->txtCodiceINPS};
        for (QWidget *w : legati)
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
        // Clicks 8 pixels from the left edge at half height, on the box itself. A check box only
        // reacts within its indicator and label, so the centre of a wide widget could miss it.
        QTest::mouseClick(m_frm->chkConvenzionatoSSN, Qt::LeftButton, {}, QPoint(8, m_frm->chkConvenzionatoSSN->height() / 2));
        for (QWidget *w : legati)
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(m_frm->cmbProvinciaASL->isEnabled());
        // The second click ticks the box again, which enables the editors and leaves the flag to
        // be saved as 1.
        QTest::mouseClick(m_frm->chkConvenzionatoSSN, Qt::LeftButton, {}, QPoint(8, m_frm->chkConvenzionatoSSN->height() / 2));
        QVERIFY(m_frm->txtCodiceINPS->isEnabled());
        // Region 99 is not in the combo, so a known region is chosen before saving.
        m_frm->cmbRegioneConvenzionato->setCurrentIndex(m_frm->cmbRegioneConvenzionato->findText("Emilia-Romagna"));
        m_frm->txtCodiceASL->setText(QStringLiteral("ASL 2"));
        // An emptied number must be stored as NULL, not as 0; the check on CodiceINAIL below
        // relies on this.
        m_frm->txtCodiceINAIL->clear();
    }
    // An edit outside the group gives both variants something to save, so unchanged columns cannot
    // be explained by a save that did not take place.
    m_frm->txtCognome->setText(QStringLiteral("Bianchi"));
    m_frm->btConfermaClick();
    QCOMPARE(messaggi.testi(), QStringList());
    QVERIFY(!m_frm->isVisible());

    const QSqlRecord dopo = rigaMedico(2);
    QCOMPARE(dopo.value("Cognome").toString(), QStringLiteral("Bianchi"));
    if (occupazionale) {
        // Compares the seven columns one by one, so that a failure names the column that was
        // altered.
        for (const QString &c : campiSSN)
            QVERIFY2(dopo.value(c) == prima.value(c), qPrintable(c));
    } else {
        QCOMPARE(dopo.value("FlagConvenzionatoSSN").toInt(), 1);
        QCOMPARE(dopo.value("IDRegioneConvenzionato").toInt(), id("SELECT IDRegione FROM Regioni WHERE Regione = 'Emilia-Romagna'"));
        QCOMPARE(dopo.value("NumeroConvenzionato").toInt(), 1234);
        QCOMPARE(dopo.value("CodiceASL").toString(), QStringLiteral("ASL 2"));
        QCOMPARE(dopo.value("IDProvinciaASL").toInt(), m_idProvinciaFC);
        QVERIFY(dopo.value("CodiceINAIL").isNull());
        QCOMPARE(dopo.value("CodiceINPS").toInt(), 777);
    }
}

// Follows the grid through one long session: adding, deleting, dating and editing rows, then a
// single save. Each step starts from the rows the previous one left, so the row numbers used below
// depend on this order.
void TestDatiMedico::specializzazioni()
{
    MessaggiScriptati messaggi;
    apri();
    QVERIFY(m_frm);
    QTableView *griglia = m_frm->grdSpecializzazioni;

    // A new row opens on its date; a date and a description typed as the
    // user would, Tab from one to the other.
    const auto nuova = [&](const QString &data, const QString &descrizione) {
        QTest::mouseClick(m_frm->btNuovaSpecializzazione, Qt::LeftButton);
        QWidget *editor = QApplication::focusWidget();
        // A cell editor is a child of the grid's viewport, so this shows that the focus is inside
        // a cell and the keys typed next will reach it.
        QVERIFY(editor && editor->parentWidget() == griglia->viewport());
        // Only digits are typed: "15062010" shows up as 15/06/2010, so the separators are supplied
        // by the editor.
        QTest::keyClicks(editor, data);
        QTest::keyClick(editor, Qt::Key_Tab);
        editor = QApplication::focusWidget();
        QVERIFY(editor && editor->parentWidget() == griglia->viewport());
        QTest::keyClicks(editor, descrizione);
        QTest::keyClick(editor, Qt::Key_Return);
        // The grid takes the value back once the key has been handled.
        QCoreApplication::processEvents();
        QVERIFY(QApplication::focusWidget() == griglia);
    };
    nuova(QStringLiteral("15062010"), QStringLiteral("Medicina legale"));
    QVERIFY(m_frm->Modificato);
    // A date that does not exist leaves the cell empty, without a word.
    nuova(QStringLiteral("31022011"), QStringLiteral("Ortopedia"));
    QCOMPARE(messaggi.testi(), QStringList());
    // The dated row takes its place by date, latest first. The undated "Ortopedia" comes after the
    // loaded "Tossicologia", so undated rows are not in alphabetical order on screen, unlike in
    // specializzazioniSalvate.
    QCOMPARE(specializzazioniMostrate(), (QStringList{"15/06/2010|Medicina legale", "02/11/2005|Igiene",
                                                      "10/03/2001|Medicina del lavoro", "|Tossicologia", "|Ortopedia"}));

    // "Igiene": kept on No, gone on Yes.
    griglia->setCurrentIndex(griglia->model()->index(1, TfrmDatiMedico::ColonnaDescrizione));
    // Answers are used in the order queued: the first click on the delete button gets No and
    // leaves five rows, the second gets Yes.
    messaggi.accoda({mrNo, mrYes});
    QTest::mouseClick(m_frm->btEliminaSpecializzazione, Qt::LeftButton);
    QCOMPARE(m_frm->righeSpecializzazioni(), 5);
    QTest::mouseClick(m_frm->btEliminaSpecializzazione, Qt::LeftButton);
    QCOMPARE(messaggi.testi(), (QStringList{kMsgElimina, kMsgElimina}));
    QCOMPARE(messaggi.mostrati().first().tipo, mtConfirmation);
    QCOMPARE(messaggi.mostrati().first().pulsanti, Pulsanti(mbYes | mbNo));
    QCOMPARE(specializzazioniMostrate(), (QStringList{"15/06/2010|Medicina legale", "10/03/2001|Medicina del lavoro",
                                                      "|Tossicologia", "|Ortopedia"}));
    // Nothing reaches the archive before Conferma.
    QCOMPARE(specializzazioniSalvate().size(), 4);

    // A date given to a stored row keeps it the same row.
    griglia->setFocus();
    // With "Igiene" gone, row 2 is "Tossicologia", a row that is already stored without a date.
    griglia->setCurrentIndex(griglia->model()->index(2, TfrmDatiMedico::ColonnaData));
    griglia->edit(griglia->currentIndex());
    QWidget *editorData = QApplication::focusWidget();
    QVERIFY(editorData && editorData->parentWidget() == griglia->viewport());
    QTest::keyClicks(editorData, QStringLiteral("01012000"));
    QTest::keyClick(editorData, Qt::Key_Return);
    QCoreApplication::processEvents();
    // The new date is older than 10/03/2001 and dated rows precede undated ones, so the row keeps
    // its position.
    QCOMPARE(specializzazioniMostrate(), (QStringList{"15/06/2010|Medicina legale", "10/03/2001|Medicina del lavoro",
                                                      "01/01/2000|Tossicologia", "|Ortopedia"}));

    // A description being typed when Conferma is pressed is saved too.
    griglia->setCurrentIndex(griglia->model()->index(1, TfrmDatiMedico::ColonnaDescrizione));
    // The editor is left open on purpose: no Enter or Tab follows the text, so the save has to
    // collect it from the cell.
    griglia->edit(griglia->currentIndex());
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor->parentWidget() == griglia->viewport());
    QTest::keyClicks(editor, QStringLiteral("Medicina del lavoro e igiene"));
    m_frm->btConfermaClick();
    QVERIFY(!m_frm->isVisible());
    // These are the two questions about deleting; the save itself added no message.
    QCOMPARE(messaggi.testi().size(), 2);
    QCOMPARE(specializzazioniSalvate(), (QStringList{"1|1999-01-01|Cardiologia", "2|2010-06-15|Medicina legale",
                                                     "2|2001-03-10|Medicina del lavoro e igiene",
                                                     "2|2000-01-01|Tossicologia", "2||Ortopedia"}));
}

// Makes a save fail part of the way through and checks that none of it stays behind: the surname,
// the password, the deleted row and the added row go in together or not at all.
void TestDatiMedico::salvataggioTuttoONiente()
{
    // The trigger rejects each insert into the specialisations, while updates and deletions still
    // work. The failure therefore strikes a save that also has changes the archive would accept.
    esegui("CREATE TRIGGER SpecializzazioniBloccate BEFORE INSERT ON MediciSpecializzazione "
           "BEGIN SELECT RAISE(ABORT, 'archivio in sola lettura'); END");
    const QSqlRecord prima = rigaMedico(2);
    const QStringList specializzazioniPrima = specializzazioniSalvate();
    MessaggiScriptati messaggi;
    apri();
    QVERIFY(m_frm);
    m_frm->txtCognome->setText(QStringLiteral("Bianchi"));
    m_frm->txtPassword->setText(QStringLiteral("nuova123"));
    // Row 0 is "Igiene", the specialisation with the latest date.
    m_frm->grdSpecializzazioni->setCurrentIndex(m_frm->grdSpecializzazioni->model()->index(0, 0));
    messaggi.accoda(mrYes);
    m_frm->btEliminaSpecializzazioneClick();
    // The row is added and left blank. It still needs an insert, which is what sets off the
    // trigger.
    m_frm->btNuovaSpecializzazioneClick();

    m_frm->btConfermaClick();
    QVERIFY(m_frm->isVisible());
    // The first message is the question about deleting, the second is the failed save.
    QCOMPARE(messaggi.mostrati().size(), 2);
    const auto &errore = messaggi.mostrati().last();
    QCOMPARE(errore.tipo, mtError);
    QVERIFY2(errore.testo.startsWith(QStringLiteral("Impossibile salvare i dati del medico")), qPrintable(errore.testo));
    QVERIFY(errore.testo.contains(QStringLiteral("archivio in sola lettura")));
    QCOMPARE(rigaMedico(2), prima);
    QCOMPARE(specializzazioniSalvate(), specializzazioniPrima);

    // The changes are still pending: once the archive takes them, all go in.
    esegui("DROP TRIGGER SpecializzazioniBloccate");
    // Forgets the earlier messages, so the check after the second attempt sees only its own.
    messaggi.svuota();
    m_frm->btConfermaClick();
    QCOMPARE(messaggi.testi(), QStringList());
    QVERIFY(!m_frm->isVisible());
    QCOMPARE(campo(QStringLiteral("Cognome")).toString(), QStringLiteral("Bianchi"));
    QVERIFY(VerificaPassword(QStringLiteral("nuova123"), campo(QStringLiteral("Password")).toString()));
    // "Igiene" is gone, and the blank row was stored as "2||", which sorts before
    // "2||Tossicologia" because an empty description comes first.
    QCOMPARE(specializzazioniSalvate(), (QStringList{"1|1999-01-01|Cardiologia", "2|2001-03-10|Medicina del lavoro",
                                                     "2||", "2||Tossicologia"}));
}

// Each row names the editor left, the text typed in it and the widget clicked next. An invalid
// value is reported on leaving, except towards Annulla, where the dialog closes without a
// question. The column aperta says whether the window is still visible afterwards.
void TestDatiMedico::uscitaDalCampo_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<Verso>("verso");
    QTest::addColumn<QStringList>("messaggi");
    QTest::addColumn<bool>("aperta");

    QTest::newRow("data verso un campo") << "edtDataLaurea" << "31/02/2009" << Verso::Telefono
                                         << QStringList{kMsgData} << true;
    QTest::newRow("comune verso un campo") << "txtComune" << "Borgo Fantasma" << Verso::Telefono
                                           << QStringList{kMsgComune} << true;
    QTest::newRow("data valida verso un campo") << "edtDataLaurea" << "01/02/2003" << Verso::Telefono
                                                << QStringList{} << true;
    // Leaving towards Conferma validates as leaving towards any editor; the
    // message comes once all the same.
    QTest::newRow("data verso Conferma") << "edtDataLaurea" << "31/02/2009" << Verso::Conferma
                                         << QStringList{kMsgData} << true;
    QTest::newRow("comune verso Annulla") << "txtComune" << "Borgo Fantasma" << Verso::Annulla
                                          << QStringList{} << false;
}

void TestDatiMedico::uscitaDalCampo()
{
    QFETCH(QString, editor);
    QFETCH(QString, testo);
    QFETCH(Verso, verso);
    QFETCH(QStringList, messaggi);
    QFETCH(bool, aperta);

    const QSqlRecord prima = rigaMedico(2);
    MessaggiScriptati risposte;
    // Answers the question on an unknown municipality, so the name is refused and not added to the
    // archive.
    risposte.accoda(mrNo);
    apri();
    QVERIFY(m_frm);
    auto *campo = m_frm->findChild<QLineEdit *>(editor);
    QVERIFY(campo);
    campo->setFocus();
    // Existing text has to go first, or the typed text would be added to the loaded value.
    campo->selectAll();
    QTest::keyClick(campo, Qt::Key_Delete);
    QTest::keyClicks(campo, testo);
    if (auto *popup = m_frm->txtComune->completer()->popup())
        popup->hide();
    // The casts give the three branches one common type, since pointers to a line edit and to a
    // button do not convert to each other.
    QWidget *destinazione = verso == Verso::Telefono ? static_cast<QWidget *>(m_frm->txtTelefono)
                          : verso == Verso::Annulla  ? static_cast<QWidget *>(m_frm->btAnnulla)
                                                     : static_cast<QWidget *>(m_frm->btConferma);
    // The press moves the focus and so triggers the check of the field left. Handling events
    // before the release shows whether the click that follows adds a second message.
    clicUtente(destinazione);

    QCOMPARE(risposte.testi(), messaggi);
    QCOMPARE(m_frm->isVisible(), aperta);
    // After a message the focus must be back in the field at fault, not on the widget that was
    // clicked.
    if (!messaggi.isEmpty())
        QCOMPARE(QApplication::focusWidget(), campo);
    // Holds for every row of the table, the valid date included: leaving a field never writes to
    // the archive.
    QCOMPARE(rigaMedico(2), prima);
}

void TestDatiMedico::annulla_data()
{
    QTest::addColumn<bool>("dataNonValidaNelCampo");
    QTest::newRow("modifiche ovunque") << false;
    QTest::newRow("data non valida nel campo data") << true;
}

void TestDatiMedico::annulla()
{
    QFETCH(bool, dataNonValidaNelCampo);
    const QSqlRecord prima = rigaMedico(2);
    const QStringList specializzazioniPrima = specializzazioniSalvate();
    MessaggiScriptati messaggi;
    apri();
    QVERIFY(m_frm);
    // The values from here on would fail validation in several places: no first name, an unknown
    // municipality, a password of two characters. Cancelling must not report any of them.
    m_frm->txtNome->clear();
    m_frm->txtCognome->setText(QStringLiteral("Bianchi"));
    m_frm->txtComune->setText(QStringLiteral("Borgo Fantasma"));
    m_frm->txtPassword->setText(QStringLiteral("ab"));
    m_frm->memTimbro->setPlainText(QStringLiteral("Altro timbro"));
    m_frm->btNuovaSpecializzazioneClick();
    m_frm->edtDataLaurea->setFocus();
    m_frm->edtDataLaurea->selectAll();
    QTest::keyClick(m_frm->edtDataLaurea, Qt::Key_Delete);
    // Typed as digits only. The first value is 31 February, the second 1 February, so Annulla is
    // pressed once from an invalid field and once from a valid one.
    QTest::keyClicks(m_frm->edtDataLaurea, dataNonValidaNelCampo ? QStringLiteral("31022009") : QStringLiteral("01022003"));
    QVERIFY(m_frm->edtDataLaurea->hasFocus());

    clicUtente(m_frm->btAnnulla);
    QCOMPARE(messaggi.testi(), QStringList());
    QVERIFY(!m_frm->isVisible());
    QCOMPARE(m_frm->result(), int(QDialog::Rejected));
    // Cancelling also clears the changed state, so nothing counts as waiting to be saved.
    QVERIFY(!m_frm->Modificato);
    QCOMPARE(rigaMedico(2), prima);
    QCOMPARE(specializzazioniSalvate(), specializzazioniPrima);
}

// Covers each answer to the question asked when the window is closed with changes pending.
// cognomeSalvato is what the archive must hold afterwards, which is the new surname only in the
// row that saves without an error.
void TestDatiMedico::chiusura_data()
{
    QTest::addColumn<bool>("modifica");
    QTest::addColumn<QString>("cognome");
    QTest::addColumn<int>("risposta");
    QTest::addColumn<QStringList>("messaggi");
    QTest::addColumn<bool>("aperta");
    QTest::addColumn<QString>("cognomeSalvato");

    QTest::newRow("nessuna modifica") << false << "" << int(mrNone) << QStringList{} << false << "Verdi";
    QTest::newRow("Annulla resta aperta") << true << "Bianchi" << int(mrCancel) << QStringList{kMsgSalvare} << true << "Verdi";
    QTest::newRow("Sì salva") << true << "Bianchi" << int(mrYes) << QStringList{kMsgSalvare} << false << "Bianchi";
    // Yes goes through the same validation as the Conferma button. The empty surname brings a
    // second message, the window stays open, and "Verdi" remains stored.
    QTest::newRow("Sì con un errore resta aperta") << true << "" << int(mrYes) << QStringList{kMsgSalvare, kMsgCognome}
                                                   << true << "Verdi";
    QTest::newRow("No scarta") << true << "Bianchi" << int(mrNo) << QStringList{kMsgSalvare} << false << "Verdi";
}

void TestDatiMedico::chiusura()
{
    QFETCH(bool, modifica);
    QFETCH(QString, cognome);
    QFETCH(int, risposta);
    QFETCH(QStringList, messaggi);
    QFETCH(bool, aperta);
    QFETCH(QString, cognomeSalvato);

    MessaggiScriptati risposte;
    // mrNone stands for a row in which no question is expected, so no answer is queued.
    if (risposta != mrNone)
        risposte.accoda(risposta);
    apri();
    QVERIFY(m_frm);
    // Loads the physician into the shared module before the edit. The last check can then tell
    // whether a save refreshes that copy and whether a refused or discarded change leaves it
    // alone.
    m_dati->SelezionaMedico(2);
    if (modifica) {
        m_frm->txtCognome->selectAll();
        QTest::keyClick(m_frm->txtCognome, Qt::Key_Delete);
        QTest::keyClicks(m_frm->txtCognome, cognome);
    }
    // Closes the window as its title bar would, without using either button; this is the way out
    // that asks about pending changes.
    m_frm->close();

    QCOMPARE(risposte.testi(), messaggi);
    if (!messaggi.isEmpty()) {
        QCOMPARE(risposte.mostrati().first().tipo, mtConfirmation);
        // Three choices are offered here, whereas the question about deleting a specialisation has
        // only Yes and No.
        QCOMPARE(risposte.mostrati().first().pulsanti, Pulsanti(mbYes | mbNo | mbCancel));
    }
    QCOMPARE(m_frm->isVisible(), aperta);
    QCOMPARE(campo(QStringLiteral("Cognome")).toString(), cognomeSalvato);
    QCOMPARE(m_dati->Medico().value("Cognome").toString(), cognomeSalvato);
}

// The current user has no row in the archive. The dialog must report this, refuse to open and show
// nobody else's data, first when run directly and then through ApriDatiMedico.
void TestDatiMedico::rigaMancante()
{
    // init creates only physicians 1 and 2.
    IDMedicoCorrente = 9;
    const QSqlRecord altro = rigaMedico(1);
    const QStringList specializzazioniPrima = specializzazioniSalvate();
    MessaggiScriptati messaggi;
    TfrmDatiMedico finestra(*m_dati);
    // Should the window stay open, the test must not hang on it.
    bool rimastaAperta = false;
    // exec blocks until the dialog ends, so a way out has to be scheduled first. If it is needed,
    // it ends the dialog with Accepted, which the check for Rejected below turns into a failure.
    QTimer::singleShot(3000, &finestra, [&] {
        rimastaAperta = finestra.isVisible();
        finestra.done(QDialog::Accepted);
    });
    QCOMPARE(finestra.exec(), int(QDialog::Rejected));
    QVERIFY(!rimastaAperta);
    QCOMPARE(messaggi.testi(), QStringList{QStringLiteral("errore nuovo medico")});
    QCOMPARE(messaggi.mostrati().first().tipo, mtCustom);
    // No other user's data shown.
    QCOMPARE(finestra.txtNome->text(), QString());
    QCOMPARE(finestra.lblUtente->text(), QString());
    QCOMPARE(finestra.memTimbro->toPlainText(), QString());
    // The archive does contain specialisations of other physicians, so an empty grid shows that
    // they were filtered out.
    QCOMPARE(finestra.righeSpecializzazioni(), 0);
    QCOMPARE(rigaMedico(1), altro);
    QCOMPARE(specializzazioniSalvate(), specializzazioniPrima);

    // The same through the opener the program uses.
    messaggi.svuota();
    // The receiver of the second timer. When it goes out of scope a pending shot is dropped, so
    // the lambda cannot run after the locals it refers to are gone.
    QObject guardia;
    QTimer::singleShot(3000, &guardia, [&] {
        // ApriDatiMedico hands out no pointer to its window, so one left open has to be found as
        // the active modal widget.
        if (QWidget *w = QApplication::activeModalWidget()) {
            rimastaAperta = true;
            w->close();
        }
    });
    ApriDatiMedico(*m_dati);
    QVERIFY(!rimastaAperta);
    QCOMPARE(messaggi.testi(), QStringList{QStringLiteral("errore nuovo medico")});
}

// Checks that a save made through ApriDatiMedico reaches the copy of the physician held by the
// shared module. The physician is selected once, before the dialog opens, and not selected again,
// so the new surname and the shorter list must come from the save.
void TestDatiMedico::confermaAggiornaMedicoSelezionato()
{
    QVERIFY(m_dati->SelezionaMedico(2));
    QCOMPARE(m_dati->SpecializzazioniMedico().size(), 3);
    MessaggiScriptati messaggi;
    // The answer to the question about deleting, queued now because the dialog keeps control until
    // it closes.
    messaggi.accoda(mrYes);
    bool modale = false;
    QuandoModale([&](QWidget *w) {
        auto *frm = qobject_cast<TfrmDatiMedico *>(w);
        QVERIFY(frm);
        // Set from inside the callback, so the check after the dialog closes also proves that the
        // callback got this far.
        modale = frm->isModal();
        frm->txtCognome->selectAll();
        QTest::keyClicks(frm->txtCognome, QStringLiteral("Bianchi"));
        frm->grdSpecializzazioni->setCurrentIndex(frm->grdSpecializzazioni->model()->index(0, 0));
        QTest::mouseClick(frm->btEliminaSpecializzazione, Qt::LeftButton);
        QTest::mouseClick(frm->btConferma, Qt::LeftButton);
    });
    ApriDatiMedico(*m_dati);
    QVERIFY(modale);
    QCOMPARE(messaggi.testi(), QStringList{kMsgElimina});
    QCOMPARE(campo(QStringLiteral("Cognome")).toString(), QStringLiteral("Bianchi"));
    QCOMPARE(m_dati->Medico().value("Cognome").toString(), QStringLiteral("Bianchi"));
    // Three specialisations were loaded and the first, "Igiene", was deleted.
    QCOMPARE(m_dati->SpecializzazioniMedico().size(), 2);
}

// Pairs an action in this window with a write from elsewhere. A save is refused if a row it has to
// write was changed or deleted in the meantime. The surname is edited in each case, so a change to
// the physician's row always collides, while a specialisation only does so if it was edited or
// deleted here too.
void TestDatiMedico::modificataAltrove_data()
{
    QTest::addColumn<QString>("qui");        // what this window does besides a new surname
    QTest::addColumn<QString>("altrove");    // what another workstation writes after the window read the rows
    QTest::addColumn<QString>("rifiutato");  // the row the refusal names; empty: saved
    QTest::addColumn<QStringList>("specializzazioni");  // when saved

    // The list as init stores it. In rows that expect a refusal it is only a filler, because
    // modificataAltrove then compares with the archive as the other workstation left it.
    const QStringList iniziali{"1|1999-01-01|Cardiologia", "2|2005-11-02|Igiene", "2|2001-03-10|Medicina del lavoro",
                               "2||Tossicologia"};
    // Specialisations 1 "Medicina del lavoro", 2 "Igiene", 3 "Tossicologia".
    QTest::newRow("nessuno altrove") << "" << "" << "" << iniziali;
    // The refusal names the physician as loaded, "Anna Verdi", although "Bianchi" is already typed
    // in the window.
    QTest::newRow("medico cambiato altrove")
        << "" << "UPDATE Medici SET Telefono = '0543 999' WHERE IDMedico = 2" << "i dati del medico «Anna Verdi»" << iniziali;
    QTest::newRow("medico cancellato altrove")
        << "" << "DELETE FROM Medici WHERE IDMedico = 2" << "i dati del medico «Anna Verdi»" << iniziali;
    // Here too the name is the one this window read, "Igiene", and not the "Igiene pubblica"
    // written elsewhere.
    QTest::newRow("eliminata qui, cambiata altrove")
        << "elimina Igiene" << "UPDATE MediciSpecializzazione SET Descrizione = 'Igiene pubblica' WHERE ID = 2"
        << "la specializzazione «Igiene»" << iniziali;
    // Editing the description here does not change the name in the message, which remains
    // "Medicina del lavoro".
    QTest::newRow("cambiata qui, cancellata altrove")
        << "modifica Medicina del lavoro" << "DELETE FROM MediciSpecializzazione WHERE ID = 1"
        << "la specializzazione «Medicina del lavoro»" << iniziali;
    QTest::newRow("eliminata qui, nessuno altrove")
        << "elimina Igiene" << "" << ""
        << QStringList{"1|1999-01-01|Cardiologia", "2|2001-03-10|Medicina del lavoro", "2||Tossicologia"};
    // A row the window left alone is not written: the other's change stays.
    QTest::newRow("lasciata qui, cambiata altrove")
        << "" << "UPDATE MediciSpecializzazione SET Descrizione = 'Tossicologia clinica' WHERE ID = 3" << ""
        << QStringList{"1|1999-01-01|Cardiologia", "2|2005-11-02|Igiene", "2|2001-03-10|Medicina del lavoro",
                       "2||Tossicologia clinica"};
}

// Another workstation changes or deletes the physician's row, or one of his
// specialisations, after the window read them: the save writes nothing,
// names the row and the window stays open with what the user typed.
void TestDatiMedico::modificataAltrove()
{
    QFETCH(QString, qui);
    QFETCH(QString, altrove);
    QFETCH(QString, rifiutato);
    QFETCH(QStringList, specializzazioni);
    MessaggiScriptati messaggi;
    apri();
    QVERIFY(m_frm);
    m_frm->txtCognome->setText(QStringLiteral("Bianchi"));
    QAbstractItemModel *griglia = m_frm->grdSpecializzazioni->model();
    // Grid rows follow the dates and not the ids: row 0 is "Igiene" with id 2, row 1 is "Medicina
    // del lavoro" with id 1.
    if (qui == "elimina Igiene") {
        m_frm->grdSpecializzazioni->setCurrentIndex(griglia->index(0, TfrmDatiMedico::ColonnaData));
        messaggi.accoda(mrYes);
        m_frm->btEliminaSpecializzazioneClick();
    } else if (qui == "modifica Medicina del lavoro") {
        QVERIFY(griglia->setData(griglia->index(1, TfrmDatiMedico::ColonnaDescrizione), QStringLiteral("Medicina legale")));
    }
    // Taken after the edits made here, to check later that a refused save leaves them in the grid.
    const QStringList mostrate = specializzazioniMostrate();

    if (!altrove.isEmpty()) {
        // The write has to come after apri, once the window has read its rows, and before the
        // save. Otherwise there would be no conflict to detect.
        AltraPostazione altra(m_dati->cnCartellaClinica());
        QVERIFY2(altra.esegui(altrove), qPrintable(altra.errore()));
    }
    // Read after the other workstation's write, so the final comparison accepts that write and
    // rejects any trace of this window's save.
    const QSqlRecord medicoPrima = rigaMedico(2);
    const QStringList specializzazioniPrima = specializzazioniSalvate();
    // Removes the question about deleting, so the count below covers only what the save reports.
    messaggi.svuota();
    m_frm->btConfermaClick();

    if (rifiutato.isEmpty()) {
        QCOMPARE(messaggi.testi(), QStringList());
        QVERIFY(!m_frm->isVisible());
        QCOMPARE(campo(QStringLiteral("Cognome")).toString(), QStringLiteral("Bianchi"));
        QCOMPARE(specializzazioniSalvate(), specializzazioni);
        return;
    }
    QCOMPARE(messaggi.mostrati().size(), 1);
    QCOMPARE(messaggi.mostrati().first().tipo, mtWarning);
    const QString testo = messaggi.testi().first();
    // Checks the start of the sentence with its colon, for example "Impossibile salvare la
    // specializzazione «Igiene»: ", and then that the reason mentions another workstation.
    QVERIFY2(testo.startsWith(QStringLiteral("Impossibile salvare ") + rifiutato + QStringLiteral(": ")), qPrintable(testo));
    QVERIFY2(testo.contains(QStringLiteral("un'altra postazione")), qPrintable(testo));
    // Nothing written: the archive is as the other workstation left it.
    QCOMPARE(rigaMedico(2), medicoPrima);
    QCOMPARE(specializzazioniSalvate(), specializzazioniPrima);
    QVERIFY(m_frm->isVisible());
    // The edits still count as pending, so the window has not mistaken the refused save for a
    // completed one.
    QVERIFY(m_frm->Modificato);
    QCOMPARE(m_frm->txtCognome->text(), QStringLiteral("Bianchi"));
    QCOMPARE(specializzazioniMostrate(), mostrate);
}

// Supplies the application object the widgets need and runs the private slots in the order they
// are declared. The .moc file is included because the class with Q_OBJECT is defined in this
// source and not in a header.
QTEST_MAIN(TestDatiMedico)
#include "tst_datimedico.moc"
