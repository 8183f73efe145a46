/*
 * Qt Test program that drives the deadlines list, its modal editor and the main window's status
 * panel as a user would, then compares the grid, the messages and the archive with expected text.
 * Each test starts from a small archive and a clock fixed at 15/03/2024. The editor is modal, so a
 * test registers a callback with QuandoModale and queues the answers to any question before the
 * click that needs them; the click returns once the dialog is gone. Results are read from the
 * widgets for edits in memory and through SQL for what was written. Global pointers such as
 * frmPrincipale are shared with the code under test and put back after each test.
 */
#include "core/archivi/OsservatoreArchivio.h"
#include "practice/scadenze/FrmModificaScadenza.h"
#include "practice/scadenze/FrmScadenze.h"
#include "practice/scadenze/SegnalaScadenze.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Cartelle.h"
#include "core/configurazione/Config.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/PazienteCorrente.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "platform/Suono.h"
#include "practice/CollegamentiStudio.h"
#include "AltraPostazione.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QScopeGuard>
#include <QtTest>

// The deadlines window and its editor on a real archive: what the grid
// shows under each filter, editing in memory until "Conferma", the closing
// questions, the reminder sound, and the warning and next-deadline panel of
// the main window.
class TestFrmScadenze : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void grigliaEColonne();
    void filtri_data();
    void filtri();
    void apriSenzaRiga();
    void nuovaScadenza();
    void dataVuotaRifiutata();
    void dataNonValida();
    void nuovaAnnullata_data();
    void nuovaAnnullata();
    void modificaEdElimina();
    void modificheAttraversoIFiltri();
    void domandaAllaChiusura_data();
    void domandaAllaChiusura();
    void salvataggioSilenziosoChiudendoLeFinestre();
    void domandaDellEditor();
    void suonoSoloConAvviso();
    void pannelloDopoLaChiusura_data();
    void pannelloDopoLaChiusura();
    void avvisoScadenze_data();
    void avvisoScadenze();
    void pannelloAlCambioDiPaziente();
    void scrittaDaUnAltraPostazione();
    void pannelloConTuttoLoSpazio();

private:
    // The application's own connection, so a check reads what the window has written through it.
    // Usable only between init and cleanup, because cleanup deletes frmDatiStile.
    QSqlDatabase db() const { return frmDatiStile->cnCartellaClinica(); }
    void esegui(const QString &sql);
    QVariant valore(const QString &sql);
    TfrmScadenze *apriLista();
    static QStringList righe(const TfrmScadenze *lista);
    // Owned for the length of one test. cleanup resets them by hand, since the test object
    // outlives the single test functions and its destructor would run too late and in a fixed
    // order.
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
    std::unique_ptr<QMdiArea> m_mdi;
};

// Qt Test calls this before each test function and again for each data row, so edits made by one
// row do not reach the next.
void TestFrmScadenze::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_msg = std::make_unique<MessaggiScriptati>();
    // A fixed today makes the warning limit exact: with 7 days of notice it reaches 22/03/2024.
    // Expected results on both sides of that date depend on these two values.
    ImpostaOrologio(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    QVERIFY(gConfig);
    gConfig->SegnalaScadenzeGiorniPrima = 7;
    // Patient 1 is the one made current below; patient 2 is there so that the "all patients"
    // filter and the change of patient have something to show.
    esegui("INSERT INTO Anagrafica (IDPaziente, Nome, Cognome, Maschio, TDP) VALUES"
           " (1, 'Mario', 'Rossi', 1, 1), (2, 'Anna', 'Bianchi', 0, 1)");
    // The four rows cover the cases the filters separate: open with warning, completed in the
    // past, another patient's without warning, and completed without a date. Several tests count
    // on there being four, on two belonging to patient 1 and on 5 being the next IDScadenza.
    esegui("INSERT INTO Scadenze (IDScadenza, IDPaziente, Data, Descrizione, Rispettata, Segnala) VALUES"
           " (1, 1, '2024-04-01', 'Visita periodica', 0, 1), (2, 1, '2024-02-01', 'Vaccino', 1, 0),"
           " (3, 2, '2024-05-01', 'Audiometria', 0, 0), (4, 2, NULL, 'Spirometria', 1, 1)");
    QVERIFY(ImpostaPazienteCorrente(1));
    // Takes the place of the main window's MDI area in the tests that need only the list. It is
    // shown so that the windows added to it become visible too.
    m_mdi = std::make_unique<QMdiArea>();
    m_mdi->resize(900, 600);
    m_mdi->show();
}

// Runs even when a test has failed and returned early, so the globals are reset here as well as at
// the end of the tests that set them.
void TestFrmScadenze::cleanup()
{
    // After an early return the TfrmPrincipale on the test's stack is already destroyed, and this
    // pointer would still refer to it while the windows below are torn down.
    frmPrincipale = nullptr;
    // The list windows go while the archive and the scripted messages still exist; both are
    // released further down.
    m_mdi.reset();
    AnnullaRegistrazioni();
    // Global flag, put back so that the test that closes the secondary windows cannot influence
    // the one after it.
    ChiusuraFinestreInCorso = false;
    ImpostaOrologio(QDateTime());
    m_msg.reset();
    // The owner of the connection goes before the test environment that opened the archive. The
    // pointer is cleared because db() goes through it.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

// A statement that fails here means a broken fixture, so the whole run stops. QVERIFY would return
// only from this helper and let the test go on with wrong data.
void TestFrmScadenze::esegui(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

// Returns the first column of the first row. A query that yields no row is fatal too, so callers
// use count(*), other aggregates, or rows that must exist at that point.
QVariant TestFrmScadenze::valore(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql) || !q.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0);
}

// The subwindow owns the list, so callers hold a plain pointer that must not be used once the
// window has closed.
TfrmScadenze *TestFrmScadenze::apriLista()
{
    auto *f = new TfrmScadenze;
    QMdiSubWindow *sub = m_mdi->addSubWindow(f);
    // On closing, the subwindow leaves the area's list at once and is deleted later by the event
    // loop. Tests can therefore check subWindowList() straight after a close, without waiting for
    // the deletion.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    return f;
}

// The grid as the user sees it: visible columns joined by '|', ticks as x.
QStringList TestFrmScadenze::righe(const TfrmScadenze *lista)
{
    QStringList testo;
    const QAbstractItemModel *m = lista->cxGridScadenze->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList celle;
        for (int c = 0; c < m->columnCount(); ++c) {
            // The patient column is hidden unless all patients are shown, so a line has four
            // fields in one case and five in the other: "01/02/2024|Vaccino|x|-" against "Mario
            // Rossi|01/02/2024|Vaccino|x|-".
            if (lista->cxGridScadenze->isColumnHidden(c))
                continue;
            // A cell is treated as a tick box when the model gives it a check state; otherwise its
            // display text is used. A missing date gives an empty field, as in "Anna
            // Bianchi||Spirometria|x|x".
            const QVariant spunta = m->index(r, c).data(Qt::CheckStateRole);
            celle << (spunta.isValid() ? (spunta.toInt() == Qt::Checked ? "x" : "-") : m->index(r, c).data().toString());
        }
        testo << celle.join('|');
    }
    return testo;
}

void TestFrmScadenze::grigliaEColonne()
{
    TfrmScadenze *lista = apriLista();
    QCOMPARE(lista->windowTitle(), QStringLiteral("Scadenze del Paziente"));
    QCOMPARE(lista->property("contestoAiuto").toInt(), 49);
    QCOMPARE(lista->objectName(), QLatin1String(kFrmScadenze));
    // Read from the model, so "Paziente" is in the list even though the view hides that column
    // while only one patient is shown.
    QStringList intestazioni;
    for (int c = 0; c < lista->cxGridScadenze->model()->columnCount(); ++c)
        intestazioni << lista->cxGridScadenze->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(intestazioni, (QStringList{"Paziente", "Data", "Descrizione", "Risp.", "Segn."}));
    // The grid itself cannot be typed into; changes go through the editor, which is where the date
    // is checked.
    QCOMPARE(lista->cxGridScadenze->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(lista->cxGridScadenze->selectionBehavior(), QAbstractItemView::SelectRows);
    QStringList pulsanti;
    for (QPushButton *p : {lista->SBNew, lista->SBEdit, lista->SBDel, lista->btConferma, lista->btAnnulla})
        pulsanti << p->text();
    QCOMPARE(pulsanti, (QStringList{"Nuova", "Apri", "Elimina", "Conferma", "Annulla"}));
    QCOMPARE(lista->cbTutti->text(), QStringLiteral("Mostra tutti i pazienti"));
    QCOMPARE(lista->cbNascondiRispettate->text(), QStringLiteral("Nascondi scadenze rispettate"));
    QVERIFY(!lista->cbTutti->isChecked());
    QVERIFY(!lista->cbNascondiRispettate->isChecked());
    QVERIFY(!lista->AvvisoSonoro);
    // Ordered by date, not by IDScadenza: the February row has number 2 and still comes before the
    // April row, which has number 1.
    QCOMPARE(righe(lista), (QStringList{"01/02/2024|Vaccino|x|-", "01/04/2024|Visita periodica|-|x"}));
    // The first row is current; a double click opens it as "Apri" does.
    QCOMPARE(lista->IDScadenzaCorrente(), 2);
    QString descrizione;
    // The text is copied out and compared after the dialog has closed. A QVERIFY that fails inside
    // the lambda is recorded, but it leaves only the lambda and not the test.
    QuandoModale([&](QWidget *d) {
        auto *e = qobject_cast<TfrmModificaScadenza *>(d);
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), QStringLiteral("Scadenza"));
        QCOMPARE(e->property("contestoAiuto").toInt(), 49);
        descrizione = e->DBDescrizione->toPlainText();
        e->btAnnulla->click();
    });
    // Emitting the signal does not move the current row, which is still the first. Getting "Visita
    // periodica" shows that the index carried by the signal decides which deadline opens.
    emit lista->cxGridScadenze->doubleClicked(lista->Modello()->index(1, 2));
    QCOMPARE(descrizione, QStringLiteral("Visita periodica"));
}

// Expected lines for combinations of current patient and the two boxes. The undated row sorts
// first among all patients and disappears with the completed ones. Patient 0 stands for none: the
// list is empty unless all patients are asked for, when it no longer depends on the current one.
void TestFrmScadenze::filtri_data()
{
    QTest::addColumn<int>("paziente");
    QTest::addColumn<bool>("tutti");
    QTest::addColumn<bool>("nascondi");
    QTest::addColumn<QStringList>("attese");
    QTest::newRow("nessuna casella") << 1 << false << false
                                     << QStringList{"01/02/2024|Vaccino|x|-", "01/04/2024|Visita periodica|-|x"};
    QTest::newRow("nascondi rispettate") << 1 << false << true << QStringList{"01/04/2024|Visita periodica|-|x"};
    QTest::newRow("tutti i pazienti")
        << 1 << true << false
        << QStringList{"Anna Bianchi||Spirometria|x|x", "Mario Rossi|01/02/2024|Vaccino|x|-",
                       "Mario Rossi|01/04/2024|Visita periodica|-|x", "Anna Bianchi|01/05/2024|Audiometria|-|-"};
    QTest::newRow("entrambe") << 1 << true << true
                              << QStringList{"Mario Rossi|01/04/2024|Visita periodica|-|x",
                                             "Anna Bianchi|01/05/2024|Audiometria|-|-"};
    QTest::newRow("nessun paziente") << 0 << false << false << QStringList{};
    QTest::newRow("nessun paziente, nascondi") << 0 << false << true << QStringList{};
    QTest::newRow("nessun paziente, entrambe") << 0 << true << true
                                               << QStringList{"Mario Rossi|01/04/2024|Visita periodica|-|x",
                                                              "Anna Bianchi|01/05/2024|Audiometria|-|-"};
}

void TestFrmScadenze::filtri()
{
    QFETCH(int, paziente);
    QFETCH(bool, tutti);
    QFETCH(bool, nascondi);
    QFETCH(QStringList, attese);
    // Set before the list opens, so that it is filled for this patient. The result is ignored
    // because the call returns false for 0, which is a wanted case here.
    ImpostaPazienteCorrente(paziente);
    TfrmScadenze *lista = apriLista();
    lista->cbTutti->setChecked(tutti);
    lista->cbNascondiRispettate->setChecked(nascondi);
    QCOMPARE(righe(lista), attese);
    // The name column is needed only when rows of different patients are mixed, so it must follow
    // this box and not the other one.
    QCOMPARE(lista->cxGridScadenze->isColumnHidden(ModelloScadenze::colPaziente), !tutti);
    // Unticking both gives back the first list.
    lista->cbTutti->setChecked(false);
    lista->cbNascondiRispettate->setChecked(false);
    // Patient 1 has two rows in the fixture and patient 0 none, whatever was ticked in between.
    QCOMPARE(righe(lista).size(), paziente ? 2 : 0);
    QVERIFY(m_msg->testi().isEmpty());
}

void TestFrmScadenze::apriSenzaRiga()
{
    // With no current patient the grid is empty, which leaves the three buttons without a row to
    // work on. No modal callback is registered because no editor is expected to open.
    ImpostaPazienteCorrente(0);
    TfrmScadenze *lista = apriLista();
    lista->SBEdit->click();
    QCOMPARE(m_msg->testi(), QStringList{"Nessuna scadenza selezionata !"});
    QCOMPARE(m_msg->mostrati().first().tipo, mtInformation);
    // Deleting with no row asks nothing.
    lista->SBDel->click();
    // The one message counted is the one left by "Apri" above.
    QCOMPARE(m_msg->mostrati().size(), 1);
    // A deadline belongs to a worker: none is current, so no new one.
    lista->SBNew->click();
    QCOMPARE(m_msg->testi().last(), QStringLiteral("Nessun Paziente Selezionato!"));
    QCOMPARE(lista->Modello()->rowCount(), 0);
    QVERIFY(!lista->Modificato);
}

void TestFrmScadenze::nuovaScadenza()
{
    TfrmScadenze *lista = apriLista();
    // Each flag starts at the opposite of its expected value, so the checks after the click fail
    // if the callback did not run.
    bool segnala = false, rispettata = true, modificato = false, app = false, ring = true;
    QString dataIniziale;
    QuandoModale([&](QWidget *d) {
        auto *e = qobject_cast<TfrmModificaScadenza *>(d);
        QVERIFY(e);
        // False tells a new deadline from an existing one. A new one also counts as modified from
        // the start, as checked below, while an existing one opens unmodified.
        QVERIFY(!e->InModifica);
        segnala = e->DBSegnala->isChecked();
        rispettata = e->DBRispettata->isChecked();
        modificato = e->Modificato;
        // isVisibleTo(e) tells whether the image would show when the dialog does, so it does not
        // depend on the dialog being on screen at that moment.
        app = e->imApp->isVisibleTo(e);
        ring = e->imRing->isVisibleTo(e);
        dataIniziale = e->meDataScadenza->displayText();
        e->meDataScadenza->setText(QStringLiteral("20/03/2024"));
        e->DBDescrizione->setPlainText(QStringLiteral("Richiamo tetano"));
        e->btConferma->click();
    });
    lista->SBNew->click();
    QVERIFY(segnala);
    QVERIFY(!rispettata);
    QVERIFY(modificato);
    QVERIFY(app);
    QVERIFY(!ring);
    // displayText() keeps the blanks of the input mask, two, two and four around the slashes,
    // which is how an empty date looks.
    QCOMPARE(dataIniziale, QStringLiteral("  /  /    "));
    QVERIFY(lista->Modificato);
    // A row added in memory goes to the end: 20/03/2024 stands after 01/04/2024. Date order
    // applies to the rows as they come from the archive.
    QCOMPARE(righe(lista), (QStringList{"01/02/2024|Vaccino|x|-", "01/04/2024|Visita periodica|-|x",
                                        "20/03/2024|Richiamo tetano|-|x"}));
    // The new row is current.
    QCOMPARE(lista->Modello()->index(lista->cxGridScadenze->currentIndex().row(), 2).data().toString(),
             QStringLiteral("Richiamo tetano"));
    // Only "Conferma" writes it.
    QCOMPARE(valore("SELECT count(*) FROM Scadenze").toInt(), 4);
    lista->btConferma->click();
    QCOMPARE(m_mdi->subWindowList().size(), 0);
    // In SQL a single NULL would turn the whole joined text into NULL, so the two link columns
    // pass through IFNULL and appear as the word NULL. The date typed as 20/03/2024 is stored as
    // 2024-03-20.
    QCOMPARE(valore("SELECT IDPaziente || '|' || Data || '|' || Descrizione || '|' || Rispettata || '|' || Segnala ||"
                    " '|' || IFNULL(IDRecordCollegato, 'NULL') || '|' || IFNULL(TipoRecordCollegato, 'NULL')"
                    " FROM Scadenze WHERE IDScadenza = 5")
                 .toString(),
             QStringLiteral("1|2024-03-20|Richiamo tetano|0|1|NULL|NULL"));
    QVERIFY(m_msg->testi().isEmpty());
}

void TestFrmScadenze::dataVuotaRifiutata()
{
    TfrmScadenze *lista = apriLista();
    // An existing date emptied, and a new deadline without one: each is
    // refused until the user types a date where the caret stands.
    lista->SelezionaScadenza(1);
    // mouseClick sends mouse events to the button instead of calling its slot, so focus can move
    // as it does for a user and the check that it is back in the date field has a meaning.
    QuandoModale([this](QWidget *d) {
        auto *e = qobject_cast<TfrmModificaScadenza *>(d);
        QCOMPARE(e->meDataScadenza->text(), QStringLiteral("01/04/2024"));
        e->meDataScadenza->clear();
        QTest::mouseClick(e->btConferma, Qt::LeftButton);
        QCOMPARE(m_msg->testi(), QStringList{QStringLiteral("Inserire la data della scadenza!")});
        QVERIFY(e->isVisible());
        QCOMPARE(QApplication::focusWidget(), e->meDataScadenza);
        // Only digits are typed; the mask supplies the slashes. 02052024 becomes 02/05/2024,
        // provided the refusal has left the caret at the start of the field.
        QTest::keyClicks(QApplication::focusWidget(), "02052024");
        QTest::mouseClick(e->btConferma, Qt::LeftButton);
    });
    lista->SBEdit->click();
    // Forgets the first refusal, so the list of messages compared in the next callback holds only
    // its own.
    m_msg->svuota();
    QuandoModale([this](QWidget *d) {
        auto *e = qobject_cast<TfrmModificaScadenza *>(d);
        e->DBDescrizione->setPlainText(QStringLiteral("Quando possibile"));
        QTest::mouseClick(e->btConferma, Qt::LeftButton);
        QCOMPARE(m_msg->testi(), QStringList{QStringLiteral("Inserire la data della scadenza!")});
        QVERIFY(e->isVisible());
        QTest::keyClicks(QApplication::focusWidget(), "10122026");
        QTest::mouseClick(e->btConferma, Qt::LeftButton);
    });
    lista->SBNew->click();
    lista->btConferma->click();
    // Limited to patient 1, because the fixture has an undated row for patient 2 that would be
    // counted.
    QCOMPARE(valore("SELECT count(*) FROM Scadenze WHERE Data IS NULL AND IDPaziente = 1").toInt(), 0);
    QCOMPARE(valore("SELECT Data FROM Scadenze WHERE IDScadenza = 1").toString(), QStringLiteral("2024-05-02"));
    QCOMPARE(valore("SELECT Data FROM Scadenze WHERE Descrizione = 'Quando possibile'").toString(),
             QStringLiteral("2026-12-10"));
}

// 31/02/2024 fills the mask but is no day of the calendar. It must be refused with the editor
// still open, and cancelling afterwards must leave neither a row nor a pending change in the list.
void TestFrmScadenze::dataNonValida()
{
    TfrmScadenze *lista = apriLista();
    bool aperta = false;
    QuandoModale([&](QWidget *d) {
        auto *e = qobject_cast<TfrmModificaScadenza *>(d);
        e->meDataScadenza->setText(QStringLiteral("31/02/2024"));
        e->btConferma->click();
        aperta = e->isVisible();
        e->btAnnulla->click();
    });
    lista->SBNew->click();
    QVERIFY(aperta);
    QCOMPARE(m_msg->testi(), QStringList{"La data immessa non è valida, inserire una data valida!"});
    QCOMPARE(righe(lista).size(), 2);
    QVERIFY(!lista->Modificato);
}

// Cancelling a new deadline has to take back only that one. The second row starts with a deletion
// pending, to show that cancelling neither clears earlier edits nor marks a clean list as changed.
void TestFrmScadenze::nuovaAnnullata_data()
{
    QTest::addColumn<bool>("giaModificata");
    QTest::newRow("lista senza modifiche") << false;
    QTest::newRow("lista con modifiche") << true;
}

void TestFrmScadenze::nuovaAnnullata()
{
    QFETCH(bool, giaModificata);
    TfrmScadenze *lista = apriLista();
    if (giaModificata) {
        m_msg->accoda(mrYes);
        lista->SBDel->click();
    }
    // Taken after the optional deletion, so it holds two lines or one and is the state that
    // cancelling must give back.
    const QStringList prima = righe(lista);
    QuandoModale([](QWidget *d) {
        auto *e = qobject_cast<TfrmModificaScadenza *>(d);
        e->DBDescrizione->setPlainText(QStringLiteral("Da non tenere"));
        e->btAnnulla->click();
    });
    lista->SBNew->click();
    QCOMPARE(righe(lista), prima);
    // Both levels are checked: the window's own flag and the pending changes held by the list
    // behind it. They have to agree.
    QCOMPARE(lista->Modificato, giaModificata);
    QCOMPARE(lista->Elenco().inSospeso(), giaModificata);
}

void TestFrmScadenze::modificaEdElimina()
{
    TfrmScadenze *lista = apriLista();
    // Selects by IDScadenza, not by position: deadline 1 is in the second row.
    QVERIFY(lista->SelezionaScadenza(1));
    bool modificatoAllApertura = true;
    QuandoModale([&](QWidget *d) {
        auto *e = qobject_cast<TfrmModificaScadenza *>(d);
        QVERIFY(e->InModifica);
        // Read before anything is touched: filling the fields of an existing deadline must not
        // count as an edit, or closing the editor would ask a needless question.
        modificatoAllApertura = e->Modificato;
        e->DBDescrizione->setPlainText(QStringLiteral("Visita periodica annuale"));
        e->DBRispettata->setChecked(true);
        QVERIFY(e->Modificato);
        e->btConferma->click();
        QVERIFY(e->Salvato);
    });
    lista->SBEdit->click();
    QVERIFY(!modificatoAllApertura);
    QVERIFY(lista->Modificato);
    QCOMPARE(righe(lista), (QStringList{"01/02/2024|Vaccino|x|-", "01/04/2024|Visita periodica annuale|x|x"}));

    QVERIFY(lista->SelezionaScadenza(2));
    // The answer is queued before the click because the question is asked and answered inside it.
    m_msg->accoda(mrNo);
    lista->SBDel->click();
    QCOMPARE(m_msg->testi(), QStringList{"Vuoi eliminare la scadenza selezionata ?"});
    QCOMPARE(m_msg->mostrati().first().pulsanti, Pulsanti(mbYes | mbNo));
    QCOMPARE(righe(lista).size(), 2);
    // The same row is still current after the refusal, so the second click asks about deadline 2
    // again and this time removes it.
    m_msg->accoda(mrYes);
    lista->SBDel->click();
    QCOMPARE(righe(lista), QStringList{"01/04/2024|Visita periodica annuale|x|x"});
    // Still all in memory.
    QCOMPARE(valore("SELECT count(*) FROM Scadenze").toInt(), 4);
    QCOMPARE(valore("SELECT Descrizione FROM Scadenze WHERE IDScadenza = 1").toString(),
             QStringLiteral("Visita periodica"));
    // Writes the edit and the deletion together: of patient 1's rows only number 1 is left, with
    // the new text and completed.
    lista->btConferma->click();
    QCOMPARE(valore("SELECT group_concat(IDScadenza) FROM Scadenze WHERE IDPaziente = 1").toString(),
             QStringLiteral("1"));
    QCOMPARE(valore("SELECT Descrizione || '|' || Rispettata FROM Scadenze WHERE IDScadenza = 1").toString(),
             QStringLiteral("Visita periodica annuale|1"));

    // "Annulla" drops every edit.
    lista = apriLista();
    // Only one row is left and it is current. It disappears from the grid, yet the count of 1
    // after "Annulla" shows that the archive was not touched.
    m_msg->accoda(mrYes);
    lista->SBDel->click();
    lista->btAnnulla->click();
    QCOMPARE(m_mdi->subWindowList().size(), 0);
    QCOMPARE(valore("SELECT count(*) FROM Scadenze WHERE IDPaziente = 1").toInt(), 1);
}

// Leaves one edit, one deletion and one new row pending, then switches the filters. Changing a
// filter changes the rows shown, so the pending changes must be applied again to the new set, and
// confirming must then write all three.
void TestFrmScadenze::modificheAttraversoIFiltri()
{
    TfrmScadenze *lista = apriLista();
    QVERIFY(lista->SelezionaScadenza(1));
    QuandoModale([](QWidget *d) {
        auto *e = qobject_cast<TfrmModificaScadenza *>(d);
        e->DBDescrizione->setPlainText(QStringLiteral("Cambiata"));
        e->btConferma->click();
    });
    lista->SBEdit->click();
    QVERIFY(lista->SelezionaScadenza(2));
    m_msg->accoda(mrYes);
    lista->SBDel->click();
    QuandoModale([](QWidget *d) {
        auto *e = qobject_cast<TfrmModificaScadenza *>(d);
        e->meDataScadenza->setText(QStringLiteral("10/04/2024"));
        e->DBDescrizione->setPlainText(QStringLiteral("Nuova"));
        e->btConferma->click();
    });
    lista->SBNew->click();

    lista->cbTutti->setChecked(true);
    // The deleted "Vaccino" stays away although it is still in the archive, "Cambiata" keeps its
    // place by date, and the new row is at the end even though 10/04 comes before 01/05.
    QCOMPARE(righe(lista), (QStringList{"Anna Bianchi||Spirometria|x|x", "Mario Rossi|01/04/2024|Cambiata|-|x",
                                        "Anna Bianchi|01/05/2024|Audiometria|-|-", "Mario Rossi|10/04/2024|Nuova|-|x"}));
    // The new deadline, current before, is still current.
    QCOMPARE(lista->Modello()->index(lista->cxGridScadenze->currentIndex().row(), 2).data().toString(),
             QStringLiteral("Nuova"));
    lista->cbNascondiRispettate->setChecked(true);
    lista->cbTutti->setChecked(false);
    QCOMPARE(righe(lista), (QStringList{"01/04/2024|Cambiata|-|x", "10/04/2024|Nuova|-|x"}));
    lista->cbNascondiRispettate->setChecked(false);
    QVERIFY(lista->Modificato);
    // Still the four fixture rows: switching filters has written nothing.
    QCOMPARE(valore("SELECT count(*) FROM Scadenze").toInt(), 4);

    lista->btConferma->click();
    // group_concat follows the order of the rows it is given, so the inner query sorts by
    // IDScadenza to make the result predictable: number 1 first, then the new row.
    QCOMPARE(valore("SELECT group_concat(Descrizione, '|') FROM (SELECT Descrizione FROM Scadenze"
                    " WHERE IDPaziente = 1 ORDER BY IDScadenza)")
                 .toString(),
             QStringLiteral("Cambiata|Nuova"));
    // The single message is the question about the deletion; neither the filters nor "Conferma"
    // ask anything.
    QVERIFY(m_msg->testi().size() == 1);
}

// Patient 1 starts with two rows and the test deletes one. Yes saves and leaves one in the
// archive; No closes and leaves two; Cancel also leaves two, with the window still open.
void TestFrmScadenze::domandaAllaChiusura_data()
{
    QTest::addColumn<int>("risposta");
    QTest::addColumn<bool>("chiusa");
    QTest::addColumn<int>("righeSalvate");
    QTest::newRow("Si") << int(mrYes) << true << 1;
    QTest::newRow("No") << int(mrNo) << true << 2;
    QTest::newRow("Annulla") << int(mrCancel) << false << 2;
}

void TestFrmScadenze::domandaAllaChiusura()
{
    QFETCH(int, risposta);
    QFETCH(bool, chiusa);
    QFETCH(int, righeSalvate);
    TfrmScadenze *lista = apriLista();
    // Without edits nothing is asked.
    m_mdi->subWindowList().first()->close();
    QVERIFY(m_msg->testi().isEmpty());
    QCOMPARE(m_mdi->subWindowList().size(), 0);

    lista = apriLista();
    m_msg->accoda(mrYes);
    lista->SBDel->click();
    // Drops the question about the deletion, so that the first message recorded is the one asked
    // on closing.
    m_msg->svuota();
    m_msg->accoda(risposta);
    m_mdi->subWindowList().first()->close();
    QCOMPARE(m_msg->testi(), QStringList{"Voui Salvare le modifiche ?"});
    QCOMPARE(m_msg->mostrati().first().pulsanti, Pulsanti(mbYes | mbNo | mbCancel));
    QCOMPARE(m_mdi->subWindowList().isEmpty(), chiusa);
    QCOMPARE(valore("SELECT count(*) FROM Scadenze WHERE IDPaziente = 1").toInt(), righeSalvate);
    // The pointer may be used only in this case, where the window has stayed open. The deletion
    // must still be pending and visible.
    if (!chiusa) {
        QVERIFY(lista->Modificato);
        QCOMPARE(righe(lista).size(), 1);
    }
}

// Closing one window with edits asks a question, as the test above shows. Closing the secondary
// windows together saves the edits without asking and reports success.
void TestFrmScadenze::salvataggioSilenziosoChiudendoLeFinestre()
{
    TfrmScadenze *lista = apriLista();
    QuandoModale([](QWidget *d) {
        auto *e = qobject_cast<TfrmModificaScadenza *>(d);
        e->meDataScadenza->setText(QStringLiteral("20/03/2024"));
        e->DBDescrizione->setPlainText(QStringLiteral("Salvata da sola"));
        e->btConferma->click();
    });
    lista->SBNew->click();
    QVERIFY(ChiudiFinestreSecondarie({m_mdi.get()}));
    QVERIFY(m_msg->testi().isEmpty());
    QCOMPARE(m_mdi->subWindowList().size(), 0);
    QCOMPARE(valore("SELECT count(*) FROM Scadenze WHERE Descrizione = 'Salvata da sola'").toInt(), 1);
}

void TestFrmScadenze::domandaDellEditor()
{
    TfrmScadenze *lista = apriLista();
    QVERIFY(lista->SelezionaScadenza(1));
    bool apertaDopoAnnulla = false, apertaDopoDataErrata = false;
    // Cancel keeps it open; Yes with a bad date too; No leaves the row as it was.
    m_msg->accoda({mrCancel, mrYes, mrOk, mrNo});
    // The four answers serve three attempts to close. The first takes Cancel; the second takes Yes
    // and then Ok, because the date error is a message too; the third takes No.
    QuandoModale([&](QWidget *d) {
        auto *e = qobject_cast<TfrmModificaScadenza *>(d);
        e->DBDescrizione->setPlainText(QStringLiteral("Non salvata"));
        e->close();
        apertaDopoAnnulla = e->isVisible();
        e->meDataScadenza->setText(QStringLiteral("99/99/2024"));
        e->close();
        apertaDopoDataErrata = e->isVisible();
        e->close();
    });
    lista->SBEdit->click();
    QVERIFY(apertaDopoAnnulla);
    QVERIFY(apertaDopoDataErrata);
    QCOMPARE(m_msg->testi(), (QStringList{"Voui Salvare le modifiche ?", "Voui Salvare le modifiche ?",
                                          "La data immessa non è valida, inserire una data valida!",
                                          "Voui Salvare le modifiche ?"}));
    QVERIFY(!lista->Modificato);
    // The April row is the last by date, so last() is the deadline that was being edited; its text
    // is unchanged although the editor had a new one.
    QCOMPARE(righe(lista).last(), QStringLiteral("01/04/2024|Visita periodica|-|x"));

    // Yes saves into the list.
    m_msg->svuota();
    m_msg->accoda(mrYes);
    QuandoModale([](QWidget *d) {
        auto *e = qobject_cast<TfrmModificaScadenza *>(d);
        e->DBDescrizione->setPlainText(QStringLiteral("Salvata col Si"));
        e->close();
    });
    lista->SBEdit->click();
    QVERIFY(lista->Modificato);
    QCOMPARE(righe(lista).last(), QStringLiteral("01/04/2024|Salvata col Si|-|x"));
}

void TestFrmScadenze::suonoSoloConAvviso()
{
    // Must exist before the editor opens, since the checks read from it which sound files were
    // requested and how many times.
    SuoniScriptati suoni;
    TfrmScadenze *lista = apriLista();
    QVERIFY(lista->SelezionaScadenza(1));
    bool app = false, ring = true;
    // Used for three openings and registered again before each one. It also checks that both
    // images are loaded, not only the one being shown.
    const auto guarda = [&](QWidget *d) {
        auto *e = qobject_cast<TfrmModificaScadenza *>(d);
        app = e->imApp->isVisibleTo(e);
        ring = e->imRing->isVisibleTo(e);
        QVERIFY(!e->imApp->pixmap().isNull());
        QVERIFY(!e->imRing->pixmap().isNull());
        e->btAnnulla->click();
    };
    // Opened by hand: silent, the calendar.
    QuandoModale(guarda);
    lista->SBEdit->click();
    QVERIFY(suoni.suonati.isEmpty());
    QVERIFY(app);
    QVERIFY(!ring);

    // Opened by the warning: the chime once, the bell, and the flag cleared.
    lista->AvvisoSonoro = true;
    QuandoModale(guarda);
    lista->SBEdit->click();
    QCOMPARE(suoni.suonati, QStringList{CartellaMMLocali() + QStringLiteral("/REMINDER.WAV")});
    QVERIFY(!app);
    QVERIFY(ring);
    QVERIFY(!lista->AvvisoSonoro);

    // The next opening is by hand again.
    QuandoModale(guarda);
    lista->SBEdit->click();
    QCOMPARE(suoni.suonati.size(), 1);
    QVERIFY(app);
}

void TestFrmScadenze::pannelloDopoLaChiusura_data()
{
    QTest::addColumn<QString>("descrizione");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QColor>("colore");
    QTest::addColumn<bool>("caratteriGrandi");
    // The main window's width; 0 as it opens.
    QTest::addColumn<int>("larghezza");
    // The description shows whole where the bar has the room.
    QTest::newRow("lunga, con lo spazio") << "Vaccinazione Antitetanica - richiamo decennale"
                                          << " Prossima scadenza : Vaccinazione Antitetanica - richiamo decennale"
                                             " (20/03/2024)"
                                          << QColor(0, 255, 0) << false << 1280;
    QTest::newRow("30 caratteri") << "Controllo audiometrico annuale"
                                  << " Prossima scadenza : Controllo audiometrico annuale (20/03/2024)"
                                  << QColor(0, 255, 0) << false << 0;
    // An empty description means that no deadline is added; with the others completed, the panel
    // must say there is none and change colour.
    QTest::newRow("nessuna") << "" << " Nessuna scadenza" << QColor(0xC6, 0xDB, 0xFF) << false << 0;
    // A desktop with a large font: the description gives way to the date.
    QTest::newRow("caratteri grandi") << "Visita periodica di idoneità alla mansione specifica"
                                      << " Prossima scadenza : Visita periodica di idoneità alla mansione specifica"
                                         " (20/03/2024)"
                                      << QColor(0, 255, 0) << true << 0;
}

void TestFrmScadenze::pannelloDopoLaChiusura()
{
    QFETCH(QString, descrizione);
    QFETCH(QString, testo);
    QFETCH(QColor, colore);
    QFETCH(bool, caratteriGrandi);
    QFETCH(int, larghezza);
    // The font belongs to the whole application. The guard puts it back even when a failed check
    // returns early, otherwise the following rows and tests would be measured with the larger one.
    const QFont carattere = QApplication::font();
    const auto ripristina = qScopeGuard([carattere] { QApplication::setFont(carattere); });
    // Set before the main window is built, so that its panels are laid out with the larger font
    // from the start. A 10 point font becomes 16.
    if (caratteriGrandi) {
        QFont grande = carattere;
        grande.setPointSizeF(carattere.pointSizeF() * 1.6);
        QApplication::setFont(grande);
    }
    // With the fixture's deadlines completed, only the one added below can be the next.
    esegui("UPDATE Scadenze SET Rispettata = 1");
    // Clears earlier registrations before CollegaStudio makes them again, so that each is present
    // once. It is done before the main window is created.
    AnnullaRegistrazioni();
    CollegaStudio();
    TfrmPrincipale principale;
    // The window lives on this function's stack, so the global is cleared again before returning.
    frmPrincipale = &principale;
    if (larghezza > 0)
        principale.resize(larghezza, 900);
    principale.show();
    // Widths are compared further down, and they are reliable only once the window has been laid
    // out and shown.
    QVERIFY(QTest::qWaitForWindowExposed(&principale));
    // Opens the list from the main window's action instead of apriLista, so that it sits in that
    // window's own area and can be found there by name.
    principale.acScadenze->trigger();
    auto *lista = qobject_cast<TfrmScadenze *>(principale.FinestraAperta(QLatin1String(kFrmScadenze)));
    QVERIFY(lista);
    if (!descrizione.isEmpty()) {
        QuandoModale([&](QWidget *d) {
            auto *e = qobject_cast<TfrmModificaScadenza *>(d);
            e->meDataScadenza->setText(QStringLiteral("20/03/2024"));
            e->DBDescrizione->setPlainText(descrizione);
            e->btConferma->click();
        });
        lista->SBNew->click();
    }
    // A stale text, so that the right one at the end proves that closing the list refreshed the
    // panel.
    principale.impostaPannelloStato(3, QStringLiteral("vecchio"));
    lista->btConferma->click();
    // The window is gone once its deferred deletion has run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!principale.FinestraAperta(QLatin1String(kFrmScadenze)));
    // The label keeps the full text even when it does not fit; testoVisibilePannello, used below,
    // gives what is actually shown.
    QCOMPARE(principale.pannelloStato(3)->text(), testo);
    QCOMPARE(principale.pannelloStato(3)->palette().color(QPalette::Window), colore);
    // What the panel shows fits it, the date whole.
    const QLabel *pannello = principale.pannelloStato(3);
    const QString mostrato = principale.testoVisibilePannello(3);
    // With the width respected, the prefix and the bracketed date must both survive, so any
    // shortening has to fall on the description between them.
    QVERIFY2(pannello->fontMetrics().horizontalAdvance(mostrato) <= pannello->contentsRect().width(), qPrintable(mostrato));
    if (!descrizione.isEmpty()) {
        QVERIFY2(mostrato.endsWith(QStringLiteral("(20/03/2024)")), qPrintable(mostrato));
        QVERIFY2(mostrato.startsWith(QStringLiteral(" Prossima scadenza : ")), qPrintable(mostrato));
    }
    if (caratteriGrandi)
        QVERIFY2(mostrato != testo, qPrintable(mostrato));  // the description gave way
    if (larghezza > 0) {
        QCOMPARE(mostrato, testo);
        QVERIFY(pannello->fontMetrics().horizontalAdvance(testo) <= pannello->contentsRect().width());
    }
    // Only the panel: the warning's editor never opened (this deadline is
    // due in 5 days).
    QVERIFY(m_msg->testi().isEmpty());
    QCOMPARE(principale.areaMdi()->subWindowList().size(), 0);
    frmPrincipale = nullptr;
}

// The limit is included: 15 + 7 = 22, so the 22nd opens the editor and the 23rd does not. The
// panel shows the next deadline in both cases, since it does not depend on the days of notice.
void TestFrmScadenze::avvisoScadenze_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("editor");
    QTest::addColumn<QString>("pannello");
    // Today 15/03/2024, warning 7 days before.
    QTest::newRow("fra 7 giorni") << "2024-03-22" << true << " Prossima scadenza : Rinnovo (22/03/2024)";
    QTest::newRow("fra 8 giorni") << "2024-03-23" << false << " Prossima scadenza : Rinnovo (23/03/2024)";
    // An overdue deadline still opens the warning, but the panel looks only ahead and therefore
    // reports none.
    QTest::newRow("scaduta") << "2024-03-10" << true << " Nessuna scadenza";
}

void TestFrmScadenze::avvisoScadenze()
{
    QFETCH(QString, data);
    QFETCH(bool, editor);
    QFETCH(QString, pannello);
    SuoniScriptati suoni;
    // Completes the fixture rows, so that deadline 7 is the only one that can cause a warning or
    // reach the panel.
    esegui("UPDATE Scadenze SET Rispettata = 1");
    esegui(QStringLiteral("INSERT INTO Scadenze (IDScadenza, IDPaziente, Data, Descrizione, Rispettata, Segnala)"
                          " VALUES (7, 1, '%1', 'Rinnovo', 0, 1)")
               .arg(data));
    AnnullaRegistrazioni();
    CollegaStudio();
    TfrmPrincipale principale;
    frmPrincipale = &principale;
    principale.show();
    qint64 aperta = 0;
    bool ring = false;
    // Registered only where the warning is expected. In the other case the list must not open at
    // all, and the variables keep their initial 0 and false.
    if (editor)
        QuandoModale([&](QWidget *d) {
            auto *e = qobject_cast<TfrmModificaScadenza *>(d);
            QVERIFY(e);
            // The editor does not give the number of its deadline, so it is taken from the current
            // row of the list behind it, which the warning must have opened and placed first.
            aperta = e->InModifica ? qobject_cast<TfrmScadenze *>(principale.FinestraAperta(
                                                                      QLatin1String(kFrmScadenze)))
                                         ->IDScadenzaCorrente()
                                   : 0;
            ring = e->imRing->isVisibleTo(e);
            e->btAnnulla->click();
        });
    // Returns after the callback has closed the editor; the list it opened stays in the main
    // window and is examined next.
    SegnalaScadenze();
    auto *lista = qobject_cast<TfrmScadenze *>(principale.FinestraAperta(QLatin1String(kFrmScadenze)));
    QCOMPARE(lista != nullptr, editor);
    // 7 is the IDScadenza inserted above, not the days of notice.
    QCOMPARE(aperta, editor ? 7 : 0);
    QCOMPARE(ring, editor);
    QCOMPARE(suoni.suonati.size(), editor ? 1 : 0);
    QCOMPARE(principale.pannelloStato(3)->text(), pannello);
    if (lista)
        QVERIFY(!lista->AvvisoSonoro);
    QVERIFY(m_msg->testi().isEmpty());
    frmPrincipale = nullptr;
}

// The panel follows the patient made current, whoever makes him so; the
// warning itself waits for the patient list.
void TestFrmScadenze::pannelloAlCambioDiPaziente()
{
    // The registrations are what link a change of patient to the panel, so they are made before
    // the patient changes below.
    AnnullaRegistrazioni();
    CollegaStudio();
    TfrmPrincipale principale;
    frmPrincipale = &principale;
    principale.show();
    QVERIFY(ImpostaPazienteCorrente(2));
    // Audiometria has Segnala at 0 and still appears: that flag does not keep a deadline out of
    // the panel. The patient's other row is completed and is passed over.
    QCOMPARE(principale.pannelloStato(3)->text(), QStringLiteral(" Prossima scadenza : Audiometria (01/05/2024)"));
    QVERIFY(ImpostaPazienteCorrente(1));
    QCOMPARE(principale.pannelloStato(3)->text(), QStringLiteral(" Prossima scadenza : Visita periodica (01/04/2024)"));
    // False means that no patient is current now. The panel must be refreshed all the same, or it
    // would go on showing the previous patient's deadline.
    QVERIFY(!ImpostaPazienteCorrente(0));
    QCOMPARE(principale.pannelloStato(3)->text(), QStringLiteral(" Nessuna scadenza"));
    QVERIFY(!principale.FinestraAperta(QLatin1String(kFrmScadenze)));
    QVERIFY(m_msg->testi().isEmpty());
    frmPrincipale = nullptr;
}

// Another workstation adds and changes deadlines while the list is open:
// the list shows them at the next look at the archive, the current row
// kept; over edits not yet confirmed it reads nothing, so none is lost.
void TestFrmScadenze::scrittaDaUnAltraPostazione()
{
    TfrmScadenze *lista = apriLista();
    QVERIFY(lista->SelezionaScadenza(1));
    // A first look before the other workstation writes, so that the next one has only her changes
    // to find.
    OsservatoreArchivio::istanza().controlla();
    // Writes separately from the list under test, which can learn of the change only from the
    // archive.
    AltraPostazione segreteria(db());
    QVERIFY2(segreteria.esegui("INSERT INTO Scadenze (IDScadenza, IDPaziente, Data, Descrizione, Rispettata, Segnala)"
                               " VALUES (5, 1, '2024-03-01', 'Esami del sangue', 0, 1)"),
             qPrintable(segreteria.errore()));
    OsservatoreArchivio::istanza().controlla();
    // Unlike a row added in memory, one read from the archive takes its place by date, here
    // between the other two.
    QCOMPARE(righe(lista), (QStringList{"01/02/2024|Vaccino|x|-", "01/03/2024|Esami del sangue|-|x",
                                        "01/04/2024|Visita periodica|-|x"}));
    // The current row is followed by number: deadline 1 has moved from the second line to the
    // third and is still selected.
    QCOMPARE(lista->IDScadenzaCorrente(), 1);

    // With every patient shown, the other patients' rows come too.
    lista->cbTutti->setChecked(true);
    QVERIFY2(segreteria.esegui("UPDATE Scadenze SET Descrizione = 'Audiometria tonale' WHERE IDScadenza = 3"),
             qPrintable(segreteria.errore()));
    OsservatoreArchivio::istanza().controlla();
    // Only the changed text is looked for, because the order of the whole list is already checked
    // by other tests.
    QVERIFY2(righe(lista).join(',').contains(QStringLiteral("Audiometria tonale")), qPrintable(righe(lista).join(',')));
    QCOMPARE(lista->IDScadenzaCorrente(), 1);

    // An edit of hers not confirmed yet: the list stays as she left it.
    m_msg->accoda(mrYes);
    // Deletes deadline 1, the current row, in memory only. From here on the list has something to
    // lose by reading again.
    lista->SBDel->click();
    const QStringList sue = righe(lista);
    QVERIFY2(segreteria.esegui("DELETE FROM Scadenze WHERE IDScadenza = 5"), qPrintable(segreteria.errore()));
    OsservatoreArchivio::istanza().controlla();
    // Deadline 5 is gone from the archive but still in the grid, which shows that nothing was read
    // again.
    QCOMPARE(righe(lista), sue);
    QVERIFY(lista->Modificato);
}

// The deadline's panel takes the room the status bar has: on a wide window
// a long description shows whole, not cut beside an empty panel.
void TestFrmScadenze::pannelloConTuttoLoSpazio()
{
    // The panels are filled by hand in this test, so no deadline is added; only the sharing of the
    // width is under examination.
    AnnullaRegistrazioni();
    CollegaStudio();
    TfrmPrincipale principale;
    frmPrincipale = &principale;
    principale.resize(1500, 900);
    principale.show();
    QVERIFY(QTest::qWaitForWindowExposed(&principale));
    const QString testo = QStringLiteral(" Prossima scadenza : Visita periodica di idoneità alla mansione specifica (20/03/2024)");
    principale.impostaPannelloStato(3, testo);
    // Lets the status bar lay itself out again after the change of text; measured earlier, the
    // panel could still have its old width.
    QCoreApplication::processEvents();
    QCOMPARE(principale.testoVisibilePannello(3), testo);
    // The panel next to it must be the narrower one, otherwise room would stay idle while the
    // description is cut.
    QVERIFY(principale.pannelloStato(4)->width() < principale.pannelloStato(3)->width());
    // The company's name, long, shows whole beside it while there is room;
    // on a narrower window the company gives way and the deadline keeps its
    // date.
    const QString azienda = QStringLiteral(" Azienda : Officine Meccaniche Lombarde S.p.A. - Stabilimento di Dalmine");
    principale.impostaPannelloStato(2, azienda);
    QCoreApplication::processEvents();
    QCOMPARE(principale.testoVisibilePannello(2), azienda);
    // Checked again because the company's text was set after it and could have taken width from
    // this panel.
    QCOMPARE(principale.testoVisibilePannello(3), testo);
    principale.resize(1000, 900);
    QCoreApplication::processEvents();
    // At 1000 pixels the description may be shortened, so only the ending is compared: the date is
    // the part that must remain.
    QVERIFY2(principale.testoVisibilePannello(3).endsWith(QStringLiteral("(20/03/2024)")),
             qPrintable(principale.testoVisibilePannello(3)));
    // Giving way has a limit: the company's panel may shrink, but not below its own minimum.
    QVERIFY(principale.pannelloStato(2)->width() >= principale.pannelloStato(2)->minimumWidth());
    frmPrincipale = nullptr;
}

// Creates the QApplication the widgets need and runs the private slots. The .moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestFrmScadenze)
#include "tst_frmscadenze.moc"
