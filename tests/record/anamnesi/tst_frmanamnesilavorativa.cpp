/*
 * Works the job list and its editor through clicks and typed keys, then compares the list, the
 * recorded messages and the archive. Jobs travel from the editor's Valori to pending rows in the
 * list, and from there to the archive when the list is saved. Some tests use the editor alone to
 * check its messages, limits and focus; others close the hosted list by its sub-window or through
 * ChiudiFinestreSecondarie. The patient must be current before the list is created, and replies
 * must be queued before the action that asks for them.
 */
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/pazienti/PazienteCorrente.h"
#include "core/tabelle/PersTabelle.h"
#include "platform/Messaggi.h"
#include "record/CollegamentiCartella.h"
#include "record/anamnesi/FrmAnamnesiLavorativa.h"
#include "AltraPostazione.h"
#include "AmbienteAnamnesi.h"
#include "DialoghiModali.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QLabel>
#include <QtTest>

// The occupational history: the list of jobs, its editor, and what reaches
// the archive (all at "Conferma", nothing at "Annulla").
class TestFrmAnamnesiLavorativa : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void righeDelPaziente();
    void nuovoConfermatoPoiAnnullato();
    void confermaScriveTutto();
    void nuovoAnnullatoNellEditor();
    void modificaDiUnaRiga();
    void messaggiDellEditor_data();
    void messaggiDellEditor();
    void professioneDiVentiCaratteri();
    void didascalieDellEditor();
    void dataControllataAllUscita();
    void domandaDellEditor();
    void apriEdEliminaSenzaRighe();
    void annullaAllaDomandaTieneLaSelezione();
    void cambioPazienteSalvaSenzaChiedere();
    void salvataggioFallitoTieneIlPaziente();
    void listeAggiornate();

private:
    QSqlDatabase db() const { return m_arch.db(); }
    QVariant valore(const QString &sql) { return m_arch.valore(sql); }
    void esegui(const QString &sql) { m_arch.esegui(sql); }
    // Hosts a new list in the MDI area set up by init; it shows the jobs of whoever is the current
    // patient at that moment.
    TfrmAnamnesiLavorativa *apriLista();
    // Fills the open editor with a job and confirms it.
    static void compila(QWidget *dialogo, const QString &professione, const QString &inizio = {}, const QString &ore = {},
                        int turno = 0);
    AmbienteAnamnesi m_arch;
    MessaggiScriptati *m_msg = nullptr;
};

void TestFrmAnamnesiLavorativa::init()
{
    QString errore;
    QVERIFY2(m_arch.apri(&errore), qPrintable(errore));
    m_msg = m_arch.messaggi();
    m_arch.inserisciDuePazienti();
    // Patient 1 owns jobs 1 and 3, with patient 2's job between them, so a row number in the list
    // is not an ID: row 1 is job 3. The NULL fields of 'Gruista' exercise the empty cells.
    esegui("INSERT INTO AnamnesiLavorativa (ID, IDPaziente, Professione, Azienda, OreSettimanali, IDTurno, DataInizio)"
           " VALUES (1, 1, 'Saldatore', 'Acme', 40, 1, '1999-03-01'), (2, 2, 'Cuoca', NULL, NULL, NULL, NULL),"
           " (3, 1, 'Gruista', NULL, 38, NULL, NULL)");
    QVERIFY(ImpostaPazienteCorrente(1));
    m_arch.mdi(900, 600);
}

void TestFrmAnamnesiLavorativa::cleanup()
{
    m_msg = nullptr;
    m_arch.chiudi();
}

TfrmAnamnesiLavorativa *TestFrmAnamnesiLavorativa::apriLista()
{
    return m_arch.ospita(new TfrmAnamnesiLavorativa);
}

// The optional arguments leave their field untouched when empty or zero, so a test can confirm a
// job that has a profession and nothing else. A failed check leaves this helper but not the
// calling test.
void TestFrmAnamnesiLavorativa::compila(QWidget *dialogo, const QString &professione, const QString &inizio,
                                         const QString &ore, int turno)
{
    auto *e = qobject_cast<TfrmModificaAnamnesiLavorativa *>(dialogo);
    QVERIFY(e);
    QCOMPARE(e->windowTitle(), QStringLiteral("Dati della professione"));
    e->DBProfessione->setFocus();
    // Selecting first makes the typed text replace what the field holds instead of adding to it.
    e->DBProfessione->selectAll();
    QTest::keyClicks(e->DBProfessione, professione);
    if (!inizio.isEmpty()) {
        e->meDataInizio->setFocus();
        e->meDataInizio->selectAll();
        // The callers type the slashes too, while modificaDiUnaRiga types eight bare digits; the
        // field takes both.
        QTest::keyClicks(e->meDataInizio, inizio);
    }
    if (!ore.isEmpty()) {
        e->DBOreSettimanali->setFocus();
        QTest::keyClicks(e->DBOreSettimanali, ore);
    }
    if (turno > 0)
        ImpostaIDCombo(e->DBTurni, turno);
    // Closes the editor, which lets the click that opened it return to the test.
    QTest::mouseClick(e->findChild<QPushButton *>("btConferma"), Qt::LeftButton);
}

void TestFrmAnamnesiLavorativa::righeDelPaziente()
{
    TfrmAnamnesiLavorativa *lista = apriLista();
    QCOMPARE(lista->windowTitle(), QStringLiteral("Anamnesi lavorativa"));
    QCOMPARE(lista->property("contestoAiuto").toInt(), 10);
    // A tool window's frame: no minimise or maximise button.
    auto *cornice = qobject_cast<QMdiSubWindow *>(lista->parentWidget());
    QVERIFY(cornice);
    QVERIFY(cornice->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!cornice->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!cornice->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QStringList intestazioni;
    for (int c = 0; c < lista->Modello->columnCount(); ++c)
        intestazioni << lista->Modello->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(intestazioni, (QStringList{"Professione", "Ore", "Turni", "Data inizio", "Data fine", "Azienda", "Impegno"}));
    // Three jobs are stored, but one is the other patient's.
    QCOMPARE(lista->Modello->rowCount(), 2);
    QCOMPARE(lista->Modello->Testo(0, 0), QStringLiteral("Saldatore"));
    QCOMPARE(lista->Modello->Testo(0, 1), QStringLiteral("40"));
    // Shift 1 is shown by its description, read here from the attached Lookups database.
    QCOMPARE(lista->Modello->Testo(0, 2), valore("SELECT Descrizione FROM Lookups.ListaTurni WHERE ID = 1").toString());
    // The archive keeps 1999-03-01; the grid turns it into day, month and year.
    QCOMPARE(lista->Modello->Testo(0, 3), QStringLiteral("01/03/1999"));
    QCOMPARE(lista->Modello->Testo(1, 0), QStringLiteral("Gruista"));
    // The first row is selected on opening, without any click.
    QCOMPARE(lista->RigaSelezionata(), 0);
}

// A job confirmed in the editor waits in the list: "Annulla" there leaves
// nothing in the archive.
void TestFrmAnamnesiLavorativa::nuovoConfermatoPoiAnnullato()
{
    TfrmAnamnesiLavorativa *lista = apriLista();
    // Set before the click on SBNew, which returns only after the editor has closed.
    QuandoModale([](QWidget *d) { compila(d, "Tornitore", "02/05/2003", "36", 2); });
    QTest::mouseClick(lista->SBNew, Qt::LeftButton);
    QCOMPARE(lista->Modello->rowCount(), 3);
    QCOMPARE(lista->Modello->Testo(2, 0), QStringLiteral("Tornitore"));
    // The new job goes to the end, after rows 0 and 1, and becomes the selected one.
    QCOMPARE(lista->RigaSelezionata(), 2);
    QVERIFY(lista->Modificato());
    // Two jobs of patient 1 and one of patient 2: confirming the editor has written nothing yet.
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiLavorativa").toInt(), 3);
    QPointer<QWidget> finestra = lista;
    QTest::mouseClick(lista->btAnnulla, Qt::LeftButton);
    // The window may be deleted after the click has returned, so the check waits with events
    // running.
    QTRY_VERIFY(!finestra);
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiLavorativa").toInt(), 3);
    QVERIFY(m_msg->testi().isEmpty());
}

// "Conferma" writes every pending edit of the list at once.
void TestFrmAnamnesiLavorativa::confermaScriveTutto()
{
    TfrmAnamnesiLavorativa *lista = apriLista();
    QuandoModale([](QWidget *d) { compila(d, "Tornitore", "02/05/2003", "36", 2); });
    QTest::mouseClick(lista->SBNew, Qt::LeftButton);
    // The new job at row 2 is selected at this point, so the selection is moved to 'Saldatore'
    // before deleting.
    SelezionaRiga(lista->Griglia, 0);
    m_msg->accoda(mrYes);
    QTest::mouseClick(lista->SBDel, Qt::LeftButton);
    QCOMPARE(m_msg->testi(), QStringList{"Vuoi eliminare il problema selezionato?"});
    QCOMPARE(m_msg->mostrati().first().pulsanti, Pulsanti(mbYes | mbNo));
    // Two jobs, one added, one deleted; so far this is true of the list alone.
    QCOMPARE(lista->Modello->rowCount(), 2);
    QPointer<QWidget> finestra = lista;
    QTest::mouseClick(lista->btConferma, Qt::LeftButton);
    QTRY_VERIFY(!finestra);
    // IFNULL keeps a row with empty fields in the result, since joining with NULL would give NULL
    // and GROUP_CONCAT would skip it. 'Gruista' has no shift or date and shows dashes; the date
    // typed as 02/05/2003 is stored as 2003-05-02. 'Saldatore' must be missing.
    QCOMPARE(valore("SELECT GROUP_CONCAT(Professione || ':' || IFNULL(OreSettimanali, '-') || ':' || IFNULL(IDTurno, '-')"
                    " || ':' || IFNULL(DataInizio, '-'), ' ') FROM (SELECT * FROM AnamnesiLavorativa WHERE IDPaziente = 1"
                    " ORDER BY ID)")
                 .toString(),
             QStringLiteral("Gruista:38:-:- Tornitore:36:2:2003-05-02"));
    // The save must not touch the other patient's job.
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiLavorativa WHERE IDPaziente = 2").toInt(), 1);
}

void TestFrmAnamnesiLavorativa::nuovoAnnullatoNellEditor()
{
    TfrmAnamnesiLavorativa *lista = apriLista();
    QuandoModale([](QWidget *d) {
        auto *e = qobject_cast<TfrmModificaAnamnesiLavorativa *>(d);
        QVERIFY(e->Modificato);  // a new row starts modified
        QTest::keyClicks(e->DBProfessione, "Fabbro");
        // The editor's "Annulla" drops a modified row without asking; no reply is queued, and the
        // list must stay unmodified.
        QTest::mouseClick(e->findChild<QPushButton *>("btAnnulla"), Qt::LeftButton);
    });
    QTest::mouseClick(lista->SBNew, Qt::LeftButton);
    QCOMPARE(lista->Modello->rowCount(), 2);
    QVERIFY(!lista->Modificato());
    QVERIFY(m_msg->testi().isEmpty());
}

void TestFrmAnamnesiLavorativa::modificaDiUnaRiga()
{
    TfrmAnamnesiLavorativa *lista = apriLista();
    SelezionaRiga(lista->Griglia, 0);
    // The values are copied out while the editor is open and compared after it has closed. The
    // lambda may capture these locals by reference because the click on SBEdit returns only when
    // the handler is done.
    QString professione, inizio, azienda;
    // Starts as true, so the later check also proves that the handler ran and read false: an
    // existing row opens unmodified, unlike a new one.
    bool modificato = true;
    QuandoModale([&](QWidget *d) {
        auto *e = qobject_cast<TfrmModificaAnamnesiLavorativa *>(d);
        modificato = e->Modificato;
        professione = e->DBProfessione->text();
        inizio = e->meDataInizio->text();
        azienda = e->DBAzienda->text();
        e->meDataFine->setFocus();
        // The cursor is put at the start so that the eight digits fill the date from its first
        // position, giving 31/12/2005.
        e->meDataFine->setCursorPosition(0);
        QTest::keyClicks(e->meDataFine, "31122005");
        QTest::mouseClick(e->findChild<QPushButton *>("btConferma"), Qt::LeftButton);
    });
    QTest::mouseClick(lista->SBEdit, Qt::LeftButton);
    QVERIFY(!modificato);
    QCOMPARE(professione, QStringLiteral("Saldatore"));
    QCOMPARE(inizio, QStringLiteral("01/03/1999"));
    QCOMPARE(azienda, QStringLiteral("Acme"));
    QCOMPARE(lista->Modello->Testo(0, 4), QStringLiteral("31/12/2005"));
    // Saves while the list stays open, so the stored row can be compared at once.
    QVERIFY(lista->AggiornaDati(true));
    // Only the end date was edited; company and shift must come through unchanged. If any of the
    // three were NULL, the joined text would be NULL and the comparison would fail.
    QCOMPARE(valore("SELECT DataFine || ':' || Azienda || ':' || IDTurno FROM AnamnesiLavorativa WHERE ID = 1").toString(),
             QStringLiteral("2005-12-31:Acme:1"));
}

void TestFrmAnamnesiLavorativa::messaggiDellEditor_data()
{
    QTest::addColumn<QString>("professione");
    QTest::addColumn<QString>("inizio");
    QTest::addColumn<QString>("fine");
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("professione vuota") << "" << "" << "" << "Specificare la professione!";
    // 31 February has valid digits but is no real date.
    QTest::newRow("inizio non valido") << "Fabbro" << "31022001" << "" << "La data immessa non è valida, inserire una data valida!";
    // Day and month are zero, so a complete field is still refused.
    QTest::newRow("fine non valida") << "Fabbro" << "" << "00002001" << "La data immessa non è valida, inserire una data valida!";
}

// The editor stays open on a refused value, with the focus on it.
void TestFrmAnamnesiLavorativa::messaggiDellEditor()
{
    QFETCH(QString, professione);
    QFETCH(QString, inizio);
    QFETCH(QString, fine);
    QFETCH(QString, messaggio);
    TfrmModificaAnamnesiLavorativa e;
    e.show();
    e.DBProfessione->setText(professione);
    e.meDataInizio->setText(inizio);
    e.meDataFine->setText(fine);
    m_msg->accoda(mrOk);
    QTest::mouseClick(e.findChild<QPushButton *>("btConferma"), Qt::LeftButton);
    QCOMPARE(m_msg->testi(), QStringList{messaggio});
    QCOMPARE(m_msg->mostrati().first().tipo, mtWarning);
    QVERIFY(e.isVisible());
    QVERIFY(!e.Salvato);
    // Mirrors the data rows, which hold one bad value apiece: an empty profession comes first,
    // then a filled start date, and otherwise the end date is the bad one.
    QWidget *atteso = professione.isEmpty() ? static_cast<QWidget *>(e.DBProfessione)
                      : !inizio.isEmpty()    ? e.meDataInizio
                                             : e.meDataFine;
    // Asks the editor and not the application, so the test works even if the window is not active.
    QCOMPARE(e.focusWidget(), atteso);
}

void TestFrmAnamnesiLavorativa::professioneDiVentiCaratteri()
{
    TfrmModificaAnamnesiLavorativa e;
    e.show();
    e.DBProfessione->setFocus();
    QTest::keyClicks(e.DBProfessione, "Operatore di macchine utensili");
    // The typed text has 30 characters; the field stops at 20, in the middle of "macchine".
    QCOMPARE(e.DBProfessione->text(), QStringLiteral("Operatore di macchin"));
    QTest::mouseClick(e.findChild<QPushButton *>("btConferma"), Qt::LeftButton);
    QVERIFY(e.Salvato);
    QCOMPARE(e.Valori.value("Professione").toString().size(), 20);
}

void TestFrmAnamnesiLavorativa::didascalieDellEditor()
{
    TfrmModificaAnamnesiLavorativa e;
    e.show();
    QCOMPARE(e.windowTitle(), QStringLiteral("Dati della professione"));
    QStringList didascalie;
    // Collects the text of each label in the editor, so adding one, even an empty one, changes the
    // expected list.
    for (const QLabel *l : e.findChildren<QLabel *>())
        didascalie << l->text();
    // Sorted because the labels come in the order of the widget tree, which a change of layout
    // could alter.
    didascalie.sort();
    QCOMPARE(didascalie, (QStringList{"Azienda", "Data fine", "Data inizio", "Impegno", "Note", "Ore Settimanali",
                                      "Professione", "Turni"}));
}

// Leaving a date for another field checks it at once and brings the focus
// back; leaving it for "Annulla" checks nothing.
void TestFrmAnamnesiLavorativa::dataControllataAllUscita()
{
    TfrmModificaAnamnesiLavorativa e;
    e.show();
    e.activateWindow();
    // The date is checked when the field loses focus, and focus moves take real effect in an
    // active window only.
    QVERIFY(QTest::qWaitForWindowActive(&e));
    e.meDataInizio->setFocus();
    e.meDataInizio->setText("31/04/2001");
    // April has 30 days, so the next focus change raises the message at once; the reply must
    // already be waiting.
    m_msg->accoda(mrOk);
    e.DBAzienda->setFocus();
    QCOMPARE(m_msg->testi(), QStringList{"La data immessa non è valida, inserire una data valida!"});
    // Here the real keyboard focus matters, so the application is asked, not the editor.
    QCOMPARE(QApplication::focusWidget(), e.meDataInizio);
    m_msg->svuota();
    // The field still holds 31/04/2001. No reply is queued: moving to "Annulla" must not raise the
    // message again.
    e.findChild<QPushButton *>("btAnnulla")->setFocus();
    QVERIFY(m_msg->testi().isEmpty());
    // A valid date is taken as the archive keeps it.
    e.meDataInizio->setFocus();
    e.meDataInizio->setText("30/04/2001");
    e.DBAzienda->setFocus();
    QVERIFY(m_msg->testi().isEmpty());
    // The value is converted as soon as the field is left, before any confirmation.
    QCOMPARE(e.Valori.value("DataInizio").toString(), QStringLiteral("2001-04-30"));
}

// Closing the editor with changes asks; Cancel stays, Yes with a refused
// value stays too, No drops the edits.
void TestFrmAnamnesiLavorativa::domandaDellEditor()
{
    TfrmModificaAnamnesiLavorativa e;
    // Flag and values are set before show(), so the editor opens as for an existing job and starts
    // unmodified.
    e.InModifica = true;
    e.Valori = {{"Professione", "Saldatore"}};
    e.show();
    QVERIFY(!e.Modificato);
    e.DBProfessione->setFocus();
    e.DBProfessione->selectAll();
    // Emptying the profession both marks the editor modified and makes a later Yes fail.
    QTest::keyClick(e.DBProfessione, Qt::Key_Delete);
    QVERIFY(e.Modificato);
    // The first close takes Cancel. The second takes Yes, then OK for the missing profession. The
    // third takes No, which closes without saving. That makes four messages for four replies.
    m_msg->accoda({mrCancel, mrYes, mrOk, mrNo});
    e.close();
    QVERIFY(e.isVisible());
    e.close();
    QVERIFY(e.isVisible());
    e.close();
    QVERIFY(!e.isVisible());
    QVERIFY(!e.Salvato);
    QCOMPARE(m_msg->testi(), (QStringList{"Voui Salvare le modifiche ?", "Voui Salvare le modifiche ?",
                                          "Specificare la professione!", "Voui Salvare le modifiche ?"}));
}

void TestFrmAnamnesiLavorativa::apriEdEliminaSenzaRighe()
{
    // Removes the jobs of both patients before the list is opened, so it starts with no row
    // selected.
    esegui("DELETE FROM AnamnesiLavorativa");
    TfrmAnamnesiLavorativa *lista = apriLista();
    m_msg->accoda(mrOk);
    QTest::mouseClick(lista->SBEdit, Qt::LeftButton);
    QCOMPARE(m_msg->testi(), QStringList{"Nessun dato selezionato!"});
    QCOMPARE(m_msg->mostrati().first().tipo, mtInformation);
    m_msg->svuota();
    // Without a row, Delete does nothing and stays silent, while Edit tells the user; so no reply
    // is queued here.
    QTest::mouseClick(lista->SBDel, Qt::LeftButton);
    QVERIFY(m_msg->testi().isEmpty());
    QVERIFY(!lista->Modificato());
}

// Cancel at the closing question: the same jobs, the same one selected.
void TestFrmAnamnesiLavorativa::annullaAllaDomandaTieneLaSelezione()
{
    TfrmAnamnesiLavorativa *lista = apriLista();
    QuandoModale([](QWidget *d) { compila(d, "Tornitore"); });
    QTest::mouseClick(lista->SBNew, Qt::LeftButton);
    // The new job at row 2 was selected. Choosing the middle row shows that Cancel keeps the
    // user's choice and does not jump to the first or last one.
    SelezionaRiga(lista->Griglia, 1);
    // The sub-window is closed, as its frame's close button would do, and the list inside decides
    // whether that goes ahead.
    auto *sub = qobject_cast<QMdiSubWindow *>(lista->parentWidget());
    m_msg->accoda(mrCancel);
    QVERIFY(!sub->close());
    QCOMPARE(m_msg->testi(), QStringList{"Voui Salvare le modifiche ?"});
    QCOMPARE(lista->Modello->rowCount(), 3);
    QCOMPARE(lista->RigaSelezionata(), 1);
    QCOMPARE(lista->Modello->Testo(1, 0), QStringLiteral("Gruista"));
    QVERIFY(lista->Modificato());
    // The new job is still pending, so the archive has its original three.
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiLavorativa").toInt(), 3);
}

void TestFrmAnamnesiLavorativa::cambioPazienteSalvaSenzaChiedere()
{
    TfrmAnamnesiLavorativa *lista = apriLista();
    QuandoModale([](QWidget *d) { compila(d, "Tornitore"); });
    QTest::mouseClick(lista->SBNew, Qt::LeftButton);
    QPointer<QWidget> finestra = lista;
    // The path a change of patient takes: it must succeed with no reply queued.
    QVERIFY(ChiudiFinestreSecondarie({m_arch.mdi()}));
    QVERIFY(m_msg->testi().isEmpty());
    QTRY_VERIFY(!finestra);
    // The patient's two stored jobs plus the new one.
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiLavorativa WHERE IDPaziente = 1").toInt(), 3);
}

// A save the archive refuses while the patient changes: the window stays
// with its edits, the patient stays current.
void TestFrmAnamnesiLavorativa::salvataggioFallitoTieneIlPaziente()
{
    TfrmAnamnesiLavorativa *lista = apriLista();
    SelezionaRiga(lista->Griglia, 0);
    // This Yes answers the deletion question; the message is then cleared so that the later count
    // covers the failed save alone.
    m_msg->accoda(mrYes);
    QTest::mouseClick(lista->SBDel, Qt::LeftButton);
    m_msg->svuota();
    AltraPostazione postazione(db());
    // Another connection changes job 1 after the list has read it. The pending deletion now meets
    // a row that differs from the one loaded, and the save is refused instead of discarding the
    // other workstation's change.
    QVERIFY(postazione.esegui("UPDATE AnamnesiLavorativa SET Azienda = 'Altra' WHERE ID = 1"));
    // Dismisses the error message that the refused save shows.
    m_msg->accoda(mrOk);
    QVERIFY(!ChiudiFinestreSecondarie({m_arch.mdi()}));
    QCOMPARE(m_msg->testi().size(), 1);
    // The message names the job in conflict by its profession, so the user knows which row to look
    // at.
    QVERIFY2(m_msg->testi().first().contains(QStringLiteral("il lavoro «Saldatore»")), qPrintable(m_msg->testi().first()));
    QVERIFY(lista->isVisible());
    QVERIFY(lista->Modificato());
    QCOMPARE(IDPazienteCorrente(), 1);
    // Both jobs are still stored: the deletion was not written.
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiLavorativa WHERE IDPaziente = 1").toInt(), 2);
}

// A shift added in the lists' editor shows up in an open editor's drop-down.
void TestFrmAnamnesiLavorativa::listeAggiornate()
{
    TfrmModificaAnamnesiLavorativa e;
    e.show();
    // Counted before the shift is added; the open editor learns of it through the notification.
    const int prima = e.DBTurni->count();
    QSqlQuery q(frmDatiStile->cnLookups());
    QVERIFY2(q.exec("INSERT INTO ListaTurni (ID, Descrizione) VALUES (99, 'Notturno fisso')"), qPrintable(q.lastError().text()));
    NotificaTabellaModificata(QStringLiteral("ListaTurni"));
    QCOMPARE(e.DBTurni->count(), prima + 1);
    // findText gives -1 when the text is missing, and the new shift must not sit at index 0
    // either.
    QVERIFY(e.DBTurni->findText(QStringLiteral("Notturno fisso")) > 0);
}

QTEST_MAIN(TestFrmAnamnesiLavorativa)
#include "tst_frmanamnesilavorativa.moc"
