/*
 * Drives the users window, the new-user dialog, the administrator's password dialog and the login
 * with simulated mouse and keyboard input, then compares what the grid shows with what the Medici
 * table holds. init prepares an archive with three users before each data row and cleanup takes it
 * down, so a test may alter or empty the table. Edits stay pending in the window until btConferma
 * writes them, hence the checks of the table on both sides of that click. Answers to message boxes
 * are queued in m_msg, and handlers for modal dialogs given to QuandoModale, before the click that
 * needs them.
 */
#include "core/archivi/DatiStile.h"
#include "core/utenti/FrmGestioneUtenti.h"
#include "core/utenti/FrmLogin.h"
#include "core/utenti/FrmPasswordAmministratore.h"
#include "core/utenti/FrmNuovoUtente.h"
#include "core/utenti/ModelloUtenti.h"
#include "core/avvio/Globali.h"
#include "core/utenti/Password.h"
#include "core/utenti/Utenti.h"
#include "platform/Messaggi.h"
#include "AltraPostazione.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

Q_DECLARE_METATYPE(TipoDialogo)

namespace {
// Message texts are compared whole, so both constants have to match the window's wording character
// for character.
const QString kEliminare = QStringLiteral("Vuoi eliminare l'Utente selezionato?");
const QString kSalvare = QStringLiteral("Voui Salvare le modifiche ?");
}

// The users window and the new-user dialog over a real archive holding an
// administrator (not under the default name), a physician and a secretary.
class TestGestioneUtenti : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void controlliNuovoUtente_data();
    void controlliNuovoUtente();
    void tipoUtenteDallaPosizione_data();
    void tipoUtenteDallaPosizione();
    void nomiControllatiSulleRighePendenti();
    void eliminazione_data();
    void eliminazione();
    void annullaScartaLeModifiche();
    void chiusuraConModifiche_data();
    void chiusuraConModifiche();
    void confermaNonRiuscitaNonScriveNulla();
    void riservataAllAmministratore();
    void modificataAltrove_data();
    void modificataAltrove();
    void passwordCifrataDopoUnaModificaAltrove_data();
    void passwordCifrataDopoUnaModificaAltrove();
    void passwordPredefinitaCambiataAlPrimoUtente_data();
    void passwordPredefinitaCambiataAlPrimoUtente();

private:
    void esegui(const QString &sql);
    QStringList utentiArchivio();
    static QStringList righeGriglia(const TfrmGestioneUtenti &w);
    void mostra(QWidget &finestra);
    void selezionaRiga(TfrmGestioneUtenti &w, const QString &nome);
    // "Nuovo" with the dialog filled in and confirmed.
    void aggiungi(TfrmGestioneUtenti &w, const QString &nome, const QString &password, int posizioneTipo = 0);
    static void compila(QWidget *dialogo, const QString &nome, const QString &password, const QString &ripeti);

    // m_dati holds connections to the archive that m_amb prepares, so it has to be deleted while
    // m_amb is still alive; cleanup does this explicitly instead of relying on member order.
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
    TfrmDatiStile *m_dati = nullptr;
    // The seeded users as "name:type" in IDMedico order, the form utentiArchivio returns. Tests
    // compare against it to show that nothing was written, or append to it for an added user.
    QStringList m_iniziali;
};

// QtTest runs this before each data row, not once per test function. The archive has to be
// prepared before ApriConnessioni can open it, and the closing comparison stops a row from running
// on a table that does not hold exactly the three seeded users.
void TestGestioneUtenti::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QVERIFY(m_amb->avvia());
    QString errore;
    QVERIFY2(m_amb->preparaArchivio(&errore), qPrintable(errore));
    m_dati = new TfrmDatiStile;
    QVERIFY(m_dati->ApriConnessioni());
    m_msg = std::make_unique<MessaggiScriptati>();
    QSqlQuery q(m_dati->cnCartellaClinica());
    q.prepare("INSERT INTO Medici (UserName, Password, TipoUtente) VALUES (?, ?, ?)");
    // The order matters: it gives the IDMedico order, so Rossi01 is at index 1 wherever users are
    // read in that order. The numbers are the stored types, which the grid shows as Amministratore
    // for 0, Medico for 1 and Segretaria for 2.
    const QList<std::pair<QString, int>> utenti{{"Capo Studio", 0}, {"Rossi01", 1}, {"Bianchi1", 2}};
    for (const auto &[nome, tipo] : utenti) {
        // The query is prepared once; each exec starts the positional binding again, so the three
        // values of every pass fill the same three placeholders.
        q.addBindValue(nome);
        q.addBindValue(HashPassword("password1"));
        q.addBindValue(tipo);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    m_iniziali = QStringList{"Capo Studio:0", "Rossi01:1", "Bianchi1:2"};
    QCOMPARE(utentiArchivio(), m_iniziali);
    // This is a global that outlives a test: one test sets it to tuMedico and a login is expected
    // to set it too. Setting it here keeps each row independent of the one before.
    TipoUtenteCorrente = tuAmministratore;
}

// Takes things down in the reverse of the order in init, with the connections going before the
// environment. Deleting a null m_dati does nothing, so this also holds when init stopped before
// creating it.
void TestGestioneUtenti::cleanup()
{
    m_msg.reset();
    delete m_dati;
    m_dati = nullptr;
    m_amb.reset();
}

// A QVERIFY that fails inside a helper returns from the helper only. The test is marked as failed,
// but the calling function goes on with its next statement; the same is true of mostra and
// selezionaRiga.
void TestGestioneUtenti::esegui(const QString &sql)
{
    QSqlQuery q(m_dati->cnCartellaClinica());
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + " " + sql));
}

// Gives one "name:type" string per user, such as "Rossi01:1", with the type as the stored number.
// A query that fails yields an empty list, the same as an empty table.
QStringList TestGestioneUtenti::utentiArchivio()
{
    QStringList righe;
    QSqlQuery q(m_dati->cnCartellaClinica());
    if (q.exec("SELECT UserName, TipoUtente FROM Medici ORDER BY IDMedico"))
        while (q.next())
            righe << q.value(0).toString() + ':' + q.value(1).toString();
    return righe;
}

// Reads the display text of the first two columns, so the type appears as a word: "Rossi01:Medico"
// here against "Rossi01:1" from utentiArchivio. Pending rows are included, which is how tests tell
// pending from saved.
QStringList TestGestioneUtenti::righeGriglia(const TfrmGestioneUtenti &w)
{
    const QAbstractItemModel *m = w.grUtenti->model();
    QStringList righe;
    for (int r = 0; r < m->rowCount(); ++r)
        righe << m->index(r, 0).data().toString() + ':' + m->index(r, 1).data().toString();
    return righe;
}

// Waiting for activation matters to the checks on keyboard focus, since QApplication::focusWidget
// returns a widget only when a window of the application has the focus.
void TestGestioneUtenti::mostra(QWidget &finestra)
{
    finestra.show();
    QApplication::setActiveWindow(&finestra);
    QVERIFY(QTest::qWaitForWindowActive(&finestra));
}

// Clicks the middle of the name cell as a user would, so the window has to be shown first for the
// cell to have a place in the viewport. The match is exact and case-sensitive; a name not in the
// grid fails the test.
void TestGestioneUtenti::selezionaRiga(TfrmGestioneUtenti &w, const QString &nome)
{
    const QAbstractItemModel *m = w.grUtenti->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        const QModelIndex i = m->index(r, 0);
        if (i.data().toString() == nome) {
            QTest::mouseClick(w.grUtenti->viewport(), Qt::LeftButton, {}, w.grUtenti->visualRect(i).center());
            QCOMPARE(w.grUtenti->currentIndex().row(), r);
            return;
        }
    }
    QFAIL(qPrintable("riga assente: " + nome));
}

// Looks the fields up by object name because the handlers of modal dialogs receive a plain
// QWidget. Typing adds to what a field already holds, so the fields are expected to be empty.
void TestGestioneUtenti::compila(QWidget *dialogo, const QString &nome, const QString &password, const QString &ripeti)
{
    QTest::keyClicks(dialogo->findChild<QLineEdit *>("edNomeUtente"), nome);
    QTest::keyClicks(dialogo->findChild<QLineEdit *>("edPassword"), password);
    QTest::keyClicks(dialogo->findChild<QLineEdit *>("edRipetiPassword"), ripeti);
}

// The handler is registered before the click because the click opens a modal dialog and returns
// only once that is closed. posizioneTipo counts presses of the Down key from the entry proposed
// at first: 0 keeps Medico, 1 moves to Segretaria. Acceptance is not checked here, so callers look
// at the grid.
void TestGestioneUtenti::aggiungi(TfrmGestioneUtenti &w, const QString &nome, const QString &password, int posizioneTipo)
{
    QuandoModale([&](QWidget *d) {
        compila(d, nome, password, password);
        auto *tipo = d->findChild<QComboBox *>("cbTipoUtente");
        for (int i = 0; i < posizioneTipo; ++i)
            QTest::keyClick(tipo, Qt::Key_Down);
        QTest::mouseClick(d->findChild<QPushButton *>("btConferma"), Qt::LeftButton);
    });
    QTest::mouseClick(w.btNuovo, Qt::LeftButton);
}

// The rows with two mistakes fix the order of the checks: empty name, different passwords, short
// name, short password, existing name. For example "Ver" with "abc" and "abd" breaks three rules
// and must report only the different passwords, while "rossi01" with "abc" must report the short
// password before the existing name.
void TestGestioneUtenti::controlliNuovoUtente_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("ripeti");
    QTest::addColumn<QString>("messaggio");   // '' when the user is accepted
    QTest::addColumn<QString>("campo");

    const QString vuoto = "Inserire il Nome Utente!";
    const QString diverse = "Le Password inserite sono diverse!";
    const QString nomeCorto = "Il Nome Utente deve essere almeno di 6 caratteri!";
    const QString passwordCorta = "La Password deve essere almeno di 6 caratteri!";
    const QString esiste = "Il Nome Utente inserito esiste già nell'archivio!";
    QTest::newRow("nome vuoto") << "" << "segreta1" << "segreta1" << vuoto << "edNomeUtente";
    QTest::newRow("sei spazi") << "      " << "segreta1" << "segreta1" << vuoto << "edNomeUtente";
    QTest::newRow("vuoto e password diverse") << "" << "abc" << "abd" << vuoto << "edNomeUtente";
    QTest::newRow("password diverse") << "Verdi01" << "segreta1" << "Segreta1" << diverse << "edRipetiPassword";
    QTest::newRow("nome corto e password diverse") << "Ver" << "abc" << "abd" << diverse << "edRipetiPassword";
    QTest::newRow("cinque caratteri, password lunga") << "Verdi" << "passwordlunghissima" << "passwordlunghissima"
                                                      << nomeCorto << "edNomeUtente";
    QTest::newRow("nome corto e password corta") << "Ver" << "abc" << "abc" << nomeCorto << "edNomeUtente";
    QTest::newRow("password di cinque") << "Verdi01" << "abcde" << "abcde" << passwordCorta << "edPassword";
    QTest::newRow("esistente in altro caso") << "ROSSI01" << "segreta1" << "segreta1" << esiste << "edNomeUtente";
    // The search for an existing name ignores both case and outer spaces, so this matches the
    // seeded Rossi01.
    QTest::newRow("esistente con spazi ai lati") << " rossi01 " << "segreta1" << "segreta1" << esiste << "edNomeUtente";
    QTest::newRow("esistente con password corta") << "rossi01" << "abc" << "abc" << passwordCorta << "edPassword";
    // Spaces count towards the length: two spaces and four letters make six, so the name is
    // accepted. A name of spaces alone, as in the second row, is treated as empty whatever its
    // length.
    QTest::newRow("sei caratteri spazi inclusi") << "  Ross" << "segreta1" << "segreta1" << "" << "";
    QTest::newRow("sei caratteri esatti") << "Verdi1" << "sei666" << "sei666" << "" << "";
}

void TestGestioneUtenti::controlliNuovoUtente()
{
    QFETCH(QString, nome);
    QFETCH(QString, password);
    QFETCH(QString, ripeti);
    QFETCH(QString, messaggio);
    QFETCH(QString, campo);

    // The dialog is opened directly on a loaded model, without the users window, so the test sees
    // what it does to the model alone. Accepting adds a row there and leaves the table as it was,
    // which the last comparison checks for both outcomes.
    TModelloUtenti utenti;
    QVERIFY(utenti.Carica(m_dati->cnCartellaClinica()));
    TfrmNuovoUtente dialogo(utenti);
    mostra(dialogo);
    QCOMPARE(dialogo.windowTitle(), QStringLiteral("Nuovo Utente"));
    QCOMPARE(dialogo.edPassword->echoMode(), QLineEdit::Password);
    QCOMPARE(dialogo.edRipetiPassword->echoMode(), QLineEdit::Password);
    compila(&dialogo, nome, password, ripeti);
    // Puts the focus away from the three text fields, so the later check on the focused widget
    // passes only if the refusal itself moved it to the field at fault.
    dialogo.cbTipoUtente->setFocus();
    QTest::mouseClick(dialogo.btConferma, Qt::LeftButton);

    if (messaggio.isEmpty()) {
        QVERIFY2(m_msg->testi().isEmpty(), qPrintable(m_msg->testi().join('|')));
        QVERIFY(dialogo.Confermato);
        QVERIFY(!dialogo.isVisible());
        QCOMPARE(utenti.rowCount(), 4);
        // Seeded users take indexes 0 to 2, so the new one is at 3. Its IDMedico is 0 because it
        // has no row in the table yet, its name is kept exactly as typed, outer spaces included,
        // and its password is already stored as a hash.
        const Utente &nuovo = utenti.utente(3);
        QCOMPARE(nuovo.UserName, nome);
        QCOMPARE(nuovo.IDMedico, 0);
        QVERIFY(VerificaPassword(password, nuovo.Password));
    } else {
        QCOMPARE(m_msg->testi(), QStringList{messaggio});
        QCOMPARE(m_msg->mostrati().first().tipo, mtWarning);
        QCOMPARE(m_msg->mostrati().first().pulsanti, Pulsanti(mbOK));
        QVERIFY(dialogo.isVisible());
        QVERIFY(!dialogo.Confermato);
        QCOMPARE(QApplication::focusWidget()->objectName(), campo);
        QCOMPARE(utenti.rowCount(), 3);
    }
    QCOMPARE(utentiArchivio(), m_iniziali);
}

// The combo box does not start from the administrator, so the stored type is the position plus
// one: position 0 gives 1 and position 1 gives 2.
void TestGestioneUtenti::tipoUtenteDallaPosizione_data()
{
    QTest::addColumn<int>("posizione");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("testo");
    QTest::newRow("Medico") << 0 << 1 << "Medico";
    QTest::newRow("Segretaria") << 1 << 2 << "Segretaria";
}

void TestGestioneUtenti::tipoUtenteDallaPosizione()
{
    QFETCH(int, posizione);
    QFETCH(int, tipo);
    QFETCH(QString, testo);
    TfrmGestioneUtenti w(*m_dati);
    mostra(w);
    QCOMPARE(w.windowTitle(), QStringLiteral("Gestione Utenti"));
    QCOMPARE(righeGriglia(w), (QStringList{"Capo Studio:Amministratore", "Rossi01:Medico", "Bianchi1:Segretaria"}));

    // The first opening only reads the proposed type and closes the dialog unconfirmed, which must
    // leave the window without pending changes.
    QString tipoProposto;
    QuandoModale([&](QWidget *d) { tipoProposto = d->findChild<QComboBox *>("cbTipoUtente")->currentText(); d->close(); });
    QTest::mouseClick(w.btNuovo, Qt::LeftButton);
    QCOMPARE(tipoProposto, QStringLiteral("Medico"));
    QVERIFY(!w.Modificato);

    aggiungi(w, "Verdi01", "segreta1", posizione);
    QCOMPARE(righeGriglia(w).last(), "Verdi01:" + testo);
    QCOMPARE(utentiArchivio(), m_iniziali);

    QTest::mouseClick(w.btConferma, Qt::LeftButton);
    QVERIFY2(m_msg->testi().isEmpty(), qPrintable(m_msg->testi().join('|')));
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(utentiArchivio(), m_iniziali + QStringList{"Verdi01:" + QString::number(tipo)});
    // Reads the password column directly, since utentiArchivio does not return it: the stored text
    // must differ from what was typed and still verify against it.
    QSqlQuery q(m_dati->cnCartellaClinica());
    QVERIFY(q.exec("SELECT Password FROM Medici WHERE UserName = 'Verdi01'") && q.next());
    QVERIFY(q.value(0).toString() != "segreta1");
    QVERIFY(VerificaPassword("segreta1", q.value(0).toString()));
}

void TestGestioneUtenti::nomiControllatiSulleRighePendenti()
{
    TfrmGestioneUtenti w(*m_dati);
    mostra(w);
    aggiungi(w, "Verdi01", "segreta1");
    QVERIFY(w.Modificato);

    // A user added a moment ago counts as existing.
    QuandoModale([&](QWidget *d) {
        compila(d, "VERDI01", "segreta2", "segreta2");
        QTest::mouseClick(d->findChild<QPushButton *>("btConferma"), Qt::LeftButton);
        QVERIFY(d->isVisible());
        QTest::mouseClick(d->findChild<QPushButton *>("btAnnulla"), Qt::LeftButton);
    });
    QTest::mouseClick(w.btNuovo, Qt::LeftButton);
    QCOMPARE(m_msg->testi(), QStringList{"Il Nome Utente inserito esiste già nell'archivio!"});

    // A user deleted a moment ago does not.
    selezionaRiga(w, "Bianchi1");
    m_msg->accoda(mrYes);
    QTest::mouseClick(w.btElimina, Qt::LeftButton);
    aggiungi(w, "bianchi1", "segreta3", 1);
    // The two messages are the refusal of the duplicate name and the question about the deletion.
    // A third would mean that adding the name just deleted had been refused.
    QCOMPARE(m_msg->testi().size(), 2);
    QCOMPARE(righeGriglia(w), (QStringList{"Capo Studio:Amministratore", "Rossi01:Medico", "Verdi01:Medico",
                                           "bianchi1:Segretaria"}));

    QTest::mouseClick(w.btConferma, Qt::LeftButton);
    QVERIFY(!w.isVisible());
    // The name added again is stored as a new row with its new spelling, so it comes after Verdi01
    // in IDMedico order instead of taking the place of the deleted Bianchi1.
    QCOMPARE(utentiArchivio(), (QStringList{"Capo Studio:0", "Rossi01:1", "Verdi01:1", "bianchi1:2"}));
}

void TestGestioneUtenti::eliminazione_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<int>("risposta");        // -1: the message offers nothing to answer
    QTest::addColumn<QString>("messaggio");
    // The button set travels as unsigned, a type that test columns accept without registration,
    // and is turned back into Pulsanti for the comparison.
    QTest::addColumn<unsigned>("pulsanti");
    QTest::addColumn<bool>("eliminato");
    QTest::newRow("amministratore, qualunque nome") << "Capo Studio" << -1
                                                    << "L'Amministratore non può essere cancellato" << unsigned(mbOK) << false;
    QTest::newRow("confermata") << "Rossi01" << int(mrYes) << kEliminare << unsigned(mbYes | mbNo) << true;
    QTest::newRow("rifiutata") << "Rossi01" << int(mrNo) << kEliminare << unsigned(mbYes | mbNo) << false;
}

void TestGestioneUtenti::eliminazione()
{
    QFETCH(QString, nome);
    QFETCH(int, risposta);
    QFETCH(QString, messaggio);
    QFETCH(unsigned, pulsanti);
    QFETCH(bool, eliminato);

    TfrmGestioneUtenti w(*m_dati);
    mostra(w);
    selezionaRiga(w, nome);
    // An answer is queued only when a question is expected; the message about the administrator
    // has just an OK button.
    if (risposta >= 0)
        m_msg->accoda(risposta);
    QTest::mouseClick(w.btElimina, Qt::LeftButton);
    QCOMPARE(m_msg->testi(), QStringList{messaggio});
    QCOMPARE(m_msg->mostrati().first().tipo, mtConfirmation);
    QCOMPARE(m_msg->mostrati().first().pulsanti, Pulsanti(pulsanti));
    QCOMPARE(righeGriglia(w).join('|').contains(nome + ':'), !eliminato);
    QCOMPARE(w.Modificato, eliminato);
    QCOMPARE(utentiArchivio(), m_iniziali);

    // Confirming is also tried in the rows where nothing was deleted: the window must still close
    // and leave the table unchanged.
    QTest::mouseClick(w.btConferma, Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QStringList attesi = m_iniziali;
    // removeAll compares whole strings, and the only user deleted by the data rows is Rossi01, of
    // type 1, so the entry removed is "Rossi01:1".
    if (eliminato)
        attesi.removeAll(nome + ":1");
    QCOMPARE(utentiArchivio(), attesi);
}

void TestGestioneUtenti::annullaScartaLeModifiche()
{
    TfrmGestioneUtenti w(*m_dati);
    mostra(w);
    aggiungi(w, "Verdi01", "segreta1");
    aggiungi(w, "Neri0001", "segreta2", 1);
    selezionaRiga(w, "Rossi01");
    m_msg->accoda(mrYes);
    QTest::mouseClick(w.btElimina, Qt::LeftButton);
    // Three seeded users plus two added, less one deleted, leaves four rows in the grid while the
    // table still has its three.
    QCOMPARE(righeGriglia(w).size(), 4);

    QTest::mouseClick(w.btAnnulla, Qt::LeftButton);
    QCOMPARE(m_msg->testi(), QStringList{kEliminare});   // no closing question
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QCOMPARE(utentiArchivio(), m_iniziali);
}

void TestGestioneUtenti::chiusuraConModifiche_data()
{
    QTest::addColumn<int>("risposta");
    QTest::addColumn<bool>("aperta");
    QTest::addColumn<bool>("scritto");
    QTest::newRow("Sì") << int(mrYes) << false << true;
    QTest::newRow("No") << int(mrNo) << false << false;
    QTest::newRow("Annulla") << int(mrCancel) << true << false;
}

void TestGestioneUtenti::chiusuraConModifiche()
{
    QFETCH(int, risposta);
    QFETCH(bool, aperta);
    QFETCH(bool, scritto);

    TfrmGestioneUtenti w(*m_dati);
    mostra(w);
    aggiungi(w, "Verdi01", "segreta1");
    // The answer has to be waiting before close is called, because the question is asked during
    // that call. Cancel must then keep the window open with its changes.
    m_msg->accoda(risposta);
    w.close();
    QCOMPARE(m_msg->testi(), QStringList{kSalvare});
    QCOMPARE(m_msg->mostrati().first().tipo, mtConfirmation);
    QCOMPARE(m_msg->mostrati().first().pulsanti, Pulsanti(mbYes | mbNo | mbCancel));
    QCOMPARE(w.isVisible(), aperta);
    QCOMPARE(utentiArchivio(), scritto ? m_iniziali + QStringList{"Verdi01:1"} : m_iniziali);

    if (aperta) {
        // Still pending: "Conferma" writes them.
        QCOMPARE(righeGriglia(w).last(), QStringLiteral("Verdi01:Medico"));
        QTest::mouseClick(w.btConferma, Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QCOMPARE(utentiArchivio(), m_iniziali + QStringList{"Verdi01:1"});
    }

    // With nothing pending nothing is asked.
    m_msg->svuota();
    TfrmGestioneUtenti intatta(*m_dati);
    mostra(intatta);
    intatta.close();
    QVERIFY(!intatta.isVisible());
    QVERIFY(m_msg->testi().isEmpty());
}

void TestGestioneUtenti::confermaNonRiuscitaNonScriveNulla()
{
    // The trigger makes SQLite refuse one particular name. That user is added last, after a
    // deletion and a valid addition, so an unchanged table shows that the pending changes are
    // written all together or not at all.
    esegui("CREATE TRIGGER rifiutaGuasto BEFORE INSERT ON Medici WHEN NEW.UserName = 'Guasto1' "
           "BEGIN SELECT RAISE(ABORT, 'scrittura rifiutata'); END");
    TfrmGestioneUtenti w(*m_dati);
    mostra(w);
    selezionaRiga(w, "Rossi01");
    m_msg->accoda(mrYes);
    QTest::mouseClick(w.btElimina, Qt::LeftButton);
    aggiungi(w, "Verdi01", "segreta1");
    aggiungi(w, "Guasto1", "segreta2");
    const QStringList pendenti{"Capo Studio:Amministratore", "Bianchi1:Segretaria", "Verdi01:Medico", "Guasto1:Medico"};
    QCOMPARE(righeGriglia(w), pendenti);
    // Drops the question about the deletion from the record, so the count below starts from the
    // save.
    m_msg->svuota();

    QTest::mouseClick(w.btConferma, Qt::LeftButton);
    QCOMPARE(m_msg->mostrati().size(), 1);
    QCOMPARE(m_msg->mostrati().first().tipo, mtError);
    QVERIFY2(m_msg->testi().first().contains("scrittura rifiutata"), qPrintable(m_msg->testi().first()));
    QVERIFY(w.isVisible());
    QCOMPARE(utentiArchivio(), m_iniziali);
    QCOMPARE(righeGriglia(w), pendenti);

    // Yes to the closing question fails the same way and keeps the window.
    m_msg->svuota();
    m_msg->accoda(mrYes);
    w.close();
    // The two messages are the closing question, then the error from the save that the answer
    // started.
    QCOMPARE(m_msg->testi().size(), 2);
    QCOMPARE(m_msg->testi().first(), kSalvare);
    QVERIFY(w.isVisible());
    QCOMPARE(utentiArchivio(), m_iniziali);

    // With the obstacle gone, the same pending changes are saved without being entered again, so
    // the two failed attempts must have left them intact in the window.
    esegui("DROP TRIGGER rifiutaGuasto");
    QTest::mouseClick(w.btConferma, Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QCOMPARE(utentiArchivio(), (QStringList{"Capo Studio:0", "Bianchi1:2", "Verdi01:1", "Guasto1:1"}));
}

// The restriction is tested through ApriGestioneUtenti, the function that opens the window, since
// the other tests build the window directly. For a physician no modal handler is registered, as
// only the message is expected; for the administrator the window opens and the message count stays
// at one.
void TestGestioneUtenti::riservataAllAmministratore()
{
    TipoUtenteCorrente = tuMedico;
    ApriGestioneUtenti(*m_dati);
    QCOMPARE(m_msg->testi(), QStringList{"La gestione degli utenti è riservata all'Amministratore."});

    TipoUtenteCorrente = tuAmministratore;
    QString titolo;
    QuandoModale([&](QWidget *d) {
        titolo = d->windowTitle();
        QTest::mouseClick(d->findChild<QPushButton *>("btAnnulla"), Qt::LeftButton);
    });
    ApriGestioneUtenti(*m_dati);
    QCOMPARE(titolo, QStringLiteral("Gestione Utenti"));
    QCOMPARE(m_msg->testi().size(), 1);
}

void TestGestioneUtenti::modificataAltrove_data()
{
    QTest::addColumn<QString>("altrove");    // what another workstation writes after the window read the users
    QTest::addColumn<bool>("rifiutato");     // the refusal names Rossi01, deleted here
    // Left empty in the refused rows, where the table is compared with its state just before the
    // save instead.
    QTest::addColumn<QStringList>("dopo");   // when saved

    QTest::newRow("nessuno altrove") << "" << false << QStringList{"Capo Studio:0", "Bianchi1:2", "Verdi01:1"};
    QTest::newRow("cancellato altrove") << "DELETE FROM Medici WHERE UserName = 'Rossi01'" << true << QStringList{};
    QTest::newRow("tipo cambiato altrove") << "UPDATE Medici SET TipoUtente = 2 WHERE UserName = 'Rossi01'" << true
                                           << QStringList{};
    QTest::newRow("password cambiata altrove") << "UPDATE Medici SET Password = 'altra' WHERE UserName = 'Rossi01'"
                                               << true << QStringList{};
    // A change to a user not touched here is no conflict. Bianchi1 goes from 2 to 1 elsewhere and
    // must still be 1 after the save, so saving must not write back the older values this window
    // had read.
    QTest::newRow("un altro utente cambiato altrove") << "UPDATE Medici SET TipoUtente = 1 WHERE UserName = 'Bianchi1'"
                                                      << false
                                                      << QStringList{"Capo Studio:0", "Bianchi1:1", "Verdi01:1"};
}

// Another workstation changes or deletes a user this window is deleting:
// nothing is written, not even the new user, and the window keeps both.
void TestGestioneUtenti::modificataAltrove()
{
    QFETCH(QString, altrove);
    QFETCH(bool, rifiutato);
    QFETCH(QStringList, dopo);
    TfrmGestioneUtenti w(*m_dati);
    mostra(w);
    selezionaRiga(w, "Rossi01");
    m_msg->accoda(mrYes);
    QTest::mouseClick(w.btElimina, Qt::LeftButton);
    aggiungi(w, "Verdi01", "segreta1");
    const QStringList pendenti = righeGriglia(w);

    if (!altrove.isEmpty()) {
        AltraPostazione altra(m_dati->cnCartellaClinica());
        QVERIFY2(altra.esegui(altrove), qPrintable(altra.errore()));
    }
    // Taken after the other workstation has written, so a refused save is measured against the
    // table with that change in it and not against the seeded users.
    const QStringList prima = utentiArchivio();
    m_msg->svuota();
    QTest::mouseClick(w.btConferma, Qt::LeftButton);

    if (!rifiutato) {
        QCOMPARE(m_msg->testi(), QStringList());
        QVERIFY(!w.isVisible());
        QCOMPARE(utentiArchivio(), dopo);
        return;
    }
    QCOMPARE(m_msg->mostrati().size(), 1);
    QCOMPARE(m_msg->mostrati().first().tipo, mtWarning);
    const QString testo = m_msg->testi().first();
    QVERIFY2(testo.startsWith("Impossibile salvare l'utente «Rossi01»: "), qPrintable(testo));
    QVERIFY2(testo.contains("un'altra postazione"), qPrintable(testo));
    QCOMPARE(utentiArchivio(), prima);
    QVERIFY(w.isVisible());
    QVERIFY(w.Modificato);
    // The refused save must leave the grid as it was: Rossi01 still removed and Verdi01 still
    // waiting to be written.
    QCOMPARE(righeGriglia(w), pendenti);
}

void TestGestioneUtenti::passwordCifrataDopoUnaModificaAltrove_data()
{
    QTest::addColumn<QString>("altrove");
    QTest::addColumn<bool>("cifrata");
    QTest::newRow("nessuno altrove") << "" << true;
    QTest::newRow("password cambiata altrove") << "UPDATE Medici SET Password = 'di B' WHERE UserName = 'Rossi01'" << false;
    QTest::newRow("utente cancellato altrove") << "DELETE FROM Medici WHERE UserName = 'Rossi01'" << false;
}

// The hash that replaces a password kept in clear, written at the access
// after the user's row was read, never overwrites what another workstation
// wrote in between.
void TestGestioneUtenti::passwordCifrataDopoUnaModificaAltrove()
{
    QFETCH(QString, altrove);
    QFETCH(bool, cifrata);
    esegui("UPDATE Medici SET Password = 'chiara1' WHERE UserName = 'Rossi01'");
    QList<Utente> utenti;
    QVERIFY(LeggiUtenti(m_dati->cnCartellaClinica(), utenti));
    // A copy of the row as read at this moment. It is passed on later, after the other workstation
    // may have written, and so plays the part of an outdated read.
    const Utente rossi = utenti.at(1);
    QCOMPARE(rossi.UserName, QStringLiteral("Rossi01"));

    // Keeps three cases apart: the stored text, "-" for a NULL password and "assente" when the
    // user no longer exists. The last comparison can therefore also tell that a deleted user was
    // not put back.
    const auto password = [this] {
        QSqlQuery q(m_dati->cnCartellaClinica());
        return q.exec("SELECT COALESCE(Password, '-') FROM Medici WHERE UserName = 'Rossi01'") && q.next()
            ? q.value(0).toString()
            : QStringLiteral("assente");
    };
    if (!altrove.isEmpty()) {
        AltraPostazione altra(m_dati->cnCartellaClinica());
        QVERIFY2(altra.esegui(altrove), qPrintable(altra.errore()));
    }
    const QString dopoAltrove = password();
    QString errore;
    // Starts as true so that the accepted row passes only if the call sets it to false.
    bool modificataAltrove = true;
    QCOMPARE(ImpostaPasswordUtente(m_dati->cnCartellaClinica(), rossi, "chiara1", &errore, &modificataAltrove), cifrata);
    QCOMPARE(modificataAltrove, !cifrata);
    if (cifrata) {
        QVERIFY(VerificaPassword("chiara1", password()));
        return;
    }
    QVERIFY2(errore.startsWith("Impossibile salvare l'utente «Rossi01»: "), qPrintable(errore));
    QCOMPARE(password(), dopoAltrove);
}

// A first start: the login fills in the default password of the only user,
// the administrator. When he adds a user he chooses his own password before
// anything is saved, since from then on the login no longer fills it in;
// refusing leaves the archive as it was, the new user still pending.
void TestGestioneUtenti::passwordPredefinitaCambiataAlPrimoUtente_data()
{
    QTest::addColumn<QString>("password");   // '' : "Annulla" straight away
    QTest::addColumn<QString>("ripeti");
    QTest::addColumn<QString>("rifiuto");    // the dialog's message, then "Annulla"; '' accepted
    QTest::newRow("sceglie la sua") << "studio77" << "studio77" << "";
    QTest::newRow("annullata") << "" << "" << "";
    QTest::newRow("password diverse") << "studio77" << "studio78" << "Le Password inserite sono diverse!";
    QTest::newRow("password corta") << "abc12" << "abc12" << "La Password deve essere almeno di 6 caratteri!";
    QTest::newRow("ancora la predefinita") << kPasswordAmministratorePredefinita << kPasswordAmministratorePredefinita
                                           << "Scegliere una password diversa da quella predefinita!";
}

void TestGestioneUtenti::passwordPredefinitaCambiataAlPrimoUtente()
{
    QFETCH(QString, password);
    QFETCH(QString, ripeti);
    QFETCH(QString, rifiuto);
    // True for the first data row alone. A password with an expected refusal is not a choice, and
    // neither is the row with everything empty, where the dialog is cancelled at once.
    const bool scelta = !password.isEmpty() && rifiuto.isEmpty();
    esegui("DELETE FROM Medici");
    // Makes one complete login and reports whether it was accepted. What the password field holds
    // on opening is read first; the field is then cleared after the user is selected, so that only
    // the typed text is submitted.
    const auto accedi = [this](const QString &digitata, QString *proposta) {
        TfrmLogin login(*m_dati);
        mostra(login);
        *proposta = login.edPassword->text();
        login.cbUtenti->setCurrentIndex(login.cbUtenti->findText(kUtenteAmministratorePredefinito));
        login.edPassword->clear();
        QTest::keyClicks(login.edPassword, digitata);
        QTest::mouseClick(login.btAccedi, Qt::LeftButton);
        return login.result() == QDialog::Accepted;
    };
    QString proposta;
    QVERIFY(accedi(kPasswordAmministratorePredefinita, &proposta));
    QCOMPARE(proposta, kPasswordAmministratorePredefinita);
    QCOMPARE(TipoUtenteCorrente, int(tuAmministratore));

    TfrmGestioneUtenti w(*m_dati);
    mostra(w);
    aggiungi(w, "Segreteria", "agenda12", 1);
    QVERIFY(m_msg->testi().isEmpty());
    QString spiegazione;
    // This dialog is raised by the save, not by adding the user, so the handler is registered just
    // before btConferma is clicked. By then the new user is pending and the table must still hold
    // the administrator alone.
    QuandoModale([&](QWidget *d) {
        auto *dialogo = qobject_cast<TfrmPasswordAmministratore *>(d);
        QVERIFY(dialogo);
        spiegazione = dialogo->lbSpiegazione->text();
        QCOMPARE(dialogo->edPassword->echoMode(), QLineEdit::Password);
        // Nothing is written while he is asked.
        QCOMPARE(utentiArchivio(), QStringList{kUtenteAmministratorePredefinito + ":0"});
        if (!password.isEmpty()) {
            QTest::keyClicks(dialogo->edPassword, password);
            QTest::keyClicks(dialogo->edRipetiPassword, ripeti);
            QTest::mouseClick(dialogo->btConferma, Qt::LeftButton);
        }
        // A refused password leaves the dialog open, so it has to be cancelled here for the click
        // on btConferma to return.
        if (!scelta) {
            QVERIFY(dialogo->isVisible());
            QTest::mouseClick(dialogo->btAnnulla, Qt::LeftButton);
        }
    });
    QTest::mouseClick(w.btConferma, Qt::LeftButton);
    QVERIFY2(spiegazione.contains(QStringLiteral("\"%1\"").arg(kPasswordAmministratorePredefinita)), qPrintable(spiegazione));

    QSqlQuery q(m_dati->cnCartellaClinica());
    QVERIFY(q.exec(QStringLiteral("SELECT Password FROM Medici WHERE TipoUtente = 0")) && q.next());
    const QString memorizzata = q.value(0).toString();
    if (scelta) {
        QVERIFY2(m_msg->testi().isEmpty(), qPrintable(m_msg->testi().join('|')));
        QVERIFY(!w.isVisible());
        QCOMPARE(utentiArchivio(), (QStringList{kUtenteAmministratorePredefinito + ":0", "Segreteria:2"}));
        QVERIFY(VerificaPassword(password, memorizzata));
        QVERIFY(!PasswordCorrisponde(kPasswordAmministratorePredefinita, memorizzata));
        // The next start: nothing filled in, and his own password lets him in.
        QVERIFY(!accedi(kPasswordAmministratorePredefinita, &proposta));
        QCOMPARE(proposta, QString());
        // Removes whatever the refused login reported, so the next check concerns only the
        // accepted one.
        m_msg->svuota();
        QVERIFY(accedi(password, &proposta));
        QVERIFY(m_msg->testi().isEmpty());
        return;
    }
    // The order is that of the events: first the dialog's refusal, if the row has one, then the
    // window's notice that nothing was saved. The cancelled row expects the notice alone.
    QStringList attesi;
    if (!rifiuto.isEmpty())
        attesi << rifiuto;
    attesi << QStringLiteral("Gli utenti non sono stati salvati: prima di aggiungere un utente l'Amministratore deve "
                             "scegliere la propria password al posto di quella predefinita \"%1\".")
                  .arg(kPasswordAmministratorePredefinita);
    QCOMPARE(m_msg->testi(), attesi);
    QVERIFY(w.isVisible());
    QCOMPARE(righeGriglia(w), (QStringList{kUtenteAmministratorePredefinito + ":Amministratore", "Segreteria:Segretaria"}));
    QCOMPARE(utentiArchivio(), QStringList{kUtenteAmministratorePredefinito + ":0"});
    QVERIFY(PasswordCorrisponde(kPasswordAmministratorePredefinita, memorizzata));
    // Discards the pending user before the login is tried again, so the archive still has one user
    // with the default password.
    w.btAnnullaClick();
    // Still the only user: the login still fills the default password in.
    QVERIFY(accedi(kPasswordAmministratorePredefinita, &proposta));
    QCOMPARE(proposta, kPasswordAmministratorePredefinita);
}

QTEST_MAIN(TestGestioneUtenti)
#include "tst_gestioneutenti.moc"
