/*
 * Exercises three nested windows through their own widgets, then compares what they show with what
 * SQL finds in the archive. Each test starts from the archive, fixed clock and current patient
 * that init sets up, and cleanup takes these down in a set order. A window opened by a click
 * blocks that click, so the code that is to fill or close it is handed to QuandoModale beforehand.
 * Answers to message boxes are likewise queued in m_msg before the action that asks, and the
 * messages shown are read back from it.
 */
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/PazienteCorrente.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "record/CollegamentiCartella.h"
#include "record/vaccinazioni/FrmModificaSomministrazione.h"
#include "record/vaccinazioni/FrmModificaVaccinazione.h"
#include "record/vaccinazioni/FrmVaccinazioni.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

// The vaccinations list, the vaccination window and the dose window on a
// real archive: the rows a first opening adds, the state the doses decide,
// colours and age, the dose checks, what confirming and cancelling write,
// the diary after the list and the way in from the main window.
class TestFrmVaccinazioni : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init and cleanup around each test function, and around each row of a
    // data-driven one, so no archive row passes from one case to the next.
    void init();
    void cleanup();
    void primaApertura();
    void statoDalleDosiNellaLista();
    void rimuovereLeDosiLasciaLoStato();
    void validazioneDose_data();
    void validazioneDose();
    void dataNonValidaAllUscita();
    void escDellaDose_data();
    void escDellaDose();
    void modificataAltrove();
    void nuovaDoseAnnullata();
    void vaccinazioneAnnullata();
    void scadenzaDallaFinestra();
    void diarioAllaChiusura();
    void diarioDiUnAltroPaziente();
    void apriDallaFinestraPrincipale();
    void apriSuListaVuota();
    void domandaDiChiusura();

private:
    // Usable only between init and cleanup: the connection comes from frmDatiStile, which cleanup
    // deletes.
    QSqlDatabase db() const { return frmDatiStile->cnCartellaClinica(); }
    void esegui(const QString &sql);
    QVariant valore(const QString &sql);
    qint64 idVaccinazione(int idVaccino);
    TfrmVaccinazioni *apriLista();
    // Fills the open dose window and confirms it.
    static void compilaDose(QWidget *dialogo, const QString &data, int dose, const QString &successiva = QString(),
                            bool inScadenze = false);
    static QStringList righeLista(const TfrmVaccinazioni *lista);
    // cleanup resets these three by hand, because their teardown is interleaved with that of
    // global objects.
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
    std::unique_ptr<QMdiArea> m_mdi;
};

void TestFrmVaccinazioni::init()
{
    // The test archive must be open before the first esegui call below, which needs its
    // connection.
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_msg = std::make_unique<MessaggiScriptati>();
    // With today fixed at 15/03/2024, the date proposed for a new dose can be compared as a
    // constant, as nuovaDoseAnnullata does.
    ImpostaOrologio(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    CollegaCartellaClinica();
    // The age checks rest on patient 1's birth date, 15/06/1980. Patient 2 is there to show that
    // work on patient 1 leaves other records alone.
    esegui("INSERT INTO Anagrafica (IDPaziente, Nome, Cognome, Maschio, data_nascita, TDP) VALUES"
           " (1, 'Mario', 'Rossi', 1, '1980-06-15', 1), (2, 'Anna', 'Bianchi', 0, '1990-01-01', 1)");
    QVERIFY(ImpostaPazienteCorrente(1));
    m_mdi = std::make_unique<QMdiArea>();
    m_mdi->resize(900, 600);
    m_mdi->show();
}

void TestFrmVaccinazioni::cleanup()
{
    // Goes first: it destroys the list windows still open while the archive and the scripted
    // messages they may use still exist.
    m_mdi.reset();
    // apriDallaFinestraPrincipale points this at a window owned by a local variable, which is gone
    // by the time cleanup runs.
    frmPrincipale = nullptr;
    // Undoes the tuMedico set by apriDallaFinestraPrincipale, so that the user type does not leak
    // into the next test.
    TipoUtenteCorrente = tuAmministratore;
    AnnullaRegistrazioni();
    ImpostaOrologio(QDateTime());
    m_msg.reset();
    // The object that hands out the database connections goes before the test environment on which
    // the archive was opened.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestFrmVaccinazioni::esegui(const QString &sql)
{
    QSqlQuery q(db());
    // qFatal ends the whole run, whereas a QVERIFY here would only return from this helper and let
    // the test go on with wrong data.
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

// Reads the first column of the first row. A query that finds no row ends the run just as an SQL
// error does, so queries that may find nothing have to use an aggregate such as count(*), which
// gives a row even on an empty table.
QVariant TestFrmVaccinazioni::valore(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql) || !q.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0);
}

// Looks only at patient 1, and the row must already exist: call it after a list has been opened,
// or after the missing vaccinations have been created.
qint64 TestFrmVaccinazioni::idVaccinazione(int idVaccino)
{
    return valore(QString("SELECT IDVaccinazione FROM Vaccinazioni WHERE IDPaziente = 1 AND IDVaccino = %1").arg(idVaccino))
        .toLongLong();
}

TfrmVaccinazioni *TestFrmVaccinazioni::apriLista()
{
    auto *f = new TfrmVaccinazioni;
    QMdiSubWindow *sub = m_mdi->addSubWindow(f);
    // The sub-window owns the list and is deleted once closed, so the pointer returned here must
    // not be used after btChiudi. Deletion waits for the event loop, which is why tests use
    // QTRY_COMPARE on the sub-window count.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    return f;
}

void TestFrmVaccinazioni::compilaDose(QWidget *dialogo, const QString &data, int dose, const QString &successiva,
                                      bool inScadenze)
{
    auto *d = qobject_cast<TfrmModificaSomministrazione *>(dialogo);
    QVERIFY(d);
    d->meDataSomministrazione->setText(data);
    // The dose is chosen by its id, not by its position in the combo box. An id that is not there
    // gives index -1, which leaves nothing selected.
    d->DBDose->setCurrentIndex(d->DBDose->findData(dose));
    d->meDataSuccessiva->setText(successiva);
    d->cbInserisciInScadenze->setChecked(inScadenze);
    d->btConferma->click();
}

// Turns each row into one string to compare: the text columns, then x or - for the check box in
// the last one. Empty cells keep their separators, so a vaccination with no date and no age reads
// "Antidifterica|Non effettuata|||x".
QStringList TestFrmVaccinazioni::righeLista(const TfrmVaccinazioni *lista)
{
    QStringList righe;
    for (int r = 0; r < lista->grVaccinazioni->rowCount(); ++r) {
        QStringList celle;
        for (int c = 0; c < TfrmVaccinazioni::colObbligatorio; ++c)
            celle << lista->grVaccinazioni->item(r, c)->text();
        celle << (lista->grVaccinazioni->item(r, TfrmVaccinazioni::colObbligatorio)->checkState() == Qt::Checked
                      ? "x"
                      : "-");
        righe << celle.join('|');
    }
    return righe;
}

void TestFrmVaccinazioni::primaApertura()
{
    TfrmVaccinazioni *lista = apriLista();
    QCOMPARE(lista->windowTitle(), QStringLiteral("Vaccinazioni"));
    QCOMPARE(lista->property("contestoAiuto").toInt(), 56);
    // Already true before the user touches anything, because the opening itself added the
    // patient's missing vaccinations.
    QVERIFY(lista->Modificato);
    QStringList intestazioni;
    for (int c = 0; c < lista->grVaccinazioni->columnCount(); ++c)
        intestazioni << lista->grVaccinazioni->horizontalHeaderItem(c)->text();
    QCOMPARE(intestazioni, (QStringList{"Vaccinazione", "Stato", "Data", "Età", "Obb."}));
    // Rows come in alphabetical order, not in id order. Other tests count on this, such as the one
    // that finds Antinfluenzale at row 4.
    QCOMPARE(righeLista(lista),
             (QStringList{"Antidifterica|Non effettuata|||x", "Antiepatite A|Non effettuata|||-",
                          "Antiepatite B|Non effettuata|||x", "Antimorbillo-parotite-rosolia|Non effettuata|||-",
                          "Antinfluenzale|Non effettuata|||-", "Antipoliomielitica|Non effettuata|||x",
                          "Antitetanica|Non effettuata|||x", "Antitubercolare (BCG)|Non effettuata|||-"}));
    // Missing compulsory vaccinations are red, the others black.
    QCOMPARE(lista->grVaccinazioni->item(0, 1)->foreground().color(), QColor(Qt::red));
    QCOMPARE(lista->grVaccinazioni->item(1, 1)->foreground().color(), QColor(Qt::black));
    // Eight rows whose states add up to 0, the value stored for "Non effettuata"; 1 stands for "In
    // corso" and 2 for "Effettuata".
    QCOMPARE(valore("SELECT count(*) || '|' || sum(Stato) FROM Vaccinazioni WHERE IDPaziente = 1").toString(),
             QStringLiteral("8|0"));
    QCOMPARE(valore("SELECT count(*) FROM Vaccinazioni WHERE IDPaziente = 2").toInt(), 0);

    // A second opening adds nothing and has nothing to write.
    lista->btChiudi->click();
    // Waits until the first list is really gone, so that the second opening starts from the
    // archive and not beside a live window.
    QTRY_COMPARE(m_mdi->subWindowList().size(), 0);
    lista = apriLista();
    QVERIFY(!lista->Modificato);
    QCOMPARE(valore("SELECT count(*) FROM Vaccinazioni").toInt(), 8);
}

void TestFrmVaccinazioni::statoDalleDosiNellaLista()
{
    TfrmVaccinazioni *lista = apriLista();
    // The list has to be opened first, since that is what creates the row idVaccinazione looks up.
    // Vaccine 1 is Antitetanica.
    QVERIFY(lista->SelezionaVaccinazione(idVaccinazione(1)));
    QString statoConDueDosi, dataConDueDosi, eta;
    bool effettuata = false;
    QString dataEffettuata;
    // Runs while SBApri's click is still blocked by the vaccination window. What it reads goes
    // into the locals above, because the window is closed by the time they are compared.
    QuandoModale([&](QWidget *d) {
        auto *v = qobject_cast<TfrmModificaVaccinazione *>(d);
        QVERIFY(v);
        QCOMPARE(v->windowTitle(), QStringLiteral("Dati sulla Vaccinazione"));
        QCOMPARE(v->pcPagine->currentWidget(), v->tsGenerale);
        QVERIFY(v->rbNonEffettuata->isChecked());
        v->pcPagine->setCurrentWidget(v->tsSomministrazioni);
        // Each dose window needs its own callback, set just before the click on SBNuovo that opens
        // it.
        QuandoModale([](QWidget *s) { compilaDose(s, "10/01/2010", 1); });
        v->SBNuovo->click();
        QuandoModale([](QWidget *s) { compilaDose(s, "10/03/2010", 2); });
        v->SBNuovo->click();
        v->pcPagine->setCurrentWidget(v->tsGenerale);
        statoConDueDosi = v->rgStato->checkedButton() ? v->rgStato->checkedButton()->text() : QString();
        dataConDueDosi = v->meEffettuataInData->text();
        v->pcPagine->setCurrentWidget(v->tsSomministrazioni);
        // Dose 7 is the booster, "Richiamo" in the diary. Doses 1 and 2 alone give "In corso" with
        // no date; adding 7 turns the state to "Effettuata" and takes over its date, 10/05/2010.
        QuandoModale([](QWidget *s) { compilaDose(s, "10/05/2010", 7); });
        v->SBNuovo->click();
        v->pcPagine->setCurrentWidget(v->tsGenerale);
        effettuata = v->rbEffettuata->isChecked();
        dataEffettuata = v->meEffettuataInData->text();
        // The age label follows the date typed.
        v->meEffettuataInData->setText("15/12/2009");
        eta = v->lbEta->text();
        v->btConferma->click();
    });
    lista->SBApri->click();
    QCOMPARE(statoConDueDosi, QStringLiteral("In corso"));
    // An empty date field is not an empty string: its two separators remain in the text.
    QCOMPARE(dataConDueDosi, QStringLiteral("//"));
    QVERIFY(effettuata);
    QCOMPARE(dataEffettuata, QStringLiteral("10/05/2010"));
    // From 15/06/1980 to 15/12/2009 is exactly 29 years and 6 months.
    QCOMPARE(eta, QStringLiteral("29 anni e 6 mesi"));
    QVERIFY(m_msg->testi().isEmpty());
    // The doses decide the date: the one typed gives way to the booster's.
    QCOMPARE(valore(QString("SELECT Stato || '|' || DataEffettuata FROM Vaccinazioni WHERE IDVaccinazione = %1")
                        .arg(idVaccinazione(1)))
                 .toString(),
             QStringLiteral("2|2010-05-10"));
    QCOMPARE(valore("SELECT group_concat(IDNumeroDose || ':' || DataSomministrazione, ',') FROM (SELECT * FROM"
                    " \"Somministrazioni Vaccinazioni\" ORDER BY IDSomministrazione)")
                 .toString(),
             QStringLiteral("1:2010-01-10,2:2010-03-10,7:2010-05-10"));
    QVERIFY(lista->Modificato);
    // After the window closes, the list is still on the vaccination just edited, so the current
    // row is the one to check.
    const int r = lista->grVaccinazioni->currentRow();
    QCOMPARE(lista->IDVaccinazioneCorrente(), idVaccinazione(1));
    // The 29th birthday is 15/06/2009; ten full months lead to 15/04/2010, and the 25 days left up
    // to 10/05/2010 are dropped.
    QCOMPARE(righeLista(lista).at(r), QStringLiteral("Antitetanica|Effettuata|10/05/2010|29 anni e 10 mesi|x"));
    QCOMPARE(lista->grVaccinazioni->item(r, 0)->foreground().color(), QColor(Qt::blue));

    // The age column: born 15/06/1980, completed 15/12/2009.
    esegui("UPDATE Vaccinazioni SET Stato = 2, DataEffettuata = '2009-12-15' WHERE IDVaccino = 5");
    // The row was changed behind the list's back, so the list has to be told to read the archive
    // again.
    lista->ImpostaControlli();
    QCOMPARE(righeLista(lista).at(4), QStringLiteral("Antinfluenzale|Effettuata|15/12/2009|29 anni e 6 mesi|-"));
    QCOMPARE(lista->grVaccinazioni->item(4, 3)->foreground().color(), QColor(Qt::blue));
}

void TestFrmVaccinazioni::rimuovereLeDosiLasciaLoStato()
{
    esegui("INSERT INTO Vaccinazioni (IDVaccinazione, IDPaziente, IDVaccino, Stato, DataEffettuata) VALUES"
           " (3, 1, 1, 2, '2010-05-10')");
    esegui("INSERT INTO \"Somministrazioni Vaccinazioni\" (IDVaccinazione, IDNumeroDose, DataSomministrazione)"
           " VALUES (3, 1, '2010-01-10'), (3, 7, '2010-05-10')");
    // Built directly on vaccination 3 and shown without blocking, so the test can work its buttons
    // with no callback.
    TfrmModificaVaccinazione v(db(), 3);
    QVERIFY(v.Pronta());
    v.show();
    QVERIFY(!v.Modificato);
    QCOMPARE(v.grSomministrazioni->rowCount(), 2);
    // Answers are used up in order: No keeps both doses, then each Yes removes one.
    m_msg->accoda({mrNo, mrYes, mrYes});
    v.SBElimina->click();
    QCOMPARE(v.grSomministrazioni->rowCount(), 2);
    QVERIFY(!v.Modificato);
    v.SBElimina->click();
    v.SBElimina->click();
    QCOMPARE(m_msg->testi(), QStringList(3, "Vuoi eliminare la somministrazione selezionata ?"));
    QCOMPARE(m_msg->mostrati().first().pulsanti, Pulsanti(mbYes | mbNo));
    QCOMPARE(v.grSomministrazioni->rowCount(), 0);
    QVERIFY(v.Modificato);
    // Nothing to delete any more: no question.
    v.SBElimina->click();
    QCOMPARE(m_msg->mostrati().size(), 3);
    // Until confirmed, the archive keeps its doses.
    QCOMPARE(valore("SELECT count(*) FROM \"Somministrazioni Vaccinazioni\"").toInt(), 2);
    v.btConferma->click();
    QVERIFY(!v.isVisible());
    QVERIFY(v.Confermato);
    QCOMPARE(valore("SELECT count(*) FROM \"Somministrazioni Vaccinazioni\"").toInt(), 0);
    // Removing doses does not undo the outcome: with none left, the state stays 2 and the date
    // stays that of the deleted booster.
    QCOMPARE(valore("SELECT Stato || '|' || DataEffettuata FROM Vaccinazioni").toString(),
             QStringLiteral("2|2010-05-10"));
}

// Most rows hold more than one error, so that the message expected also fixes the order of the
// checks: administration date, dose, next date, then preparation date. An empty message means the
// dose must be accepted.
void TestFrmVaccinazioni::validazioneDose_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("dose");
    QTest::addColumn<bool>("inScadenze");
    QTest::addColumn<QString>("successiva");
    QTest::addColumn<QString>("preparazione");
    QTest::addColumn<QString>("messaggio");
    const QString nonValida = QStringLiteral("La data immessa non è valida, inserire una data valida!");
    // The dose is missing as well, yet the impossible date is what gets reported.
    QTest::newRow("data non valida") << "31/02/2010" << 0 << true << "" << "" << nonValida;
    QTest::newRow("data mancante prima della dose")
        << "" << 0 << true << "" << "" << "E' necessario inserire la data di somministrazione.";
    QTest::newRow("dose mancante prima della successiva")
        << "10/05/2010" << 0 << true << "" << "" << "E' necessario indicare la dose somministrata.";
    // The preparation date is wrong too, but the missing next date is reported first. It is
    // required only because inScadenze is true.
    QTest::newRow("successiva mancante") << "10/05/2010" << 1 << true << "" << "31/13/2009"
                                         << "E' necessario inserire la data della successiva somministrazione.";
    // Same dates as the row above with inScadenze off: the empty next date is now allowed, and the
    // check reaches the preparation date.
    QTest::newRow("preparazione non valida") << "10/05/2010" << 1 << false << "" << "31/13/2009" << nonValida;
    QTest::newRow("successiva non valida") << "10/05/2010" << 1 << true << "32/01/2011" << "" << nonValida;
    QTest::newRow("valida") << "10/05/2010" << 1 << true << "01/09/2010" << "01/01/2010" << "";
}

void TestFrmVaccinazioni::validazioneDose()
{
    QFETCH(QString, data);
    QFETCH(int, dose);
    QFETCH(bool, inScadenze);
    QFETCH(QString, successiva);
    QFETCH(QString, preparazione);
    QFETCH(QString, messaggio);
    Somministrazione nuova;
    TfrmModificaSomministrazione d(nuova, false, VociDosiVaccinazione(db()), VociReazioniVaccinazione(db()));
    QCOMPARE(d.windowTitle(), QStringLiteral("Dati sulla Somministrazione"));
    d.show();
    d.meDataSomministrazione->setText(data);
    d.DBDose->setCurrentIndex(d.DBDose->findData(dose));
    d.cbInserisciInScadenze->setChecked(inScadenze);
    d.meDataSuccessiva->setText(successiva);
    d.meDataPreparazione->setText(preparazione);
    d.btConferma->click();
    if (messaggio.isEmpty()) {
        QVERIFY(m_msg->testi().isEmpty());
        QVERIFY(!d.isVisible());
        QVERIFY(d.Confermato);
        // Dates are typed day first: 10/05/2010 is 10 May and 01/09/2010 is 1 September.
        QCOMPARE(d.Dose().DataSomministrazione, QDate(2010, 5, 10));
        QCOMPARE(d.Dose().DataSuccessivaSomministrazione, QDate(2010, 9, 1));
        QCOMPARE(d.Dose().DataPreparazione, QDate(2010, 1, 1));
        QCOMPARE(d.Dose().IDNumeroDose.toInt(), 1);
        QVERIFY(d.Dose().InserisciInScadenze);
    } else {
        // Compares the whole list, so checking must stop at the first error: a second message
        // would fail the row.
        QCOMPARE(m_msg->testi(), QStringList{messaggio});
        QVERIFY(d.isVisible());
        QVERIFY(!d.Confermato);
    }
}

void TestFrmVaccinazioni::dataNonValidaAllUscita()
{
    Somministrazione nuova;
    // The dose starts with a valid date, so the error can come only from the text typed below.
    nuova.DataSomministrazione = QDate(2024, 3, 15);
    TfrmModificaSomministrazione d(nuova, false, VociDosiVaccinazione(db()), VociReazioniVaccinazione(db()));
    d.show();
    d.activateWindow();
    // Keyboard focus exists only in the active window. Without this wait the setFocus calls would
    // move nothing, and no check on leaving a field would run.
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.meDataSomministrazione->setFocus();
    d.meDataSomministrazione->setText("31/02/2010");
    // The check runs inside this call: the message is already there on the next line, and the
    // focus has been sent back to the wrong date.
    d.DBNomeVaccino->setFocus();
    QCOMPARE(m_msg->testi(), QStringList{"La data immessa non è valida, inserire una data valida!"});
    QCOMPARE(QApplication::focusWidget(), d.meDataSomministrazione);
    // Towards "Annulla" the date is not checked.
    m_msg->svuota();
    d.meDataPreparazione->setFocus();
    d.meDataPreparazione->setText("31/13/2010");
    d.btAnnulla->setFocus();
    QVERIFY(m_msg->testi().isEmpty());
    // The next-dose date waits for "Conferma".
    d.meDataSuccessiva->setFocus();
    // An impossible date again, but leaving this field raises nothing; the same text is refused by
    // "Conferma" in validazioneDose.
    d.meDataSuccessiva->setText("32/01/2011");
    d.DBNomeVaccino->setFocus();
    QVERIFY(m_msg->testi().isEmpty());
    d.btAnnulla->click();
    QVERIFY(!d.isVisible());
    QVERIFY(!d.Confermato);
}

// For each answer to the closing question, resta says whether the window stays open and confermata
// whether the dose is accepted.
void TestFrmVaccinazioni::escDellaDose_data()
{
    QTest::addColumn<int>("risposta");
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("resta");
    QTest::addColumn<bool>("confermata");
    QTest::newRow("Annulla") << int(mrCancel) << "10/05/2010" << true << false;
    QTest::newRow("No") << int(mrNo) << "10/05/2010" << false << false;
    QTest::newRow("Sì") << int(mrYes) << "10/05/2010" << false << true;
    // Yes goes through the same checks as "Conferma", so an impossible date keeps the window open
    // and the dose unconfirmed.
    QTest::newRow("Sì con una data sbagliata") << int(mrYes) << "31/02/2010" << true << false;
}

void TestFrmVaccinazioni::escDellaDose()
{
    QFETCH(int, risposta);
    QFETCH(QString, data);
    QFETCH(bool, resta);
    QFETCH(bool, confermata);
    Somministrazione nuova;
    TfrmModificaSomministrazione d(nuova, false, VociDosiVaccinazione(db()), VociReazioniVaccinazione(db()));
    d.show();
    d.meDataSomministrazione->setText(data);
    // With a dose chosen and no deadline asked for, the date is the only thing left that can make
    // saving fail.
    d.DBDose->setCurrentIndex(d.DBDose->findData(1));
    d.cbInserisciInScadenze->setChecked(false);
    // A new dose is a change in itself.
    QVERIFY(d.Modificato);
    m_msg->accoda(risposta);
    QTest::keyClick(&d, Qt::Key_Escape);
    QVERIFY(!m_msg->testi().isEmpty());
    // Only the first message is compared, as a Yes with a wrong date can bring an error after the
    // question.
    QCOMPARE(m_msg->testi().first(), QStringLiteral("Voui Salvare le modifiche ?"));
    QCOMPARE(m_msg->mostrati().first().pulsanti, Pulsanti(mbYes | mbNo | mbCancel));
    QCOMPARE(d.isVisible(), resta);
    QCOMPARE(d.Confermato, confermata);
    if (confermata)
        QCOMPARE(d.Dose().DataSomministrazione, QDate(2010, 5, 10));
}

void TestFrmVaccinazioni::modificataAltrove()
{
    esegui("INSERT INTO Vaccinazioni (IDVaccinazione, IDPaziente, IDVaccino, Stato, Note) VALUES (3, 1, 2, 0, 'a')");
    // The window reads the row here, with notes 'a'. The later update changes them to 'altra', and
    // on confirming the window finds that the row is no longer the one it read.
    TfrmModificaVaccinazione v(db(), 3);
    v.show();
    v.pcPagine->setCurrentWidget(v.tsSomministrazioni);
    QuandoModale([](QWidget *s) { compilaDose(s, "10/01/2010", 1); });
    v.SBNuovo->click();
    // Another workstation writes its notes meanwhile.
    esegui("UPDATE Vaccinazioni SET Note = 'altra' WHERE IDVaccinazione = 3");
    v.btConferma->click();
    QCOMPARE(m_msg->mostrati().size(), 1);
    QVERIFY(m_msg->testi().first().startsWith("Impossibile salvare la vaccinazione Antiepatite B:"));
    QVERIFY(v.isVisible());
    // The save is all or nothing: the typed dose is still in the window, but the archive has
    // neither the dose nor a new state, and the other workstation's notes survive.
    QCOMPARE(v.Somministrazioni().size(), 1);
    QCOMPARE(valore("SELECT count(*) FROM \"Somministrazioni Vaccinazioni\"").toInt(), 0);
    QCOMPARE(valore("SELECT Stato || '|' || Note FROM Vaccinazioni").toString(), QStringLiteral("0|altra"));
    v.btAnnulla->click();
    QVERIFY(!v.isVisible());
}

void TestFrmVaccinazioni::nuovaDoseAnnullata()
{
    esegui("INSERT INTO Vaccinazioni (IDVaccinazione, IDPaziente, IDVaccino, Stato) VALUES (3, 1, 2, 1)");
    esegui("INSERT INTO \"Somministrazioni Vaccinazioni\" (IDVaccinazione, IDNumeroDose, NomeVaccino,"
           " DataSomministrazione, ReazioneLocale, InserisciInScadenze, DataSuccessivaSomministrazione) VALUES"
           " (3, 1, 'Engerix B', '2010-01-10', 1, 1, '2010-03-10')");
    TfrmModificaVaccinazione v(db(), 3);
    v.show();
    v.pcPagine->setCurrentWidget(v.tsSomministrazioni);
    QString data, nome, generale;
    // Starting values are the opposite of those expected, so a callback that never ran would fail
    // the comparisons.
    bool inScadenze = true, modificato = false;
    QuandoModale([&](QWidget *dialogo) {
        auto *d = qobject_cast<TfrmModificaSomministrazione *>(dialogo);
        QVERIFY(d);
        data = d->meDataSomministrazione->text();
        nome = d->DBNomeVaccino->text();
        inScadenze = d->cbInserisciInScadenze->isChecked();
        modificato = d->Modificato;
        generale = d->rbGenerale->isChecked() ? "Generale" : "Locale";
        d->btAnnulla->click();
    });
    v.SBNuovo->click();
    // A new dose takes its vaccine name from the existing one, but its date is today's, and
    // neither the deadline flag nor the reaction kind is carried over.
    QCOMPARE(data, QStringLiteral("15/03/2024"));
    QCOMPARE(nome, QStringLiteral("Engerix B"));
    QVERIFY(!inScadenze);
    QVERIFY(modificato);
    QCOMPARE(generale, QStringLiteral("Locale"));
    QCOMPARE(v.grSomministrazioni->rowCount(), 1);
    // The dose window counted as changed from the start, yet cancelling it leaves the vaccination
    // window unchanged.
    QVERIFY(!v.Modificato);

    // The existing dose: its reaction kind read the archive's way round.
    QuandoModale([&](QWidget *dialogo) {
        auto *d = qobject_cast<TfrmModificaSomministrazione *>(dialogo);
        QVERIFY(d);
        generale = d->rbGenerale->isChecked() ? "Generale" : "Locale";
        inScadenze = d->cbInserisciInScadenze->isChecked();
        d->btAnnulla->click();
    });
    v.SBApri->click();
    // The row was inserted with ReazioneLocale = 1, and the window shows it as "Generale": in this
    // column 1 means general.
    QCOMPARE(generale, QStringLiteral("Generale"));
    QVERIFY(inScadenze);
    v.btConferma->click();
    QCOMPARE(valore("SELECT count(*) FROM \"Somministrazioni Vaccinazioni\"").toInt(), 1);
}

void TestFrmVaccinazioni::vaccinazioneAnnullata()
{
    esegui("INSERT INTO Vaccinazioni (IDVaccinazione, IDPaziente, IDVaccino, Stato, Note) VALUES (3, 1, 2, 0, 'n')");
    TfrmModificaVaccinazione v(db(), 3);
    v.show();
    v.pcPagine->setCurrentWidget(v.tsSomministrazioni);
    // "Apri" with no dose says so.
    v.SBApri->click();
    QCOMPARE(m_msg->testi(), QStringList{"Nessuna somministrazione selezionata!"});
    QCOMPARE(m_msg->mostrati().first().tipo, mtInformation);
    // Dose 6 completes the vaccination on its own, as the booster does, and this one also asks for
    // a deadline on 01/09/2010.
    QuandoModale([](QWidget *s) { compilaDose(s, "10/01/2010", 6, "01/09/2010", true); });
    v.SBNuovo->click();
    QVERIFY(v.Modificato);
    v.pcPagine->setCurrentWidget(v.tsGenerale);
    QVERIFY(v.rbEffettuata->isChecked());
    v.btAnnulla->click();
    QVERIFY(!v.isVisible());
    QVERIFY(!v.Confermato);
    // Cancelling drops everything held in the window: the dose, its deadline, and the state it had
    // already switched to "Effettuata".
    QCOMPARE(valore("SELECT count(*) FROM \"Somministrazioni Vaccinazioni\"").toInt(), 0);
    QCOMPARE(valore("SELECT count(*) FROM Scadenze").toInt(), 0);
    // DataEffettuata is still NULL here, and in SQL joining NULL with || makes the whole result
    // NULL; COALESCE turns it into '-'.
    QCOMPARE(valore("SELECT Stato || '|' || COALESCE(DataEffettuata, '-') || '|' || Note FROM Vaccinazioni").toString(),
             QStringLiteral("0|-|n"));
}

void TestFrmVaccinazioni::scadenzaDallaFinestra()
{
    esegui("INSERT INTO Vaccinazioni (IDVaccinazione, IDPaziente, IDVaccino, Stato) VALUES (3, 1, 2, 0)");
    {
        TfrmModificaVaccinazione v(db(), 3);
        v.show();
        QuandoModale([](QWidget *s) { compilaDose(s, "10/05/2010", 1, "01/09/2010", true); });
        v.SBNuovo->click();
        v.btConferma->click();
        QVERIFY(v.Confermato);
    }
    const qint64 dose = valore("SELECT IDSomministrazione FROM \"Somministrazioni Vaccinazioni\"").toLongLong();
    // Joins the deadlines of the whole table, so a duplicate would show up as a second group after
    // a semicolon.
    const QString scadenze = "SELECT group_concat(IDPaziente || '|' || Data || '|' || Descrizione || '|' || Segnala"
                             " || '|' || IDRecordCollegato || '|' || TipoRecordCollegato, ';') FROM Scadenze";
    QCOMPARE(valore(scadenze).toString(), QString("1|2010-09-01|Vaccinazione Antiepatite B|1|%1|1").arg(dose));
    {
        TfrmModificaVaccinazione v(db(), 3);
        v.show();
        // Same date and dose as before; only the next date moves, from 01/09 to 02/09.
        QuandoModale([](QWidget *s) { compilaDose(s, "10/05/2010", 1, "02/09/2010", true); });
        v.SBApri->click();
        v.btConferma->click();
    }
    // The existing deadline is updated, not joined by another. It still points to the id read
    // before the second save, so the dose row kept its id as well.
    QCOMPARE(valore(scadenze).toString(), QString("1|2010-09-02|Vaccinazione Antiepatite B|1|%1|1").arg(dose));
}

void TestFrmVaccinazioni::diarioAllaChiusura()
{
    esegui("INSERT INTO Vaccinazioni (IDVaccinazione, IDPaziente, IDVaccino, Stato) VALUES (3, 1, 1, 1),"
           " (4, 2, 1, 1)");
    // Dose 13 belongs to patient 2's vaccination. The query below does not filter by patient, so
    // it would be noticed if it reached the diary.
    esegui("INSERT INTO \"Somministrazioni Vaccinazioni\" (IDSomministrazione, IDVaccinazione, IDNumeroDose,"
           " DataSomministrazione) VALUES (11, 3, 1, '2010-01-10'), (12, 3, 7, '2010-05-10'), (13, 4, 1, '2011-01-01')");
    // A row left behind by a dose that is gone.
    esegui("INSERT INTO \"Diario Clinico\" (IDPaziente, Data, Descrizione, CodiceEvento, IDRecordEvento) VALUES"
           " (1, '2009-01-01', 'vecchia', 6, 99)");
    TfrmVaccinazioni *lista = apriLista();
    // Patient 1 has one vaccination out of eight, so opening the list adds seven; that alone gives
    // the closing something to write.
    QVERIFY(lista->Modificato);
    lista->btChiudi->click();
    QTRY_COMPARE(m_mdi->subWindowList().size(), 0);
    // Closing brings the diary into line with the doses: 11 and 12 get a row each, while the
    // leftover row for 99 is removed. Dose 1 is worded by its number, dose 7 as "Richiamo".
    QCOMPARE(valore("SELECT group_concat(IDRecordEvento || '|' || Data || '|' || Descrizione, ';') FROM (SELECT *"
                    " FROM \"Diario Clinico\" WHERE CodiceEvento = 6 ORDER BY IDRecordEvento)")
                 .toString(),
             QString::fromUtf8("11|2010-01-10|Somm. 1\u00BA dose Vacc. Antitetanica;"
                               "12|2010-05-10|Somm. Richiamo Vacc. Antitetanica"));
}

void TestFrmVaccinazioni::diarioDiUnAltroPaziente()
{
    esegui("INSERT INTO Vaccinazioni (IDVaccinazione, IDPaziente, IDVaccino, Stato) VALUES (3, 1, 1, 1)");
    esegui("INSERT INTO \"Somministrazioni Vaccinazioni\" (IDVaccinazione, IDNumeroDose, DataSomministrazione)"
           " VALUES (3, 1, '2010-01-10')");
    TfrmVaccinazioni *lista = apriLista();
    // Without a pending change the empty diary below would prove nothing.
    QVERIFY(lista->Modificato);
    // Should the list outlive its patient, the new patient's diary is not
    // written with the old one's doses.
    QVERIFY(ImpostaPazienteCorrente(2));
    lista->btChiudi->click();
    QTRY_COMPARE(m_mdi->subWindowList().size(), 0);
    QCOMPARE(valore("SELECT count(*) FROM \"Diario Clinico\" WHERE CodiceEvento = 6").toInt(), 0);
}

void TestFrmVaccinazioni::apriDallaFinestraPrincipale()
{
    int aggiunte = 0;
    QString errore;
    // The rows are created ahead for two reasons: the doses need a vaccination to hang on, and the
    // list then opens with nothing to add, so Modificato can show whether the dialog changed
    // anything.
    QVERIFY(CreaVaccinazioniMancanti(db(), 1, &aggiunte, &errore));
    const qint64 vaccinazione = idVaccinazione(2);
    esegui(QString("INSERT INTO \"Somministrazioni Vaccinazioni\" (IDSomministrazione, IDVaccinazione, IDNumeroDose,"
                   " DataSomministrazione) VALUES (21, %1, 1, '2010-01-10'), (22, %1, 2, '2010-02-10'),"
                   " (23, %1, 3, '2010-07-10')")
               .arg(vaccinazione));
    // Set before the main window is built; cleanup restores the administrator.
    TipoUtenteCorrente = tuMedico;
    auto principale = std::make_unique<TfrmPrincipale>();
    frmPrincipale = principale.get();
    principale->show();
    bool paginaDosi = false;
    QString dataSelezionata;
    QuandoModale([&](QWidget *d) {
        auto *v = qobject_cast<TfrmModificaVaccinazione *>(d);
        QVERIFY(v);
        paginaDosi = v->pcPagine->currentWidget() == v->tsSomministrazioni;
        // A negative row means that no dose is current, and item() must not be asked for it.
        const int r = v->DoseCorrente();
        if (r >= 0)
            dataSelezionata = v->grSomministrazioni->item(r, 0)->text();
        v->btAnnulla->click();
    });
    // Takes a dose id, not a vaccination id, and returns only after the vaccination window has
    // closed. Of three doses, 22 is the middle one, so landing on it cannot be a default to the
    // first or last row.
    principale->ApriVaccinazioni(22);
    QVERIFY(paginaDosi);
    QCOMPARE(dataSelezionata, QStringLiteral("10/02/2010"));
    auto *lista = qobject_cast<TfrmVaccinazioni *>(principale->FinestraAperta(QLatin1String(kFrmVaccinazioni)));
    QVERIFY(lista);
    QCOMPARE(lista->IDVaccinazioneCorrente(), vaccinazione);
    QCOMPARE(lista->IDSomm2IDVacc(22), vaccinazione);
    // An unknown dose gives 0 rather than an error.
    QCOMPARE(lista->IDSomm2IDVacc(999), 0);
    // Cancelled: nothing for the diary.
    QVERIFY(!lista->Modificato);

    // Confirms without editing anything.
    QuandoModale([](QWidget *d) { d->findChild<QPushButton *>("btConferma")->click(); });
    principale->ApriVaccinazioni(23);
    // The same list object as before: the second call reused the window already open.
    QVERIFY(lista->Modificato);
    // Doses 1, 2 and 3 without a booster count as in progress, and confirming writes that state
    // even though nothing was typed.
    QCOMPARE(valore(QString("SELECT Stato FROM Vaccinazioni WHERE IDVaccinazione = %1").arg(vaccinazione)).toInt(), 1);
}

void TestFrmVaccinazioni::apriSuListaVuota()
{
    // Emptied before the list opens. The vaccines sit behind a lookup connection of their own, and
    // with none listed the opening has no rows to add.
    QSqlQuery q(frmDatiStile->cnLookups());
    QVERIFY2(q.exec("DELETE FROM ListaVaccini"), qPrintable(q.lastError().text()));
    TfrmVaccinazioni *lista = apriLista();
    QCOMPARE(lista->grVaccinazioni->rowCount(), 0);
    QVERIFY(!lista->Modificato);
    bool aperta = false;
    // Should anything open, it is seen and closed from the event loop.
    QTimer::singleShot(0, this, [&aperta] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            aperta = true;
            w->close();
        }
    });
    lista->SBApri->click();
    // When nothing opens, this is what runs the timer. Left pending, it would fire later with a
    // reference to a local variable that no longer exists.
    QCoreApplication::processEvents();
    QVERIFY(!aperta);
    QVERIFY(m_msg->testi().isEmpty());
}

void TestFrmVaccinazioni::domandaDiChiusura()
{
    esegui("INSERT INTO Vaccinazioni (IDVaccinazione, IDPaziente, IDVaccino, Stato) VALUES (3, 1, 2, 0)");
    TfrmModificaVaccinazione v(db(), 3);
    v.show();
    // click() acts as the user would, so the change of state also marks the window as modified.
    v.rbInCorso->click();
    QVERIFY(v.Modificato);
    // Cancel keeps the window open, an invalid date keeps it open after Yes.
    m_msg->accoda(mrCancel);
    v.close();
    QVERIFY(v.isVisible());
    v.meEffettuataInData->setText("31/02/2010");
    m_msg->accoda(mrYes);
    v.close();
    QVERIFY(v.isVisible());
    // Three messages from two attempts: the question answered Cancel, the question answered Yes,
    // and the error that stopped that save.
    QCOMPARE(m_msg->testi(), (QStringList{"Voui Salvare le modifiche ?", "Voui Salvare le modifiche ?",
                                          "La data immessa non è valida, inserire una data valida!"}));
    QCOMPARE(m_msg->mostrati().first().pulsanti, Pulsanti(mbYes | mbNo | mbCancel));
    // An empty date is accepted with the state "In corso", so this time Yes saves and the window
    // closes.
    v.meEffettuataInData->setText("");
    m_msg->accoda(mrYes);
    v.close();
    QVERIFY(!v.isVisible());
    QCOMPARE(valore("SELECT Stato FROM Vaccinazioni").toInt(), 1);
}

// Creates the QApplication and runs the tests. The generated moc code is included below because
// the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestFrmVaccinazioni)
#include "tst_frmvaccinazioni.moc"
