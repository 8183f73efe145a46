/*
 * Drives the window of a patient's lifestyle habits, with its grid of narcotics, and checks what
 * reaches the archive and the screen. init() opens an archive with two patients, the first one
 * current; apri() hosts a real window in the MDI area, and the test types and clicks in it as a
 * user would. Answers to questions are queued in m_msg before the action that asks them, because
 * the question comes up inside that action. Stored values are read back by SQL, past the window,
 * so edits still held in memory do not show there.
 */
#include "core/archivi/DatiStile.h"
#include "core/finestre/Apertura.h"
#include "core/avvio/Globali.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/PazienteCorrente.h"
#include "core/tabelle/PersTabelle.h"
#include "platform/Messaggi.h"
#include "record/CollegamentiCartella.h"
#include "record/anamnesi/FrmAnamnesiAbitudinivita.h"
#include "record/anamnesi/FrmModificaAnamnesiAbitudiniDiVita.h"
#include "AltraPostazione.h"
#include "AmbienteAnamnesi.h"
#include "DialoghiModali.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

namespace {
// The window's own message for a bad date. The narcotic editor words its message differently ("La
// data immessa..."), so the two texts cannot stand in for each other.
const QString kDataNonValida = QStringLiteral("La data inizio immessa non è valida, inserire una data valida!");
} // namespace

class TestAbitudiniVita : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rigaScrittaAllApertura();
    void confermaInUnaTransazione();
    void confermaRifiutataSenzaScrivere();
    void modificataAltrove();
    void annullaONoNonScrivono_data();
    void annullaONoNonScrivono();
    void cancelMantieneRigheESelezione();
    void cambioPaziente_data();
    void cambioPaziente();
    void ordineDelleDate_data();
    void ordineDelleDate();
    void tabTraLePagine_data();
    void tabTraLePagine();
    void stupefacentiOrdinati();
    void stupefacenteModificato();
    void messaggiEditor_data();
    void messaggiEditor();
    void tendineAggiornate();

private:
    QVariant valore(const QString &sql) { return m_arch.valoreSeEsiste(sql); }
    void esegui(const QString &sql) { m_arch.esegui(sql); }
    // The window comes back already hosted: its parentWidget() is the QMdiSubWindow that the tests
    // close or watch.
    TfrmAnamnesiAbitudinivita *apri();
    void clicca(QWidget *dialogo, const char *pulsante);
    // Adds a narcotic through the editor: the substance's ID and the start date.
    void aggiungiStupefacente(TfrmAnamnesiAbitudinivita *finestra, int id, const QString &inizio);
    // What the archive holds of patient 1: cigarettes, wine start, narcotics.
    QString archivio();

    AmbienteAnamnesi m_arch;
    // Borrowed from m_arch: valid from init() until cleanup() closes the archive.
    MessaggiScriptati *m_msg = nullptr;
};

void TestAbitudiniVita::init()
{
    // The archive has to be open before it can take the patients, and the patients must be there
    // before one becomes current. Qt Test runs init() before each data row as well, so rows do not
    // see each other's edits.
    QString errore;
    QVERIFY2(m_arch.apri(&errore), qPrintable(errore));
    m_msg = m_arch.messaggi();
    // The tests count on this order: Mario Rossi is patient 1 and Anna Bianchi patient 2.
    esegui("INSERT INTO Anagrafica (Nome, Cognome, Maschio, data_nascita, TDP) VALUES "
           "('Mario', 'Rossi', 1, '1980-05-20', 1), ('Anna', 'Bianchi', 0, '1990-01-01', 1)");
    QVERIFY(ImpostaPazienteCorrente(1));
    m_arch.mdi(1000, 700);
}

void TestAbitudiniVita::cleanup()
{
    // Dropped before the archive that handed it out is closed.
    m_msg = nullptr;
    m_arch.chiudi();
    // These two are globals and outlive the test function, so they are set back for the next one.
    frmPrincipale = nullptr;
    TipoUtenteCorrente = tuAmministratore;
}

TfrmAnamnesiAbitudinivita *TestAbitudiniVita::apri()
{
    auto *finestra = new TfrmAnamnesiAbitudinivita;
    // Closing then destroys the window, but through the event loop and not at once. That is why
    // the tests wait for the subwindow to go with QTRY_VERIFY and do not look right after the
    // click.
    finestra->setAttribute(Qt::WA_DeleteOnClose);
    return m_arch.ospita(finestra);
}

void TestAbitudiniVita::clicca(QWidget *dialogo, const char *pulsante)
{
    // Finds the button by its object name, so renaming a button in a dialog means changing the
    // callers' strings too.
    QTest::mouseClick(dialogo->findChild<QPushButton *>(pulsante), Qt::LeftButton);
}

void TestAbitudiniVita::aggiungiStupefacente(TfrmAnamnesiAbitudinivita *finestra, int id, const QString &inizio)
{
    // Armed before the click, because the click below opens the editor modally and returns once
    // the editor is closed. The captured references are still alive when the lambda runs, as this
    // method is then waiting inside the click.
    QuandoModale([&](QWidget *d) {
        auto *tipo = d->findChild<QComboBox *>("cbTipo");
        // Chosen by the ID kept as item data, not by position, since the drop-down need not follow
        // the order of the IDs. An unknown ID gives -1, which leaves nothing selected.
        tipo->setCurrentIndex(tipo->findData(id));
        d->findChild<QLineEdit *>("edDataInizio")->setText(inizio);
        clicca(d, "btConferma");
    });
    QTest::mouseClick(finestra->SBNuovo, Qt::LeftButton);
}

QString TestAbitudiniVita::archivio()
{
    // Builds one string, habits first and then one "substance@start" for each narcotic, joined by
    // ';'. Cigarettes 15, wine from 1 February 2003 and substance 2 from 3 April 2005 give
    // "15|2003-02-01;2@2005-04-03"; an untouched row gives "-|-". COALESCE is needed because
    // joining a NULL with || makes the whole text NULL.
    QStringList righe;
    righe << valore("SELECT COALESCE(SigaretteGG, '-') || '|' || COALESCE(DataInizioConsumoVino, '-')"
                    " FROM AnamnesiAbitudiniDiVita WHERE IDPaziente = 1").toString();
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    // The narcotics carry the ID of the habits row and not the patient's, hence the join. Sorting
    // by their own ID keeps the result stable when there are several.
    if (q.exec("SELECT s.IDStupefacente || '@' || COALESCE(s.DataInizio, '-') FROM AnamnesiAbitudinidiVitaStupefacenti s"
               " JOIN AnamnesiAbitudiniDiVita a ON a.ID = s.IDAnamnesi WHERE a.IDPaziente = 1 ORDER BY s.ID"))
        while (q.next())
            righe << q.value(0).toString();
    return righe.join(';');
}

// The habits row is written as the window opens, once, whatever becomes of
// the window; a row another workstation wrote first is the one used.
void TestAbitudiniVita::rigaScrittaAllApertura()
{
    // Neither init() nor the current patient has written a habits row, so the one found below
    // comes from opening the window.
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiAbitudiniDiVita").toInt(), 0);
    TfrmAnamnesiAbitudinivita *finestra = apri();
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiAbitudiniDiVita WHERE IDPaziente = 1").toInt(), 1);
    QCOMPARE(valore("SELECT FlagEtilismo FROM AnamnesiAbitudiniDiVita WHERE IDPaziente = 1").toInt(), 0);
    // Cancelling discards edits, but the row itself stays: the count is still 1 afterwards.
    QTest::mouseClick(finestra->btAnnulla, Qt::LeftButton);
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiAbitudiniDiVita").toInt(), 1);
    // The second opening must find the existing row and not add another.
    finestra = apri();
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiAbitudiniDiVita").toInt(), 1);
    QTest::mouseClick(finestra->btAnnulla, Qt::LeftButton);

    // Patient 2 has no row yet, so the other workstation gets there first. Its values differ from
    // those of a blank row (20 cigarettes, alcoholism set), which shows that the window read that
    // row and did not put its own in place.
    AltraPostazione altra(frmDatiStile->cnCartellaClinica());
    QVERIFY2(altra.esegui("INSERT INTO AnamnesiAbitudiniDiVita (IDPaziente, FlagEtilismo, SigaretteGG) VALUES (2, 1, 20)"),
             qPrintable(altra.errore()));
    QVERIFY(ImpostaPazienteCorrente(2));
    finestra = apri();
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiAbitudiniDiVita WHERE IDPaziente = 2").toInt(), 1);
    QCOMPARE(finestra->edSigarette->text(), QStringLiteral("20"));
    QVERIFY(finestra->chkEtilismo->isChecked());
    // Filling the controls from the archive must not count as an edit, or closing would ask to
    // save.
    QVERIFY(!finestra->Modificato());
}

// The habits and the narcotics reach the archive together.
void TestAbitudiniVita::confermaInUnaTransazione()
{
    TfrmAnamnesiAbitudinivita *finestra = apri();
    // A QPointer turns null when the subwindow is destroyed, so it can be tested after the closing
    // without touching freed memory.
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(finestra->parentWidget());
    QTest::keyClicks(finestra->edSigarette, "15");
    finestra->pcPagine->setCurrentWidget(finestra->tsAlcool);
    // Day and month differ and are both valid months, so swapping them would show: 01/02/2003 must
    // be stored as 2003-02-01.
    finestra->edDataInizioVino->setText("01/02/2003");
    aggiungiStupefacente(finestra, 2, "03/04/2005");
    QVERIFY(finestra->Modificato());
    // The narcotic has already been confirmed in its editor, yet neither it nor the typed fields
    // are stored before the window's own "Conferma".
    QCOMPARE(archivio(), QStringLiteral("-|-"));
    QTest::mouseClick(finestra->btConferma, Qt::LeftButton);
    QVERIFY(m_msg->testi().isEmpty());
    QCOMPARE(archivio(), QStringLiteral("15|2003-02-01;2@2005-04-03"));
    QTRY_VERIFY(!sub);
}

// A narcotic the archive refuses keeps the habits out of it too; the window
// says why and keeps every edit.
void TestAbitudiniVita::confermaRifiutataSenzaScrivere()
{
    // Refuses the narcotics alone; the habits by themselves would be accepted. If the two were
    // saved separately, archivio() would show "15|-" instead of "-|-".
    esegui("CREATE TRIGGER rifiuta BEFORE INSERT ON AnamnesiAbitudinidiVitaStupefacenti"
           " BEGIN SELECT RAISE(ABORT, 'stupefacente rifiutato'); END");
    TfrmAnamnesiAbitudinivita *finestra = apri();
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(finestra->parentWidget());
    QTest::keyClicks(finestra->edSigarette, "15");
    // With no start date the narcotic is stored with NULL, which archivio() shows as "2@-" in the
    // last check.
    aggiungiStupefacente(finestra, 2, "");
    QTest::mouseClick(finestra->btConferma, Qt::LeftButton);
    QCOMPARE(m_msg->testi().size(), 1);
    QVERIFY(m_msg->testi().first().startsWith("Impossibile salvare le modifiche:\n"));
    QVERIFY(m_msg->testi().first().contains("stupefacente rifiutato"));
    QCOMPARE(archivio(), QStringLiteral("-|-"));
    QVERIFY(sub && sub->isVisible());
    // Still marked as modified after the failure, so the edits can be saved again or questioned on
    // closing.
    QVERIFY(finestra->Modificato());
    QCOMPARE(finestra->Dati.Stupefacenti.righe(), 1);
    QCOMPARE(finestra->edSigarette->text(), QStringLiteral("15"));

    // With the obstacle gone, the same window saves on a second "Conferma" with nothing retyped.
    // One narcotic in the result shows that the failed attempt left no half-written copy behind.
    esegui("DROP TRIGGER rifiuta");
    m_msg->svuota();
    QTest::mouseClick(finestra->btConferma, Qt::LeftButton);
    QCOMPARE(archivio(), QStringLiteral("15|-;2@-"));
}

// Another workstation changed the habits after this window read them: the
// save writes nothing, says so and keeps the edits.
void TestAbitudiniVita::modificataAltrove()
{
    // Opened before the other workstation writes, so that what the window has read is out of date
    // by the time it saves.
    TfrmAnamnesiAbitudinivita *finestra = apri();
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(finestra->parentWidget());
    AltraPostazione altra(frmDatiStile->cnCartellaClinica());
    QVERIFY2(altra.esegui("UPDATE AnamnesiAbitudiniDiVita SET SigaretteGG = 30 WHERE IDPaziente = 1"),
             qPrintable(altra.errore()));
    // The field is still empty because the window does not follow the other workstation's 30, so
    // the text becomes "5".
    QTest::keyClicks(finestra->edSigarette, "5");
    aggiungiStupefacente(finestra, 1, "");
    QTest::mouseClick(finestra->btConferma, Qt::LeftButton);
    QCOMPARE(m_msg->testi().size(), 1);
    QVERIFY(m_msg->testi().first().contains("le abitudini di vita del paziente"));
    QCOMPARE(m_msg->mostrati().first().tipo, mtWarning);
    // The other workstation's 30 stands, and the narcotic added here is held back along with the
    // habits.
    QCOMPARE(archivio(), QStringLiteral("30|-"));
    QVERIFY(sub && sub->isVisible());
    QCOMPARE(finestra->Dati.Stupefacenti.righe(), 1);
    QCOMPARE(finestra->edSigarette->text(), QStringLiteral("5"));
}

void TestAbitudiniVita::annullaONoNonScrivono_data()
{
    QTest::addColumn<bool>("pulsante");  // "Annulla"; otherwise No at the question
    QTest::newRow("Annulla") << true;
    QTest::newRow("No") << false;
}

void TestAbitudiniVita::annullaONoNonScrivono()
{
    QFETCH(bool, pulsante);
    // There are two ways out without saving: "Annulla" drops the edits without a question, while
    // closing the subwindow asks first and takes the queued No.
    TfrmAnamnesiAbitudinivita *finestra = apri();
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(finestra->parentWidget());
    QTest::keyClicks(finestra->edSigarette, "15");
    aggiungiStupefacente(finestra, 1, "01/01/2001");
    if (pulsante) {
        QTest::mouseClick(finestra->btAnnulla, Qt::LeftButton);
        QVERIFY(m_msg->testi().isEmpty());
    } else {
        // Queued before close(), which asks the question and needs the answer before it returns.
        m_msg->accoda(mrNo);
        QVERIFY(sub->close());
        QCOMPARE(m_msg->testi(), QStringList{kSalvare});
        QCOMPARE(m_msg->mostrati().first().pulsanti, Pulsanti(mbYes | mbNo | mbCancel));
    }
    QTRY_VERIFY(!sub);
    // Neither the cigarettes nor the narcotic got through; the habits row from the opening is
    // still there, hence "-|-" and not an empty text.
    QCOMPARE(archivio(), QStringLiteral("-|-"));
}

// A refused closing must leave the window as it was: a pending deletion, a typed field and the
// selected row all survive, and the archive still holds the old data.
void TestAbitudiniVita::cancelMantieneRigheESelezione()
{
    // Written by hand with ID 1 so that the narcotics on the next line can refer to it; the window
    // then uses this row.
    esegui("INSERT INTO AnamnesiAbitudiniDiVita (ID, IDPaziente, FlagEtilismo) VALUES (1, 1, 0)");
    esegui("INSERT INTO AnamnesiAbitudinidiVitaStupefacenti (IDAnamnesi, IDStupefacente) VALUES (1, 3), (1, 1), (1, 2)");
    TfrmAnamnesiAbitudinivita *finestra = apri();
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(finestra->parentWidget());
    // The grid sorts by name, so the stored 3, 1, 2 appear as Cannabinoidi, Cocaina, Eroina, and
    // row 1 is Cocaina.
    finestra->grStupefacenti->selectRow(1);
    m_msg->accoda(mrYes);
    QTest::mouseClick(finestra->SBElimina, Qt::LeftButton);
    QCOMPARE(m_msg->testi(), QStringList{"Vuoi eliminare lo stupefacente selezionato dalla lista?"});
    // Row 1 is now Eroina. Choosing a row other than the first makes a selection that jumps back
    // to the top visible in the check below.
    finestra->grStupefacenti->selectRow(1);
    QTest::keyClicks(finestra->edPipa, "2");
    // Reads the names from the grid's model, which already lacks the deleted narcotic while the
    // archive still has it.
    auto righe = [finestra] {
        QStringList r;
        for (int i = 0; i < finestra->modelloStupefacenti()->rowCount(); ++i)
            r << finestra->modelloStupefacenti()->index(i, 0).data().toString();
        return r;
    };
    const QStringList prima = righe();
    QCOMPARE(prima, (QStringList{"Cannabinoidi", "Eroina"}));

    // Clears the deletion question, which would otherwise be listed ahead of the one about saving.
    m_msg->svuota();
    m_msg->accoda(mrCancel);
    QVERIFY(!sub->close());
    QCOMPARE(m_msg->testi(), QStringList{kSalvare});
    QVERIFY(sub->isVisible());
    QCOMPARE(righe(), prima);
    QCOMPARE(finestra->grStupefacenti->currentIndex().row(), 1);
    QCOMPARE(finestra->edPipa->text(), QStringLiteral("2"));
    QVERIFY(finestra->Modificato());
    // All three narcotics are still stored: the deletion waits for a save like any other edit.
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiAbitudinidiVitaStupefacenti").toInt(), 3);
    QVERIFY(valore("SELECT PipaGG FROM AnamnesiAbitudiniDiVita").isNull());
}

void TestAbitudiniVita::cambioPaziente_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("chiusa");
    QTest::newRow("data valida") << "05/06/2007" << true;
    // February has no 31st, so this date cannot be saved.
    QTest::newRow("data non valida") << "31/02/2007" << false;
}

// The program closing the windows for another patient saves without asking;
// a date it cannot save keeps the window, and so the patient.
void TestAbitudiniVita::cambioPaziente()
{
    QFETCH(QString, data);
    QFETCH(bool, chiusa);
    TfrmAnamnesiAbitudinivita *finestra = apri();
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(finestra->parentWidget());
    QTest::keyClicks(finestra->edSigarette, "7");
    finestra->edDataInizioVino->setText(data);
    // The result tells whether the windows were closed, which is what lets the change of patient
    // go ahead or stops it.
    QCOMPARE(ChiudiFinestreSecondarie({m_arch.mdi()}), chiusa);
    // The flag must be down again on both paths, also when the window has refused to close.
    QVERIFY(!ChiusuraFinestreInCorso);
    if (chiusa) {
        QVERIFY(m_msg->testi().isEmpty());
        QCOMPARE(archivio(), QStringLiteral("7|2007-06-05"));
        QTRY_VERIFY(!sub);
    } else {
        QCOMPARE(m_msg->testi(), QStringList{kDataNonValida});
        QVERIFY(sub && sub->isVisible());
        // The page with the bad date, the alcohol one that holds the wine fields, is brought to
        // the front.
        QCOMPARE(finestra->pcPagine->currentWidget(), finestra->tsAlcool);
        // The cigarettes were valid, but they are not stored without the rest.
        QCOMPARE(archivio(), QStringLiteral("-|-"));
        QVERIFY(finestra->Modificato());
    }
}

void TestAbitudiniVita::ordineDelleDate_data()
{
    // When several dates are wrong, the message is about one of them, and these rows fix which.
    // The alcohol page comes before the tobacco page, although Tab goes through them the other way
    // round; beer comes before spirits, and tobacco before coffee.
    QTest::addColumn<QStringList>("errate");  // fields holding an invalid date
    QTest::addColumn<QString>("testo");       // what they hold
    QTest::addColumn<QString>("segnalata");   // the one the message points at
    QTest::addColumn<QString>("pagina");
    QTest::newRow("vino fine") << QStringList{"edDataFineVino"} << "32/01/2000" << "edDataFineVino" << "tsAlcool";
    // 2001 was not a leap year, so 29 February is wrong in both fields. The tobacco field is named
    // first, yet the alcohol one must be reported.
    QTest::newRow("alcool prima del tabacco") << QStringList{"edDataInizioTabacco", "edDataFineSuperalcolici"}
                                              << "29/02/2001" << "edDataFineSuperalcolici" << "tsAlcool";
    QTest::newRow("birra prima dei superalcolici") << QStringList{"edDataInizioSuperalcolici", "edDataFineBirra"}
                                                   << "00/01/2000" << "edDataFineBirra" << "tsAlcool";
    QTest::newRow("tabacco prima del caffè")
        << QStringList{"edDataInizioCaffe", "edDataFineTabacco"} << "15/13/2000" << "edDataFineTabacco" << "tsTabacco";
    // April has 30 days.
    QTest::newRow("caffè fine") << QStringList{"edDataFineCaffe"} << "31/04/2000" << "edDataFineCaffe" << "tsTabacco";
    // A date left half typed counts as invalid, not as empty.
    QTest::newRow("mezza data") << QStringList{"edDataInizioBirra"} << "12/05/" << "edDataInizioBirra" << "tsAlcool";
}

void TestAbitudiniVita::ordineDelleDate()
{
    QFETCH(QStringList, errate);
    QFETCH(QString, testo);
    QFETCH(QString, segnalata);
    QFETCH(QString, pagina);
    TfrmAnamnesiAbitudinivita *finestra = apri();
    // QApplication::focusWidget() is null while no window of the program is active, so the focus
    // check at the end needs this activation and the wait for it.
    m_arch.mdi()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_arch.mdi()));
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(finestra->parentWidget());
    // Valid dates everywhere else, which must not be stored either.
    for (QLineEdit *campo : finestra->findChildren<QLineEdit *>(QRegularExpression("^edData")))
        campo->setText(errate.contains(campo->objectName()) ? testo : "10/10/2010");
    // Starts from a page that no data row expects, so the page found afterwards is there because
    // the check switched to it.
    finestra->pcPagine->setCurrentWidget(finestra->tsAlimentazione);
    QTest::mouseClick(finestra->btConferma, Qt::LeftButton);
    QCOMPARE(m_msg->testi(), QStringList{kDataNonValida});
    QCOMPARE(m_msg->mostrati().first().tipo, mtWarning);
    QCOMPARE(m_msg->mostrati().first().pulsanti, Pulsanti(mbOK));
    QCOMPARE(finestra->pcPagine->currentWidget()->objectName(), pagina);
    QCOMPARE(QApplication::focusWidget(), finestra->findChild<QLineEdit *>(segnalata));
    QVERIFY(sub && sub->isVisible());
    // In the rows where the coffee start is valid it holds 10/10/2010, and it must still be
    // missing from the archive.
    QVERIFY(valore("SELECT DataInizioConsumoCaffe FROM AnamnesiAbitudiniDiVita").isNull());
}

void TestAbitudiniVita::tabTraLePagine_data()
{
    // Each row starts from the last field of a page ("da") and names the page and the field where
    // Tab must land. The last row goes round from the narcotics to the tobacco page. The narcotics
    // grid is a single stop: Tab enters it and leaves it, without walking through its cells.
    QTest::addColumn<QString>("da");
    QTest::addColumn<QString>("pagina");
    QTest::addColumn<QString>("a");
    QTest::newRow("caffè") << "edDataFineCaffe" << "tsAlcool" << "cbConsumoVino";
    QTest::newRow("alcool") << "edTentativiEtilismo" << "tsAlimentazione" << "cbTipoAlimentazione";
    QTest::newRow("alimentazione") << "cbTipoPasti" << "tsStupefacenti" << "grStupefacenti";
    QTest::newRow("stupefacenti") << "grStupefacenti" << "tsTabacco" << "cbConsumoTabacco";
}

void TestAbitudiniVita::tabTraLePagine()
{
    QFETCH(QString, da);
    QFETCH(QString, pagina);
    QFETCH(QString, a);
    TfrmAnamnesiAbitudinivita *finestra = apri();
    m_arch.mdi()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_arch.mdi()));
    auto *partenza = finestra->findChild<QWidget *>(da);
    // The tab widget needs the page itself. A field lies either directly on its page, whose name
    // starts with "ts", or one container deeper, where the page is the grandparent. The page has
    // to be in front first, since a field on a hidden page cannot take the focus.
    finestra->pcPagine->setCurrentWidget(partenza->parentWidget()->objectName().startsWith("ts")
                                             ? partenza->parentWidget()
                                             : partenza->parentWidget()->parentWidget());
    partenza->setFocus();
    // Confirms the starting point, so a failure further down is down to Tab and not to the focus
    // never having arrived.
    QCOMPARE(QApplication::focusWidget(), partenza);
    QTest::keyClick(partenza, Qt::Key_Tab);
    QCOMPARE(finestra->pcPagine->currentWidget()->objectName(), pagina);
    QCOMPARE(QApplication::focusWidget(), finestra->findChild<QWidget *>(a));
}

void TestAbitudiniVita::stupefacentiOrdinati()
{
    // Two patients have a habits row: the Cocaina that belongs to row 2 must not turn up in
    // patient 1's grid.
    esegui("INSERT INTO AnamnesiAbitudiniDiVita (ID, IDPaziente, FlagEtilismo) VALUES (1, 1, 0), (2, 2, 0)");
    // Cannabinoidi 1, Cocaina 2, Eroina 3, Amfetamine 4, Ecstasy (MDMA) 5.
    esegui("INSERT INTO AnamnesiAbitudinidiVitaStupefacenti (IDAnamnesi, IDStupefacente, DataInizio) VALUES"
           " (1, 3, '2001-01-01'), (1, 5, NULL), (2, 2, NULL), (1, 4, '2003-03-03'), (1, 1, NULL)");
    TfrmAnamnesiAbitudinivita *finestra = apri();
    QStringList righe;
    for (int i = 0; i < finestra->modelloStupefacenti()->rowCount(); ++i)
        righe << finestra->modelloStupefacenti()->index(i, 0).data().toString() + '|'
                     + finestra->modelloStupefacenti()->index(i, 1).data().toString();
    // Sorted by name and not by ID or date, with dates as day/month/year and a missing one left
    // blank.
    QCOMPARE(righe, (QStringList{"Amfetamine|03/03/2003", "Cannabinoidi|", "Ecstasy (MDMA)|", "Eroina|01/01/2001"}));

    // A new one takes its place in the order, and stays selected.
    aggiungiStupefacente(finestra, 2, "");
    // Cocaina falls between Cannabinoidi (row 1) and Ecstasy (row 2), so it takes row 2 and pushes
    // the rest down.
    QCOMPARE(finestra->modelloStupefacenti()->index(2, 0).data().toString(), QStringLiteral("Cocaina"));
    QCOMPARE(finestra->grStupefacenti->currentIndex().row(), 2);
}

// "Apri" edits the selected narcotic (a double click as well); the change
// waits for "Conferma".
void TestAbitudiniVita::stupefacenteModificato()
{
    esegui("INSERT INTO AnamnesiAbitudiniDiVita (ID, IDPaziente, FlagEtilismo) VALUES (1, 1, 0)");
    esegui("INSERT INTO AnamnesiAbitudinidiVitaStupefacenti (IDAnamnesi, IDStupefacente, DataInizio) VALUES"
           " (1, 3, '2001-01-01'), (1, 1, NULL)");
    TfrmAnamnesiAbitudinivita *finestra = apri();
    finestra->grStupefacenti->selectRow(1);  // Eroina
    // Noted inside the editor and compared after it has closed, because a failing QCOMPARE in the
    // lambda would leave the lambda and not the test.
    QString letto;
    QuandoModale([&](QWidget *d) {
        letto = d->findChild<QComboBox *>("cbTipo")->currentText() + '|'
                + d->findChild<QLineEdit *>("edDataInizio")->text();
        d->findChild<QLineEdit *>("edDataFine")->setText("02/02/2002");
        QTest::keyClicks(d->findChild<QLineEdit *>("edTentativi"), "3");
        clicca(d, "btConferma");
    });
    QTest::mouseClick(finestra->SBApri, Qt::LeftButton);
    QCOMPARE(letto, QStringLiteral("Eroina|01/01/2001"));
    QVERIFY(finestra->Modificato());
    QCOMPARE(finestra->modelloStupefacenti()->index(1, 2).data().toString(), QStringLiteral("02/02/2002"));
    // Nothing is stored yet, although the grid already shows the new end date.
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiAbitudinidiVitaStupefacenti WHERE DataFine IS NOT NULL").toInt(), 0);
    QTest::mouseClick(finestra->btConferma, Qt::LeftButton);
    // If either column were still NULL the joined text would be NULL too, so this one comparison
    // covers both.
    QCOMPARE(valore("SELECT DataFine || '|' || NumeroTentatividiSmettere FROM AnamnesiAbitudinidiVitaStupefacenti"
                    " WHERE IDStupefacente = 3").toString(),
             QStringLiteral("2002-02-02|3"));
}

void TestAbitudiniVita::messaggiEditor_data()
{
    QTest::addColumn<bool>("conTipo");
    QTest::addColumn<QString>("inizio");
    QTest::addColumn<QString>("messaggio");
    // The start is empty here, which is allowed, so the missing substance is the sole reason for
    // the refusal.
    QTest::newRow("senza tipo") << false << "" << "Selezionare uno stupefacente!";
    QTest::newRow("data non valida") << true << "30/02/2001" << "La data immessa non è valida, inserire una data valida!";
}

void TestAbitudiniVita::messaggiEditor()
{
    QFETCH(bool, conTipo);
    QFETCH(QString, inizio);
    QFETCH(QString, messaggio);
    TfrmAnamnesiAbitudinivita *finestra = apri();
    // With an empty grid, "Apri" answers with a message; the editor does not come up, so no
    // QuandoModale is armed for it.
    QTest::mouseClick(finestra->SBApri, Qt::LeftButton);
    QCOMPARE(m_msg->testi(), QStringList{"Nessuno Stupefacente selezionato!"});
    QCOMPARE(m_msg->mostrati().first().tipo, mtInformation);
    m_msg->svuota();

    // Both are filled in while the editor is open and checked once it has closed.
    bool rimastoAperto = false;
    QString titolo;
    QuandoModale([&](QWidget *d) {
        titolo = d->windowTitle();
        auto *tipo = d->findChild<QComboBox *>("cbTipo");
        if (conTipo)
            tipo->setCurrentIndex(tipo->findData(1));
        d->findChild<QLineEdit *>("edDataInizio")->setText(inizio);
        clicca(d, "btConferma");
        // Read before "Annulla", which closes the editor: the refused "Conferma" must have left it
        // open.
        rimastoAperto = d->isVisible();
        // "Annulla" leaves without a word and without the narcotic.
        clicca(d, "btAnnulla");
    });
    QTest::mouseClick(finestra->SBNuovo, Qt::LeftButton);
    QCOMPARE(titolo, QStringLiteral("Dati Stupefacente"));
    QVERIFY(rimastoAperto);
    QCOMPARE(m_msg->testi(), QStringList{messaggio});
    QCOMPARE(m_msg->mostrati().first().tipo, mtWarning);
    QCOMPARE(finestra->Dati.Stupefacenti.righe(), 0);
    // An editor that was opened and cancelled does not mark the window as modified.
    QVERIFY(!finestra->Modificato());
}

// An edit of a list, wherever made, reaches the open window's drop-downs
// and the names in its grid; the choices stay.
void TestAbitudiniVita::tendineAggiornate()
{
    // Coffee consumption 3 is the entry that reads "Moderato" until the test renames it.
    esegui("INSERT INTO AnamnesiAbitudiniDiVita (ID, IDPaziente, FlagEtilismo, IDTipoConsumoCaffe) VALUES (1, 1, 0, 3)");
    esegui("INSERT INTO AnamnesiAbitudinidiVitaStupefacenti (IDAnamnesi, IDStupefacente) VALUES (1, 1), (1, 2)");
    TfrmAnamnesiAbitudinivita *finestra = apri();
    QCOMPARE(finestra->cbConsumoCaffe->currentText(), QStringLiteral("Moderato"));
    // Tobacco and coffee draw on the same list of consumption levels, so an added entry is looked
    // for in one and a renamed entry in the other.
    const int voci = finestra->cbConsumoTabacco->count();

    // Finds a list's description by its table name; an unknown name gives an empty description.
    auto lista = [](const QString &nome) {
        for (const TInfoTabella &info : CreaElencoTabelle())
            if (info.NomeTabella() == nome)
                return info;
        return TInfoTabella();
    };
    TTabValori consumo;
    // Edits the list directly on the lookups connection, with no help from the open window, which
    // has to learn of the change by itself.
    consumo.Imposta(lista("ListaConsumoSostanzeNocive"), frmDatiStile->cnLookups());
    QVERIFY(consumo.Apri());
    QVariantList valori;
    // ControllaCampi checks the typed texts and leaves in "valori" what Aggiungi and Modifica then
    // write.
    QVERIFY(ControllaCampi(consumo.info(), {QStringLiteral("Saltuario")}, valori).riuscito());
    QVERIFY(consumo.Aggiungi(valori).riuscito());
    QVERIFY(ControllaCampi(consumo.info(), {QStringLiteral("Medio")}, valori).riuscito());
    // Renames the entry chosen for coffee. The choice must hold by ID: the text turns from
    // "Moderato" into "Medio" and entry 3 stays selected.
    QVERIFY(consumo.Modifica(3, valori).riuscito());
    QCOMPARE(finestra->cbConsumoTabacco->count(), voci + 1);
    // The old entries fill positions 0 to voci - 1, so the new one is at position voci, the last.
    QCOMPARE(finestra->cbConsumoTabacco->itemText(voci), QStringLiteral("Saltuario"));
    QCOMPARE(finestra->cbConsumoCaffe->currentText(), QStringLiteral("Medio"));
    QVERIFY(!finestra->Modificato());

    TTabValori stupefacenti;
    stupefacenti.Imposta(lista("ListaStupefacenti"), frmDatiStile->cnLookups());
    QVERIFY(stupefacenti.Apri());
    finestra->grStupefacenti->selectRow(0);  // Cannabinoidi
    QVERIFY(ControllaCampi(stupefacenti.info(), {QStringLiteral("Marijuana")}, valori).riuscito());
    // Cannabinoidi becomes Marijuana, which sorts after Cocaina: the row moves from 0 to 1 and the
    // selection must move with it.
    QVERIFY(stupefacenti.Modifica(1, valori).riuscito());
    QCOMPARE(finestra->modelloStupefacenti()->index(0, 0).data().toString(), QStringLiteral("Cocaina"));
    QCOMPARE(finestra->modelloStupefacenti()->index(1, 0).data().toString(), QStringLiteral("Marijuana"));
    QCOMPARE(finestra->grStupefacenti->currentIndex().row(), 1);
}

// The class is declared in a .cpp file, so its moc output has to be included at the end of the
// same file.
QTEST_MAIN(TestAbitudiniVita)
#include "tst_abitudinivita.moc"
