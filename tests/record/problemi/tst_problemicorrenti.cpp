/*
 * Drives the patient's current-problems window with simulated clicks and keys, then compares what
 * the user is told, what the list holds in memory and what the archive contains. Each test starts
 * from a newly opened archive with two patients, the first being the current one. Edits travel
 * from the problem dialog into the list's rows, and reach the archive when the list is confirmed
 * or closed with a save. Dialogs are modal, so the code that works inside one is handed to
 * QuandoModale before the click that opens it. Answers to questions are likewise queued on the
 * scripted messages beforehand, and the texts shown are read back afterwards.
 */
#include "core/finestre/Apertura.h"
#include "core/archivi/DatiStile.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/avvio/Globali.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/pazienti/PazienteCorrente.h"
#include "platform/Messaggi.h"
#include "record/CollegamentiCartella.h"
#include "record/problemi/FrmProblemiCorrenti.h"
#include "record/problemi/ProblemiPaziente.h"
#include "AltraPostazione.h"
#include "AmbienteAnamnesi.h"
#include "DialoghiModali.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTextCursor>
#include <QToolButton>
#include <QtTest>

// Qt Test runs the private slots in order of declaration; a slot ending in _data supplies the rows
// for the slot of the same name, and init and cleanup surround each row. A row therefore can't
// rely on anything an earlier row left in the archive.
class TestProblemiCorrenti : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void codiceDigitato_data();
    void codiceDigitato();
    void nuovoProblemaDalSelettoreCIM();
    void clicDopoAvviso();
    void risolto_data();
    void risolto();
    void spostamentoTuttoONiente();
    void salvatiMaNonRiletti();
    void chiusuraSenzaModifiche();
    void domandaDiChiusura_data();
    void domandaDiChiusura();
    void escDelProblema_data();
    void escDelProblema();
    void colori();
    void apriRecord();
    void selettoreNuovoPoiAnnulla();
    void selezionaProblema();
    void dallaFinestraPrincipale();
    void modificataAltrove_data();
    void modificataAltrove();

private:
    QVariant valore(const QString &sql) { return m_arch.valoreSeEsiste(sql); }
    void esegui(const QString &sql) { m_arch.esegui(sql); }
    // Gives 0 when the code is not in the table or the query fails, so a mistyped code in a test
    // appears as a zero id rather than as an error.
    int idCodice(const QString &codice);
    // The list as the main window keeps it: a child of the MDI area.
    TfrmProblemiCorrenti *apriLista();
    // Finds the button by object name and uses the result directly, so the dialog must contain a
    // QPushButton with that name.
    void clicca(QWidget *dialogo, const char *pulsante);
    // The patient's problems in the archive as "code|state|note".
    QString problemiArchivio();
    // The rows held in memory as "code id|state|note". The first part is the numeric id, not the
    // code text that problemiArchivio gives, so the two results can't be compared with each other.
    static QStringList righeLista(const TfrmProblemiCorrenti *lista);

    AmbienteAnamnesi m_arch;
    // Borrowed from m_arch, which hands it out in init; cleanup drops it before the archive is
    // closed.
    MessaggiScriptati *m_msg = nullptr;
};

// A failed check here makes Qt Test skip the test body, so the tests can assume an open archive
// and a current patient.
void TestProblemiCorrenti::init()
{
    QString errore;
    QVERIFY2(m_arch.apri(&errore), qPrintable(errore));
    m_msg = m_arch.messaggi();
    // Insertion order matters: Mario Rossi becomes patient 1, the id used by the SQL throughout
    // the tests, and Anna Bianchi patient 2. His birth date is also what the ages expected in
    // risolto are worked out from.
    esegui("INSERT INTO Anagrafica (Nome, Cognome, Maschio, data_nascita, TDP) VALUES "
           "('Mario', 'Rossi', 1, '1980-05-20', 1), ('Anna', 'Bianchi', 0, '1990-01-01', 1)");
    // Must come before any list is opened, because the windows show and load the problems of the
    // current patient.
    QVERIFY(ImpostaPazienteCorrente(1));
    m_arch.mdi(900, 600);
}

// Runs after a failed test too, so the globals changed by dallaFinestraPrincipale are restored
// here and not at the end of that test. By then the main window it created is already destroyed,
// and frmPrincipale must not keep pointing to it.
void TestProblemiCorrenti::cleanup()
{
    m_msg = nullptr;
    m_arch.chiudi();
    frmPrincipale = nullptr;
    TipoUtenteCorrente = tuAmministratore;
}

int TestProblemiCorrenti::idCodice(const QString &codice)
{
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    q.prepare("SELECT ID FROM PatologieCIM WHERE Cod_CIM = ?");
    q.addBindValue(codice);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

// The list deletes itself on closing, so the returned pointer is good only while the window is
// open. Tests that close it keep a QPointer to the enclosing subwindow and watch that instead.
TfrmProblemiCorrenti *TestProblemiCorrenti::apriLista()
{
    auto *lista = new TfrmProblemiCorrenti;
    lista->setAttribute(Qt::WA_DeleteOnClose);
    return m_arch.ospita(lista);
}

void TestProblemiCorrenti::clicca(QWidget *dialogo, const char *pulsante)
{
    QTest::mouseClick(dialogo->findChild<QPushButton *>(pulsante), Qt::LeftButton);
}

// Each row pairs the typed text with the code the list should end up holding. Besides exact codes
// the rows cover the limits of what is accepted: a three-digit code passes, while ranges such as
// 001-139 are refused.
void TestProblemiCorrenti::codiceDigitato_data()
{
    QTest::addColumn<QString>("digitato");
    QTest::addColumn<QString>("codice");  // empty: refused
    QTest::newRow("livello 5") << "250.00" << "250.00";
    // Surrounding spaces are dropped and the letter is raised to upper case before the lookup, so
    // " v70.0 " must be found as V70.0.
    QTest::newRow("minuscole e spazi") << " v70.0 " << "V70.0";
    QTest::newRow("livello 3") << "401" << "401";
    QTest::newRow("capitolo") << "001-139" << "";
    QTest::newRow("blocco") << "001-009" << "";
    QTest::newRow("inesistente") << "999.99" << "";
    QTest::newRow("vuoto") << "" << "";
    // The quotes would alter a lookup that pasted the text into its SQL; the row expects them to
    // count as plain characters of a code that doesn't exist.
    QTest::newRow("apice") << "250' OR '1'='1" << "";
}

// One body serves both outcomes: an empty codice means that the dialog must refuse the text, any
// other value that the problem must be added. The dialog's state is copied into locals because the
// dialog is over when the click on btNuovo returns, and a check that fails out here ends the whole
// test instead of just the lambda.
void TestProblemiCorrenti::codiceDigitato()
{
    QFETCH(QString, digitato);
    QFETCH(QString, codice);
    TfrmProblemiCorrenti *lista = apriLista();
    QString testoUscendo, descrizioneUscendo;
    QStringList avvisiUscendo;
    bool rimastoAperto = false, editorVuoto = false, editorConFuoco = false, fuocoDopoAvviso = false;
    QuandoModale([&](QWidget *d) {
        auto *editor = d->findChild<QLineEdit *>("BECodiceCIM");
        QTest::keyClicks(editor, digitato);
        // Leaving the editor looks the code up at once, and warns of a
        // refused one once the keystroke is over; Conferma again.
        QTest::keyClick(editor, Qt::Key_Tab);
        // Read before posted events are delivered, which shows that the field is normalised or
        // emptied during the Tab itself, without waiting for the warning.
        testoUscendo = editor->text();
        descrizioneUscendo = d->findChild<QLineEdit *>("txtDescrizioneCIM")->text();
        // Delivers the warning that was put off until after the keystroke; the messages and the
        // focus are sampled only after this.
        QCoreApplication::sendPostedEvents();
        avvisiUscendo = m_msg->testi();
        fuocoDopoAvviso = editor->hasFocus();
        clicca(d, "btConferma");
        rimastoAperto = d->isVisible();
        editorVuoto = editor->text().isEmpty();
        editorConFuoco = editor->hasFocus();
        // A refused code leaves the dialog open. Without this cancel its modal loop would go on
        // and the click on btNuovo would never return.
        if (rimastoAperto)
            clicca(d, "btAnnulla");
    });
    QTest::mouseClick(lista->btNuovo, Qt::LeftButton);

    if (codice.isEmpty()) {
        QVERIFY(rimastoAperto);
        QVERIFY(editorVuoto);
        QVERIFY(editorConFuoco);
        QCOMPARE(testoUscendo, QString());
        QCOMPARE(descrizioneUscendo, QString());
        const QStringList testi = m_msg->testi();
        const QString nonValido = QStringLiteral("Il codice CIM inserito non è valido!");
        // An empty field is no code typed: leaving it says nothing.
        const bool scritto = !digitato.trimmed().isEmpty();
        // Typed text that is refused gives two warnings, one on leaving the field and one from
        // Conferma. A blank field gives only the second.
        QCOMPARE(avvisiUscendo.size(), scritto ? 1 : 0);
        // Tab moves the focus away and the warning brings it back, so the field has it again only
        // when there was something to warn about.
        QCOMPARE(fuocoDopoAvviso, scritto);
        QCOMPARE(testi.size(), scritto ? 2 : 1);
        // Only the first line is compared, since the warning for a typed code goes on with an
        // explanation on further lines.
        QCOMPARE(testi.first().section('\n', 0, 0), nonValido);
        // The archive holds the shipped, partial list: a typed code may be
        // missing from it, and the user learns where the tool that
        // completes it is.
        QCOMPARE(testi.first().contains(QStringLiteral("elenco ICD-9-CM parziale")), scritto);
        if (scritto)
            QVERIFY2(testi.first().contains(QStringLiteral("\"carica_icd9cm\", nella cartella del programma (%1)")
                                                .arg(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()))),
                     qPrintable(testi.first()));
        // Conferma refuses the field the warning emptied, which holds no
        // code the list could lack.
        QCOMPARE(testi.last(), nonValido);
        QCOMPARE(m_msg->mostrati().first().tipo, mtWarning);
        QCOMPARE(m_msg->mostrati().first().pulsanti, Pulsanti(mbOK));
        QCOMPARE(lista->Problemi.righe(), 0);
        QVERIFY(!lista->Modificato());
        return;
    }
    QVERIFY(!rimastoAperto);
    QVERIFY(m_msg->testi().isEmpty());
    // The expected description is read from the archive, so the test depends on the code being
    // there and not on its wording.
    const QString descrizione = valore("SELECT Descrizione FROM PatologieCIM WHERE ID = " + QString::number(idCodice(codice))).toString();
    QCOMPARE(testoUscendo, codice);
    QCOMPARE(descrizioneUscendo, descrizione);
    QCOMPARE(lista->Problemi.righe(), 1);
    QCOMPARE(lista->Problemi.riga(0).IDCodiceCIM, idCodice(codice));
    // The first column puts a space before the bracketed code: 401 appears as " (401) " followed
    // by its description.
    QCOMPARE(lista->modello()->index(0, 0).data().toString(), " (" + codice + ") " + descrizione);
}

namespace {
// The user's own input: through the window, as the window system hands it
// over (a button held while something else opens, keys to whatever has the
// focus).
void premiInFinestra(QWidget *w, QPoint p = QPoint(6, 6))
{
    // The event goes to the native window with the point translated to window coordinates, so Qt
    // itself picks the receiving widget and moves the focus. Sending it straight to the widget
    // would bypass that routing.
    QTest::mousePress(w->window()->windowHandle(), Qt::LeftButton, {}, w->mapTo(w->window(), p));
}
// Kept apart from the press so that a test can look at the state while the button is still down.
void lasciaInFinestra(QWidget *w, QPoint p = QPoint(6, 6))
{
    QTest::mouseRelease(w->window()->windowHandle(), Qt::LeftButton, {}, w->mapTo(w->window(), p));
}
// The text must be limited to Latin-1 characters, because each one is converted with toLatin1
// before it is sent.
void digitaInFinestra(QWidget *finestra, const QString &testo)
{
    for (const QChar c : testo)
        QTest::keyClick(finestra->windowHandle(), c.toLatin1());
}
} // namespace

// A refused code's warning waits for the click that left the field to be
// over, and leaves the next click and what is typed after it to the user:
// they reach the field clicked, and the warning does not come back for the
// field it emptied.
void TestProblemiCorrenti::clicDopoAvviso()
{
    TfrmProblemiCorrenti *lista = apriLista();
    QuandoModale([&](QWidget *d) {
        auto *codice = d->findChild<QLineEdit *>("BECodiceCIM");
        auto *note = d->findChild<QPlainTextEdit *>("mmNote");
        auto *data = d->findChild<QLineEdit *>("edDataInsorgenza");
        // The first keys are sent to the window and not to a field, so they reach the code only if
        // the dialog opens with the focus there.
        QVERIFY(codice->hasFocus());
        digitaInFinestra(d, QStringLiteral("466.0"));
        QCOMPARE(codice->text(), QStringLiteral("466.0"));
        // A QPlainTextEdit receives its mouse events on the viewport, so that is the widget to aim
        // at.
        premiInFinestra(note->viewport());
        QCoreApplication::sendPostedEvents();
        // Looked up and emptied; while the button is down nothing opens.
        QVERIFY(codice->text().isEmpty());
        QVERIFY(m_msg->testi().isEmpty());
        // The release ends the click, and the next delivery of posted events may then open the
        // warning that was held back.
        lasciaInFinestra(note->viewport());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(m_msg->testi().size(), 1);
        QVERIFY2(m_msg->testi().first().startsWith(
                     QStringLiteral("Il codice CIM inserito non è valido!\nL'archivio contiene l'elenco ICD-9-CM parziale")),
                 qPrintable(m_msg->testi().first()));
        // The warning takes the focus back from the notes just clicked, which is why a second
        // click is needed to reach them.
        QVERIFY(codice->hasFocus());

        premiInFinestra(note->viewport());
        lasciaInFinestra(note->viewport());
        QCoreApplication::sendPostedEvents();
        QVERIFY(note->hasFocus());
        digitaInFinestra(d, QStringLiteral("Riferita da anni"));
        QCOMPARE(note->toPlainText(), QStringLiteral("Riferita da anni"));
        // Three pixels from the left edge puts the cursor at the start of the date, so the eight
        // digits fill it from the first position; the slashes in 01/02/2020 are not typed.
        premiInFinestra(data, QPoint(3, data->height() / 2));
        lasciaInFinestra(data, QPoint(3, data->height() / 2));
        QCoreApplication::sendPostedEvents();
        QVERIFY(data->hasFocus());
        digitaInFinestra(d, QStringLiteral("01022020"));
        QCOMPARE(data->text(), QStringLiteral("01/02/2020"));
        // The emptied code field has been left again and the focus has passed through two more
        // fields, yet the count is still the one warning from the first exit.
        QCOMPARE(m_msg->testi().size(), 1);
        // The code is still required.
        clicca(d, "btConferma");
        QVERIFY(d->isVisible());
        QCOMPARE(m_msg->testi().size(), 2);
        QCOMPARE(m_msg->testi().last(), QStringLiteral("Il codice CIM inserito non è valido!"));
        clicca(d, "btAnnulla");
    });
    QTest::mouseClick(lista->btNuovo, Qt::LeftButton);
    QCOMPARE(lista->Problemi.righe(), 0);
}

// Follows a new problem from the classification picker through the dialog and the list into the
// archive, checking at each stage that the data has got that far and no further.
void TestProblemiCorrenti::nuovoProblemaDalSelettoreCIM()
{
    const int id = idCodice("401.9");
    // Answers in place of the picker window: it fills the three outputs and returns true, meaning
    // that a choice was made. The id is captured by value so the registered function doesn't
    // depend on this test's locals.
    RegistraSelettorePatologiaCIM([id](int &scelto, QString &codice, QString &descrizione) {
        scelto = id;
        codice = "401.9";
        descrizione = "Ipertensione essenziale non specificata";
        return true;
    });
    TfrmProblemiCorrenti *lista = apriLista();
    QCOMPARE(lista->windowTitle(), QStringLiteral("Problema del paziente Mario Rossi"));
    QCOMPARE(lista->property("contestoAiuto").toInt(), 46);
    QString titolo, testoEditor;
    int statoProposto = 0, aiuto = 0;
    QuandoModale([&](QWidget *d) {
        titolo = d->windowTitle();
        aiuto = d->property("contestoAiuto").toInt();
        statoProposto = d->findChild<QComboBox *>("cbStato")->currentData().toInt();
        QTest::mouseClick(d->findChild<QToolButton *>("btCodiceCIM"), Qt::LeftButton);
        testoEditor = d->findChild<QLineEdit *>("BECodiceCIM")->text() + '|'
                      + d->findChild<QLineEdit *>("txtDescrizioneCIM")->text();
        auto *data = d->findChild<QLineEdit *>("edDataInsorgenza");
        // The typed digits go in at the cursor, so it is moved to the start for 03022015 to become
        // 03/02/2015.
        data->setCursorPosition(0);
        QTest::keyClicks(data, "03022015");
        d->findChild<QPlainTextEdit *>("mmNote")->setPlainText("in terapia");
        clicca(d, "btConferma");
    });
    QTest::mouseClick(lista->btNuovo, Qt::LeftButton);
    QCOMPARE(titolo, QStringLiteral("Dati del problema"));
    QCOMPARE(aiuto, 46);
    // State 2, shown as "Attivo", is what a new problem proposes.
    QCOMPARE(statoProposto, 2);
    QCOMPARE(testoEditor, QStringLiteral("401.9|Ipertensione essenziale non specificata"));
    QCOMPARE(lista->Problemi.righe(), 1);
    QCOMPARE(lista->modello()->index(0, 1).data().toString(), QStringLiteral("03/02/2015"));
    QCOMPARE(lista->modello()->index(0, 2).data().toString(), QStringLiteral("Attivo"));
    // Nothing reaches the archive before the list is confirmed.
    QCOMPARE(valore("SELECT COUNT(*) FROM \"Problemi Correnti\"").toInt(), 0);

    // Taken before the confirmation, because the list and its parent can't be reached through the
    // raw pointer once the window has closed.
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(lista->parentWidget());
    QTest::mouseClick(lista->btConferma, Qt::LeftButton);
    QVERIFY(m_msg->testi().isEmpty());
    // The window is deleted later, from the event loop, so the test polls for it instead of
    // checking at once.
    QTRY_VERIFY(!sub);
    // Joining the columns with || also proves that none of them is null, since in SQLite a single
    // null makes the whole result null. The date typed as 03/02/2015 is stored in the form
    // 2015-02-03.
    QCOMPARE(valore("SELECT IDPaziente || '|' || IDCodiceCIM || '|' || DataInsorgenza || '|' || IDStato || '|' || Note"
                    " FROM \"Problemi Correnti\"").toString(),
             QString("1|%1|2015-02-03|2|in terapia").arg(id));
}

// The expected age is whole years plus the remaining whole months. From 1980-05-20 to 2000-05-10,
// 19 years are complete on 1999-05-20 and 11 more months on 2000-04-20; the twelfth would end on
// 20 May, hence 19 and 11.
void TestProblemiCorrenti::risolto_data()
{
    QTest::addColumn<QString>("insorgenza");
    QTest::addColumn<int>("chiusura");  // mrYes: Conferma; mrNo: closed answering No
    QTest::addColumn<QVariant>("anni");
    QTest::addColumn<QVariant>("mesi");
    // Born 20/05/1980: on 10/05/2000 the 20th birthday is not reached yet.
    QTest::newRow("conferma") << "2000-05-10" << int(mrYes) << QVariant(19) << QVariant(11);
    // With no onset date there is nothing to work out an age from, so the problem still moves but
    // both age columns stay null.
    QTest::newRow("conferma senza data") << "" << int(mrYes) << QVariant() << QVariant();
    QTest::newRow("chiusa con No") << "2000-05-10" << int(mrNo) << QVariant() << QVariant();
}

// Marking a problem as resolved takes it out of the list at once, but the transfer to the remote
// history is carried out only when the list is saved. Closing with No must therefore leave the
// archive as it was.
void TestProblemiCorrenti::risolto()
{
    QFETCH(QString, insorgenza);
    QFETCH(int, chiusura);
    QFETCH(QVariant, anni);
    QFETCH(QVariant, mesi);
    const int id = idCodice("250.00");
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    q.prepare("INSERT INTO \"Problemi Correnti\" (IDPaziente, IDCodiceCIM, DataInsorgenza, IDStato, Note) VALUES (1, ?, ?, 3, 'nota')");
    q.addBindValue(id);
    q.addBindValue(insorgenza.isEmpty() ? QVariant() : QVariant(insorgenza));
    QVERIFY(q.exec());

    TfrmProblemiCorrenti *lista = apriLista();
    bool apertoDopoNo = false;
    m_msg->accoda({mrNo, mrYes});  // the move refused first, then accepted
    QuandoModale([&](QWidget *d) {
        auto *stato = d->findChild<QComboBox *>("cbStato");
        // The state is looked up by its stored value, 1 for "Risolto", so the order of the entries
        // in the box doesn't matter.
        stato->setCurrentIndex(stato->findData(1));
        clicca(d, "btConferma");
        // The first Conferma takes the queued No: the dialog must stay open so the user can pick
        // another state. The second takes the Yes and closes it.
        apertoDopoNo = d->isVisible();
        clicca(d, "btConferma");
    });
    QTest::mouseClick(lista->btApri, Qt::LeftButton);
    QVERIFY(apertoDopoNo);
    QCOMPARE(m_msg->testi(), QStringList(2, QStringLiteral("L'impostazione dello stato a \"Risolto\" implicherà lo "
                                                           "spostamento del problema nell'anamnesi remota. Continuare ?")));
    QCOMPARE(lista->Problemi.righe(), 0);
    // Nothing moves before the list is saved.
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiRemota").toInt(), 0);
    QCOMPARE(valore("SELECT COUNT(*) FROM \"Problemi Correnti\"").toInt(), 1);

    // Clears the two questions already checked, so that what follows sees only the messages of the
    // closing.
    m_msg->svuota();
    if (chiusura == mrYes) {
        QTest::mouseClick(lista->btConferma, Qt::LeftButton);
    } else {
        m_msg->accoda(mrNo);
        QVERIFY(lista->parentWidget()->close());
        QCOMPARE(m_msg->testi(), QStringList{"Voui Salvare le modifiche ?"});
    }
    if (chiusura == mrNo) {
        QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiRemota").toInt(), 0);
        // Still state 3, as inserted: the discarded move has changed neither the row nor its
        // state.
        QCOMPARE(valore("SELECT IDStato FROM \"Problemi Correnti\"").toInt(), 3);
        return;
    }
    QCOMPARE(valore("SELECT COUNT(*) FROM \"Problemi Correnti\"").toInt(), 0);
    QSqlQuery r(frmDatiStile->cnCartellaClinica());
    QVERIFY(r.exec("SELECT IDPaziente, IDStato, Note, Codice_CIM, Eta_insorgenza_AA, Eta_insorgenza_MM FROM AnamnesiRemota"));
    QVERIFY(r.next());
    QCOMPARE(r.value(0).toInt(), 1);
    QCOMPARE(r.value(1).toInt(), 1);
    QCOMPARE(r.value(2).toString(), QStringLiteral("nota"));
    // Despite its name, Codice_CIM holds the numeric id of the code and not its text.
    QCOMPARE(r.value(3).toInt(), id);
    // Nullness is compared separately because toInt turns a null into 0, which would look like a
    // real age of zero.
    QCOMPARE(r.value(4).isNull(), anni.isNull());
    QCOMPARE(r.value(5).isNull(), mesi.isNull());
    if (!anni.isNull()) {
        QCOMPARE(r.value(4).toInt(), anni.toInt());
        QCOMPARE(r.value(5).toInt(), mesi.toInt());
    }
    // Exactly one history row, so the move was not written twice.
    QVERIFY(!r.next());
}

// The save that moves a resolved problem writes one table and deletes from another. The trigger
// makes the second step fail, and the first must then be undone: no history row, the problem still
// in its table, and the list open with its edit pending for another try.
void TestProblemiCorrenti::spostamentoTuttoONiente()
{
    esegui(QString("INSERT INTO \"Problemi Correnti\" (IDPaziente, IDCodiceCIM, IDStato) VALUES (1, %1, 2)").arg(idCodice("250.00")));
    // The removal from the list fails after the remote-history row was written.
    esegui("CREATE TRIGGER blocca BEFORE DELETE ON \"Problemi Correnti\" BEGIN SELECT RAISE(ABORT, 'bloccato'); END");
    TfrmProblemiCorrenti *lista = apriLista();
    m_msg->accoda(mrYes);
    QuandoModale([&](QWidget *d) {
        auto *stato = d->findChild<QComboBox *>("cbStato");
        stato->setCurrentIndex(stato->findData(1));
        clicca(d, "btConferma");
    });
    QTest::mouseClick(lista->btApri, Qt::LeftButton);
    // Drops the question about the move, so that the single message counted below is the error
    // from the save.
    m_msg->svuota();
    QTest::mouseClick(lista->btConferma, Qt::LeftButton);
    QCOMPARE(m_msg->mostrati().size(), 1);
    QCOMPARE(m_msg->mostrati().first().tipo, mtError);
    QVERIFY(lista->isVisible());
    QVERIFY(lista->Modificato());
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiRemota").toInt(), 0);
    QCOMPARE(valore("SELECT COUNT(*) FROM \"Problemi Correnti\"").toInt(), 1);
}

// Saved, but the list cannot be read back: the user is told the save
// stands, not asked to repeat it.
void TestProblemiCorrenti::salvatiMaNonRiletti()
{
    esegui(QString("INSERT INTO \"Problemi Correnti\" (IDPaziente, IDCodiceCIM, IDStato) VALUES (1, %1, 2)").arg(idCodice("250.00")));
    TfrmProblemiCorrenti *lista = apriLista();
    QuandoModale([&](QWidget *d) {
        auto *stato = d->findChild<QComboBox *>("cbStato");
        // Moves the problem from state 2 to state 3, an ordinary update that involves no history
        // row.
        stato->setCurrentIndex(stato->findData(3));
        clicca(d, "btConferma");
    });
    QTest::mouseClick(lista->btApri, Qt::LeftButton);
    QVERIFY(lista->Modificato());
    // The classification leaves the connection: reading the problems back,
    // which names their codes, now fails.
    esegui("DETACH DATABASE Standards");
    m_msg->svuota();
    QTest::mouseClick(lista->btConferma, Qt::LeftButton);
    QCOMPARE(m_msg->mostrati().size(), 1);
    QVERIFY2(m_msg->testi().first().startsWith(QStringLiteral("I problemi del paziente sono stati salvati, ma non")),
             qPrintable(m_msg->testi().first()));
    // This query still works because it reads the problems table without joining the
    // classification, and it shows that the new state was written.
    QCOMPARE(valore("SELECT IDStato FROM \"Problemi Correnti\"").toInt(), 3);
    // The edit counts as saved although the reload failed; a pending state here would make closing
    // ask about work already in the archive.
    QVERIFY(!lista->Modificato());
}

// Opening dialogs must not count as editing. Only a real difference sets Modificato, so after
// these three visits the window closes without a question.
void TestProblemiCorrenti::chiusuraSenzaModifiche()
{
    esegui(QString("INSERT INTO \"Problemi Correnti\" (IDPaziente, IDCodiceCIM, IDStato) VALUES (1, %1, 2)").arg(idCodice("250.00")));
    TfrmProblemiCorrenti *lista = apriLista();
    // A new problem abandoned, an existing one cancelled, one confirmed
    // unchanged.
    QuandoModale([&](QWidget *d) { clicca(d, "btAnnulla"); });
    QTest::mouseClick(lista->btNuovo, Qt::LeftButton);
    QuandoModale([&](QWidget *d) { clicca(d, "btAnnulla"); });
    QTest::mouseClick(lista->btApri, Qt::LeftButton);
    QuandoModale([&](QWidget *d) { clicca(d, "btConferma"); });
    QTest::mouseClick(lista->btApri, Qt::LeftButton);
    QVERIFY(!lista->Modificato());
    QVERIFY(lista->parentWidget()->close());
    QVERIFY(m_msg->testi().isEmpty());
}

// The test deletes one of two problems before closing, so the rows left tell whether the deletion
// was saved: 1 means written, 2 means not. A close made by the program saves without asking, which
// is why "cambio paziente" expects 1.
void TestProblemiCorrenti::domandaDiChiusura_data()
{
    QTest::addColumn<int>("risposta");  // mrNone: closed by the program
    QTest::addColumn<bool>("chiusa");
    QTest::addColumn<int>("problemiRimasti");
    QTest::newRow("Annulla") << int(mrCancel) << false << 2;
    QTest::newRow("Si") << int(mrYes) << true << 1;
    QTest::newRow("No") << int(mrNo) << true << 2;
    QTest::newRow("cambio paziente") << int(mrNone) << true << 1;
}

void TestProblemiCorrenti::domandaDiChiusura()
{
    QFETCH(int, risposta);
    QFETCH(bool, chiusa);
    QFETCH(int, problemiRimasti);
    esegui(QString("INSERT INTO \"Problemi Correnti\" (IDPaziente, IDCodiceCIM, IDStato) VALUES (1, %1, 2), (1, %1, 3)")
               .arg(idCodice("250.00")));
    TfrmProblemiCorrenti *lista = apriLista();
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(lista->parentWidget());
    // Answers the confirmation for the deletion, which is asked while the click is being handled
    // and so has to be queued first.
    m_msg->accoda(mrYes);
    QTest::mouseClick(lista->btElimina, Qt::LeftButton);
    QCOMPARE(m_msg->testi(), QStringList{"Vuoi eliminare il problema selezionato ?"});
    QCOMPARE(lista->Problemi.righe(), 1);
    m_msg->svuota();

    // The program's own path: the helper closes the windows of the area, must show no message, and
    // must have its in-progress flag down again on return.
    if (risposta == mrNone) {
        QCOMPARE(ChiudiFinestreSecondarie({m_arch.mdi()}), chiusa);
        QVERIFY(m_msg->testi().isEmpty());
        QVERIFY(!ChiusuraFinestreInCorso);
    } else {
        m_msg->accoda(risposta);
        // close returns false when the answer is Annulla, because the window refuses the close
        // event.
        QCOMPARE(sub->close(), chiusa);
        QCOMPARE(m_msg->testi(), QStringList{"Voui Salvare le modifiche ?"});
        QCOMPARE(m_msg->mostrati().first().pulsanti, Pulsanti(mbYes | mbNo | mbCancel));
    }
    QCOMPARE(valore("SELECT COUNT(*) FROM \"Problemi Correnti\"").toInt(), problemiRimasti);
    // The first list is gone at this point, so lista and sub are pointed at a second one, and the
    // final check on the closing applies to that one.
    if (risposta == mrNo) {
        // Discarding reads the rows again; a failed read is told, not shown
        // as an empty list.
        lista = apriLista();
        sub = qobject_cast<QMdiSubWindow *>(lista->parentWidget());
        m_msg->svuota();
        m_msg->accoda(mrYes);
        QTest::mouseClick(lista->btElimina, Qt::LeftButton);
        // With the table renamed, the read that follows the discard has to fail, which is the case
        // under test.
        esegui("ALTER TABLE \"Problemi Correnti\" RENAME TO Altro");
        QTest::mouseClick(lista->btAnnulla, Qt::LeftButton);
        // The two messages are the question about the deletion and then the read error.
        QCOMPARE(m_msg->mostrati().size(), 2);
        QVERIFY(m_msg->testi().last().startsWith("Impossibile leggere i problemi del paziente:"));
        QCOMPARE(m_msg->mostrati().last().tipo, mtError);
        esegui("ALTER TABLE Altro RENAME TO \"Problemi Correnti\"");
    }
    if (chiusa) {
        // After the "No" row this watches the second window, which has to close even though its
        // reading failed.
        QTRY_VERIFY(!sub);
    } else {
        QVERIFY(sub && sub->isVisible() && lista->isVisible());
        QVERIFY(lista->Modificato());  // the edit is still pending
    }
}

void TestProblemiCorrenti::escDelProblema_data()
{
    QTest::addColumn<int>("risposta");
    QTest::addColumn<bool>("resta");   // the problem window still open after Esc
    QTest::addColumn<QString>("note"); // the list's row afterwards
    QTest::newRow("Annulla") << int(mrCancel) << true << "nota";
    QTest::newRow("No") << int(mrNo) << false << "nota";
    QTest::newRow("Si") << int(mrYes) << false << "nota cambiata";
}

// Esc on a changed problem asks the same question as closing the list. Annulla keeps the dialog,
// No drops the note and Si carries it into the list's row, where it is still unsaved.
void TestProblemiCorrenti::escDelProblema()
{
    QFETCH(int, risposta);
    QFETCH(bool, resta);
    QFETCH(QString, note);
    esegui(QString("INSERT INTO \"Problemi Correnti\" (IDPaziente, IDCodiceCIM, IDStato, Note) VALUES (1, %1, 2, 'nota')")
               .arg(idCodice("250.00")));
    TfrmProblemiCorrenti *lista = apriLista();
    bool aperta = false;
    QuandoModale([&](QWidget *d) {
        auto *mm = d->findChild<QPlainTextEdit *>("mmNote");
        mm->setFocus();
        // With the cursor at the end, the typed text is added to the existing one and "nota"
        // becomes "nota cambiata".
        mm->moveCursor(QTextCursor::End);
        QTest::keyClicks(mm, " cambiata");
        m_msg->accoda(risposta);
        QTest::keyClick(d, Qt::Key_Escape);
        aperta = d->isVisible();
        if (aperta)
            clicca(d, "btAnnulla");
    });
    QTest::mouseClick(lista->btApri, Qt::LeftButton);
    QCOMPARE(aperta, resta);
    QCOMPARE(m_msg->testi(), QStringList{"Voui Salvare le modifiche ?"});
    QCOMPARE(m_msg->mostrati().first().pulsanti, Pulsanti(mbYes | mbNo | mbCancel));
    QCOMPARE(lista->Problemi.riga(0).Note, note);
    // Only Si makes the list modified; after the other two answers its row is just as it was read.
    QCOMPARE(lista->Modificato(), risposta == mrYes);
}

// The colour follows the state and covers all three columns of a row: red for 2, blue for 3, black
// for 1.
void TestProblemiCorrenti::colori()
{
    esegui(QString("INSERT INTO \"Problemi Correnti\" (IDPaziente, IDCodiceCIM, IDStato) VALUES (1, %1, 2), (1, %1, 3), (1, %1, 1)")
               .arg(idCodice("250.00")));
    TfrmProblemiCorrenti *lista = apriLista();
    const TModelloProblemi *m = lista->modello();
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Problema"));
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Data Ins."));
    QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Stato"));
    // These arrays follow the order in which the rows were inserted, states 2, 3 and 1, so the
    // list has to load them in that order.
    const QColor attesi[] = {Qt::red, Qt::blue, Qt::black};
    const char *stati[] = {"Attivo", "Cronico", "Risolto"};
    for (int riga = 0; riga < 3; ++riga) {
        QCOMPARE(m->index(riga, 2).data().toString(), QString::fromLatin1(stati[riga]));
        for (int colonna = 0; colonna < 3; ++colonna)
            QCOMPARE(m->index(riga, colonna).data(Qt::ForegroundRole).value<QColor>(), attesi[riga]);
    }
}

// ApriProblema takes the record's id, not its row number. The second record is asked for, so
// opening the first or the selected row by mistake would show 250.00 instead of 401.9.
void TestProblemiCorrenti::apriRecord()
{
    esegui(QString("INSERT INTO \"Problemi Correnti\" (IDPaziente, IDCodiceCIM, IDStato) VALUES (1, %1, 2), (1, %2, 2)")
               .arg(idCodice("250.00"))
               .arg(idCodice("401.9")));
    const int secondo = valore("SELECT MAX(IDProblemaCorrente) FROM \"Problemi Correnti\"").toInt();
    TfrmProblemiCorrenti *lista = apriLista();
    QString testo;
    QuandoModale([&](QWidget *d) {
        testo = d->findChild<QLineEdit *>("BECodiceCIM")->text() + '|' + d->findChild<QLineEdit *>("txtDescrizioneCIM")->text();
        clicca(d, "btAnnulla");
    });
    lista->ApriProblema(secondo);
    QCOMPARE(testo, QStringLiteral("401.9|Ipertensione essenziale non specificata"));

    // "Apri" with nothing to open.
    esegui("DELETE FROM \"Problemi Correnti\"");
    // The rows were deleted directly in the archive while the list still held its earlier copy.
    // These two calls bring the list and its view into line with the empty table before the button
    // is tried.
    lista->Problemi.Scarta();
    lista->modello()->Ricarica();
    QTest::mouseClick(lista->btApri, Qt::LeftButton);
    QCOMPARE(m_msg->testi(), QStringList{"Nessun problema selezionato!"});
    QCOMPARE(m_msg->mostrati().first().tipo, mtInformation);
}

// A problem created from within the picker is saved straight away, unlike one created in the list.
// Cancelling the picker afterwards must not undo it, and must leave the caller's variables as they
// were.
void TestProblemiCorrenti::selettoreNuovoPoiAnnulla()
{
    QString titolo;
    int righeDopoNuovo = 0, aiuto = 0;
    // Starts as true, so the false expected below can only come from looking at the dialog.
    bool statoVisibile = true;
    QuandoModale([&](QWidget *picker) {
        titolo = picker->windowTitle();
        aiuto = picker->property("contestoAiuto").toInt();
        // Registered inside the first callback because the picker's btNuovo opens a second modal
        // dialog on top; that click returns only when the inner dialog has closed.
        QuandoModale([&](QWidget *d) {
            statoVisibile = d->findChild<QComboBox *>("cbStato")->isVisible();
            QTest::keyClicks(d->findChild<QLineEdit *>("BECodiceCIM"), "250.00");
            clicca(d, "btConferma");
        });
        clicca(picker, "btNuovo");
        righeDopoNuovo = picker->findChild<QTableView *>("grProblemi")->model()->rowCount();
        clicca(picker, "btAnnulla");
    });
    int id = 0;
    QString codice = "invariato", descrizione = "invariata";
    QVERIFY(!SelezionaProblema(id, codice, descrizione));
    QCOMPARE(titolo, QStringLiteral("Seleziona un problema del paziente Mario Rossi"));
    QCOMPARE(aiuto, 52);
    // The state can't be chosen when the problem is created from here; the row is stored with
    // state 2.
    QVERIFY(!statoVisibile);
    QCOMPARE(righeDopoNuovo, 1);
    QCOMPARE(codice, QStringLiteral("invariato"));
    // Saved although the picker was cancelled.
    QCOMPARE(valore("SELECT IDCodiceCIM || '|' || IDStato || '|' || IDPaziente FROM \"Problemi Correnti\"").toString(),
             QString("%1|2|1").arg(idCodice("250.00")));
}

// The first argument works both ways: on entry it holds the id of the code to preselect, on return
// that of the code chosen.
void TestProblemiCorrenti::selezionaProblema()
{
    const int diabete = idCodice("250.00"), ipertensione = idCodice("401.9");
    esegui(QString("INSERT INTO \"Problemi Correnti\" (IDPaziente, IDCodiceCIM, IDStato) VALUES (1, %1, 2), (1, %2, 2), (2, %2, 2)")
               .arg(diabete)
               .arg(ipertensione));
    int righe = 0, preselezionata = -1;
    QuandoModale([&](QWidget *picker) {
        auto *griglia = picker->findChild<QTableView *>("grProblemi");
        righe = griglia->model()->rowCount();
        preselezionata = griglia->currentIndex().row();
        clicca(picker, "btSeleziona");
    });
    // 401.9 is the second of the patient's two problems, so the grid should open on row 1.
    int id = ipertensione;
    QString codice, descrizione;
    QVERIFY(SelezionaProblema(id, codice, descrizione));
    QCOMPARE(righe, 2);  // the other patient's problem is not offered
    QCOMPARE(preselezionata, 1);
    QCOMPARE(id, ipertensione);
    QCOMPARE(codice, QStringLiteral("401.9"));
    QCOMPARE(descrizione, QStringLiteral("Ipertensione essenziale non specificata"));
}

// Goes through the main window: the request for one record has to open the list in it and then
// that problem's dialog, and the list must afterwards be found under its registered name.
void TestProblemiCorrenti::dallaFinestraPrincipale()
{
    esegui(QString("INSERT INTO \"Problemi Correnti\" (IDPaziente, IDCodiceCIM, IDStato) VALUES (1, %1, 2), (1, %2, 2)")
               .arg(idCodice("250.00"))
               .arg(idCodice("401.9")));
    const int secondo = valore("SELECT MAX(IDProblemaCorrente) FROM \"Problemi Correnti\"").toInt();
    TipoUtenteCorrente = tuMedico;
    // The test owns the window and destroys it on return, while the global is just a plain pointer
    // to it that cleanup resets.
    auto principale = std::make_unique<TfrmPrincipale>();
    frmPrincipale = principale.get();
    principale->show();
    QString testo;
    QuandoModale([&](QWidget *d) {
        testo = d->findChild<QLineEdit *>("BECodiceCIM")->text() + '|' + d->findChild<QLineEdit *>("txtDescrizioneCIM")->text();
        clicca(d, "btAnnulla");
    });
    // Doesn't return until the problem dialog is closed, so testo is already filled on the next
    // line.
    principale->ApriProblemiCorrenti(secondo);
    QCOMPARE(testo, QStringLiteral("401.9|Ipertensione essenziale non specificata"));
    auto *lista = qobject_cast<TfrmProblemiCorrenti *>(principale->FinestraAperta(QLatin1String(kFrmProblemiCorrenti)));
    QVERIFY(lista);
    QCOMPARE(lista->objectName(), QStringLiteral("frmProblemiCorrenti"));

    m_msg->accoda(mrYes);
    QTest::mouseClick(lista->btElimina, Qt::LeftButton);
    QTest::mouseClick(lista->btConferma, Qt::LeftButton);
    QCOMPARE(valore("SELECT COUNT(*) FROM \"Problemi Correnti\"").toInt(), 1);
    // Polled, since the closed list drops out of the main window's lookup only after pending
    // events have been handled.
    QTRY_VERIFY(!principale->FinestraAperta(QLatin1String(kFrmProblemiCorrenti)));
}

// Rows are ordered by record id and joined with semicolons, so one string comparison checks their
// number, order and content. It takes in the problems of all patients, so it suits tests that
// insert them for one patient only.
QString TestProblemiCorrenti::problemiArchivio()
{
    QStringList righe;
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    // A null note is written as "-", which keeps it apart from an empty one. Left as it is, the
    // null would turn the whole joined value into null.
    if (q.exec("SELECT c.Cod_CIM || '|' || p.IDStato || '|' || COALESCE(p.Note, '-') FROM \"Problemi Correnti\" p"
               " JOIN PatologieCIM c ON c.ID = p.IDCodiceCIM ORDER BY p.IDProblemaCorrente"))
        while (q.next())
            righe << q.value(0).toString();
    return righe.join(';');
}

// Used as a snapshot: taken before and after a refused save, it shows whether any pending edit was
// lost.
QStringList TestProblemiCorrenti::righeLista(const TfrmProblemiCorrenti *lista)
{
    QStringList righe;
    for (int i = 0; i < lista->Problemi.righe(); ++i) {
        const ProblemaCorrente &p = lista->Problemi.riga(i);
        righe << QString("%1|%2|%3").arg(p.IDCodiceCIM).arg(p.IDStato).arg(p.Note);
    }
    return righe;
}

// Each row combines an edit made here with a statement run from elsewhere, then gives the code
// named in the refusal, the archive afterwards as problemiArchivio writes it, and the number of
// history rows. The rows with no outside change are the reference cases, in which the same edits
// must be saved.
void TestProblemiCorrenti::modificataAltrove_data()
{
    QTest::addColumn<QString>("azione");     // what this workstation does in the list
    QTest::addColumn<QString>("altrove");    // what the other one writes after the list read the rows
    QTest::addColumn<QString>("rifiutato");  // code of the problem the refusal names; empty: saved
    QTest::addColumn<QString>("dopo");
    QTest::addColumn<int>("anamnesi");

    // 250.00 is the first problem (state 2, no note), 401.9 the second.
    const QString primo = "UPDATE \"Problemi Correnti\" SET %1 WHERE IDProblemaCorrente = 1";
    const QString secondo = "UPDATE \"Problemi Correnti\" SET %1 WHERE IDProblemaCorrente = 2";
    // The fixed ids 1 and 2 in these statements match the ones the test inserts explicitly.
    const QString cancellaPrimo = "DELETE FROM \"Problemi Correnti\" WHERE IDProblemaCorrente = 1";
    QTest::newRow("modifica, nessuno altrove") << "modifica" << "" << "" << "250.00|2|di A;401.9|3|seconda" << 0;
    QTest::newRow("modifica di un problema cancellato altrove") << "modifica" << cancellaPrimo << "250.00" << "401.9|3|seconda" << 0;
    // The edit here is to the note and the one elsewhere to the state, and the save is still
    // refused: the row is compared as a whole, not only in the fields changed here.
    QTest::newRow("modifica di un problema cambiato altrove")
        << "modifica" << primo.arg("IDStato = 3") << "250.00" << "250.00|3|-;401.9|3|seconda" << 0;
    // The note was null when the list read it. An SQL equality test is never true against null, so
    // this row makes sure that a null since filled is noticed as a change.
    QTest::newRow("nota vuota riempita altrove")
        << "modifica" << primo.arg("Note = 'di B'") << "250.00" << "250.00|2|di B;401.9|3|seconda" << 0;
    QTest::newRow("eliminazione, nessuno altrove") << "elimina" << "" << "" << "401.9|3|seconda" << 0;
    QTest::newRow("eliminazione di un problema cambiato altrove")
        << "elimina" << primo.arg("Note = 'di B'") << "250.00" << "250.00|2|di B;401.9|3|seconda" << 0;
    QTest::newRow("risolto, nessuno altrove") << "risolvi" << "" << "" << "401.9|3|seconda" << 1;
    // A refused move must not leave a history row behind, so the count stays 0 even though the
    // problem itself is gone.
    QTest::newRow("risolto un problema cancellato altrove") << "risolvi" << cancellaPrimo << "250.00" << "401.9|3|seconda" << 0;
    // What the other workstation changed in a problem left alone here stays.
    QTest::newRow("l'altro problema cambiato altrove")
        << "modifica" << secondo.arg("Note = 'di B'") << "" << "250.00|2|di A;401.9|3|di B" << 0;
    // One refused row keeps the whole batch out of the archive.
    QTest::newRow("in blocco") << "modifica ed elimina il secondo" << secondo.arg("IDStato = 2") << "401.9"
                               << "250.00|2|-;401.9|2|seconda" << 0;
}

// Another workstation deletes or changes a problem after this list read it:
// the list's save writes nothing, names the problem and keeps its edits.
void TestProblemiCorrenti::modificataAltrove()
{
    QFETCH(QString, azione);
    QFETCH(QString, altrove);
    QFETCH(QString, rifiutato);
    QFETCH(QString, dopo);
    QFETCH(int, anamnesi);
    esegui(QString("INSERT INTO \"Problemi Correnti\" (IDProblemaCorrente, IDPaziente, IDCodiceCIM, IDStato, Note)"
                   " VALUES (1, 1, %1, 2, NULL), (2, 1, %2, 3, 'seconda')")
               .arg(idCodice("250.00"))
               .arg(idCodice("401.9")));
    TfrmProblemiCorrenti *lista = apriLista();
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(lista->parentWidget());

    // btApri and btElimina act on the selected row, so the selection decides which problem is
    // edited.
    lista->grProblemi->selectRow(0);
    // Also true for "modifica ed elimina il secondo", which changes the first problem here and
    // deletes the second further down.
    if (azione.startsWith("modifica")) {
        QuandoModale([&](QWidget *d) {
            d->findChild<QPlainTextEdit *>("mmNote")->setPlainText("di A");
            clicca(d, "btConferma");
        });
        QTest::mouseClick(lista->btApri, Qt::LeftButton);
    } else if (azione == "elimina") {
        m_msg->accoda(mrYes);
        QTest::mouseClick(lista->btElimina, Qt::LeftButton);
    } else {
        m_msg->accoda(mrYes);  // the move to the remote history
        QuandoModale([&](QWidget *d) {
            auto *stato = d->findChild<QComboBox *>("cbStato");
            stato->setCurrentIndex(stato->findData(1));
            clicca(d, "btConferma");
        });
        QTest::mouseClick(lista->btApri, Qt::LeftButton);
    }
    if (azione.endsWith("elimina il secondo")) {
        // Editing the first problem removed no row, so index 1 is still the second one.
        lista->grProblemi->selectRow(1);
        m_msg->accoda(mrYes);
        QTest::mouseClick(lista->btElimina, Qt::LeftButton);
    }
    QVERIFY(lista->Modificato());
    // Taken after the local edits and before the outside change, so it holds exactly what a
    // refused save has to preserve.
    const QStringList modifiche = righeLista(lista);

    if (!altrove.isEmpty()) {
        // The outside change has to come after the list has read its rows and before Conferma. The
        // block ends the other workstation's object before the save begins.
        AltraPostazione altra(frmDatiStile->cnCartellaClinica());
        QVERIFY2(altra.esegui(altrove), qPrintable(altra.errore()));
    }
    m_msg->svuota();
    QTest::mouseClick(lista->btConferma, Qt::LeftButton);

    // Checked for both outcomes: on a refusal the archive must show only what the other
    // workstation wrote, with nothing from this list.
    QCOMPARE(problemiArchivio(), dopo);
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiRemota").toInt(), anamnesi);
    if (rifiutato.isEmpty()) {
        QCOMPARE(m_msg->testi(), QStringList());
        // An accepted save closes the window; the list may be deleted from here on, so the test
        // stops without touching it.
        QTRY_VERIFY(!sub);
        return;
    }
    // One warning for the whole save, naming the problem that stopped it, even when the batch
    // contained another edit that had no conflict.
    QCOMPARE(m_msg->mostrati().size(), 1);
    QCOMPARE(m_msg->mostrati().first().tipo, mtWarning);
    const QString descrizione = valore("SELECT Descrizione FROM PatologieCIM WHERE ID = " + QString::number(idCodice(rifiutato))).toString();
    const QString testo = m_msg->testi().first();
    QVERIFY2(testo.startsWith("Impossibile salvare il problema «" + rifiutato + " " + descrizione + "»: "), qPrintable(testo));
    QVERIFY2(testo.contains("un'altra postazione ha modificato o cancellato"), qPrintable(testo));
    // The list stays open with every edit still pending.
    QVERIFY(sub && sub->isVisible() && lista->isVisible());
    QVERIFY(lista->Modificato());
    QCOMPARE(righeLista(lista), modifiche);
}

// Supplies main with a QApplication, which widgets need. The moc output is included below because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestProblemiCorrenti)
#include "tst_problemicorrenti.moc"
