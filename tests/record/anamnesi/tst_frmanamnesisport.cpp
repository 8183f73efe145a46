/*
 * Drives the sports list and its editor dialog with simulated clicks, then checks the grid, the
 * recorded message boxes and the archive through SQL. Before each test init seeds the archive and
 * picks patient 1; cleanup closes it again. The list works on rows held in memory, so several
 * tests compare what the window shows with what the table holds. Answers to message boxes are
 * queued with accoda, and handlers for modal dialogs registered with QuandoModale, before the
 * click that needs them, because a modal dialog holds up the code that opened it.
 */
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/pazienti/PazienteCorrente.h"
#include "core/tabelle/PersTabelle.h"
#include "platform/Messaggi.h"
#include "record/CollegamentiCartella.h"
#include "record/anamnesi/FrmAnamnesiSport.h"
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
#include <QtTest>

// The sports of the patient: list, editor and the archive written only at
// "Conferma".
class TestFrmAnamnesiSport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void righeDelPaziente();
    void nuovoConfermatoPoiAnnullato();
    void confermaScriveTutto();
    void validazione_data();
    void validazione();
    void uscitaDallaDataSenzaSport();
    void eliminazioneChiedeAllaChiusura();
    void annullaAllaDomandaTieneLaSelezione();
    void salvataggioFallitoTieneIlPaziente();
    void listeAggiornate();

private:
    QSqlDatabase db() const { return m_arch.db(); }
    QVariant valore(const QString &sql) { return m_arch.valore(sql); }
    void esegui(const QString &sql) { m_arch.esegui(sql); }
    TfrmAnamnesiSport *apriLista();
    static void compila(QWidget *dialogo, int sport, int livello, const QString &inizio);
    AmbienteAnamnesi m_arch;
    MessaggiScriptati *m_msg = nullptr;
};

void TestFrmAnamnesiSport::init()
{
    QString errore;
    QVERIFY2(m_arch.apri(&errore), qPrintable(errore));
    m_msg = m_arch.messaggi();
    m_arch.inserisciDuePazienti();
    // Patient 1 owns rows 1 and 2, patient 2 owns row 3. The table therefore starts with three
    // rows while the list shows two, and row 2 is nearly all NULL to cover empty fields.
    esegui("INSERT INTO AnamnesiSportiva (ID, IDPaziente, IDSport, IDLivello, DataInizio, DataFine, Note) VALUES"
           " (1, 1, 1, 1, '1995-09-01', '2000-06-30', 'portiere'), (2, 1, 2, NULL, NULL, NULL, NULL),"
           " (3, 2, 3, NULL, NULL, NULL, NULL)");
    // The form is built without a patient argument, so this call, made before a test opens the
    // list, settles whose sports appear.
    QVERIFY(ImpostaPazienteCorrente(1));
    m_arch.mdi(900, 600);
}

void TestFrmAnamnesiSport::cleanup()
{
    // The pointer was obtained from m_arch, so it is dropped before m_arch closes; init fetches it
    // again for the next test.
    m_msg = nullptr;
    m_arch.chiudi();
}

TfrmAnamnesiSport *TestFrmAnamnesiSport::apriLista()
{
    return m_arch.ospita(new TfrmAnamnesiSport);
}

// Static, so that the captureless lambdas given to QuandoModale can call it. A sport or level of 0
// means no choice. A failed check returns from this helper alone, not from the test, and then
// btConferma is not clicked.
void TestFrmAnamnesiSport::compila(QWidget *dialogo, int sport, int livello, const QString &inizio)
{
    auto *e = qobject_cast<TfrmModificaAnamnesiSport *>(dialogo);
    QVERIFY(e);
    QCOMPARE(e->windowTitle(), QStringLiteral("Dati Anamnesi sportiva"));
    QCOMPARE(e->property("contestoAiuto").toInt(), 12);
    ImpostaIDCombo(e->DBSport, sport);
    ImpostaIDCombo(e->DBLivello, livello);
    e->meDataInizio->setText(inizio);
    QTest::mouseClick(e->findChild<QPushButton *>("btConferma"), Qt::LeftButton);
}

void TestFrmAnamnesiSport::righeDelPaziente()
{
    TfrmAnamnesiSport *lista = apriLista();
    QCOMPARE(lista->windowTitle(), QStringLiteral("Anamnesi fisiologica sportiva"));
    QCOMPARE(lista->property("contestoAiuto").toInt(), 12);
    QStringList intestazioni;
    for (int c = 0; c < lista->Modello->columnCount(); ++c)
        intestazioni << lista->Modello->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(intestazioni, (QStringList{"Sport", "Livello", "Data inizio", "Data fine", "Note"}));
    QCOMPARE(lista->Modello->rowCount(), 2);
    QCOMPARE(lista->Modello->Testo(0, 0), QStringLiteral("Calcio"));
    // The expected level name is read from the lookup table, so the test depends on the ID being
    // translated and not on a fixed wording.
    QCOMPARE(lista->Modello->Testo(0, 1), valore("SELECT Descrizione FROM Lookups.ListaLivelloSport WHERE ID = 1").toString());
    // Dates are stored as year-month-day and shown day first: 1995-09-01 becomes 01/09/1995.
    QCOMPARE(lista->Modello->Testo(0, 2), QStringLiteral("01/09/1995"));
    QCOMPARE(lista->Modello->Testo(0, 3), QStringLiteral("30/06/2000"));
    QCOMPARE(lista->Modello->Testo(1, 0), QStringLiteral("Nuoto"));
}

void TestFrmAnamnesiSport::nuovoConfermatoPoiAnnullato()
{
    TfrmAnamnesiSport *lista = apriLista();
    QuandoModale([](QWidget *d) { compila(d, 3, 2, "01/01/2010"); });
    QTest::mouseClick(lista->SBNew, Qt::LeftButton);
    QCOMPARE(lista->Modello->rowCount(), 3);
    // The new row goes after the two loaded ones, hence index 2.
    QCOMPARE(lista->Modello->Testo(2, 2), QStringLiteral("01/01/2010"));
    QPointer<QWidget> finestra = lista;
    QTest::mouseClick(lista->btAnnulla, Qt::LeftButton);
    // Closing does not have to destroy the form at once, so this keeps processing events until the
    // QPointer turns null.
    QTRY_VERIFY(!finestra);
    // Still the three seeded rows: the added sport lived in the list alone and would have made
    // four.
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiSportiva").toInt(), 3);
}

void TestFrmAnamnesiSport::confermaScriveTutto()
{
    TfrmAnamnesiSport *lista = apriLista();
    QuandoModale([](QWidget *d) { compila(d, 3, 2, "01/01/2010"); });
    QTest::mouseClick(lista->SBNew, Qt::LeftButton);
    SelezionaRiga(lista->Griglia, 0);
    QuandoModale([](QWidget *d) {
        auto *e = qobject_cast<TfrmModificaAnamnesiSport *>(d);
        QCOMPARE(e->meDataInizio->text(), QStringLiteral("01/09/1995"));
        QCOMPARE(IDCombo(e->DBSport).toInt(), 1);
        // The emptied end date has to reach the archive as NULL. An empty string would pass
        // through IFNULL unchanged and the final comparison would miss its "-".
        e->meDataFine->setText("");
        QTest::mouseClick(e->findChild<QPushButton *>("btConferma"), Qt::LeftButton);
    });
    QTest::mouseClick(lista->SBEdit, Qt::LeftButton);
    SelezionaRiga(lista->Griglia, 1);
    m_msg->accoda(mrYes);
    QTest::mouseClick(lista->SBDel, Qt::LeftButton);
    QCOMPARE(m_msg->testi(), QStringList{"Vuoi eliminare lo sport selezionato?"});
    QPointer<QWidget> finestra = lista;
    QTest::mouseClick(lista->btConferma, Qt::LeftButton);
    QTRY_VERIFY(!finestra);
    // Without IFNULL one NULL column would make the whole concatenation NULL, and GROUP_CONCAT
    // skips such rows. The expected text shows row 1 without its end date, row 2 gone, and the new
    // sport 3 with level 2 last by ID.
    QCOMPARE(valore("SELECT GROUP_CONCAT(IDSport || ':' || IFNULL(IDLivello, '-') || ':' || IFNULL(DataInizio, '-')"
                    " || ':' || IFNULL(DataFine, '-'), ' ') FROM (SELECT * FROM AnamnesiSportiva WHERE IDPaziente = 1"
                    " ORDER BY ID)")
                 .toString(),
             QStringLiteral("1:1:1995-09-01:- 3:2:2010-01-01:-"));
}

void TestFrmAnamnesiSport::validazione_data()
{
    QTest::addColumn<int>("sport");
    QTest::addColumn<QString>("inizio");
    QTest::addColumn<QString>("fine");
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("senza sport") << 0 << "" << "" << "Selezionare uno sport dalla lista!";
    // Both bad dates are well formed but impossible: February has no 30th, and 12/13/2001 read day
    // first has month 13. An empty messaggio marks the case that must be accepted.
    QTest::newRow("inizio non valido") << 1 << "30/02/2001" << "" << "La data immessa non è valida, inserire una data valida!";
    QTest::newRow("fine non valida") << 1 << "" << "12/13/2001" << "La data immessa non è valida, inserire una data valida!";
    QTest::newRow("tutto valido") << 1 << "01/02/2001" << "" << "";
}

void TestFrmAnamnesiSport::validazione()
{
    QFETCH(int, sport);
    QFETCH(QString, inizio);
    QFETCH(QString, fine);
    QFETCH(QString, messaggio);
    TfrmModificaAnamnesiSport e;
    e.show();
    ImpostaIDCombo(e.DBSport, sport);
    e.meDataInizio->setText(inizio);
    e.meDataFine->setText(fine);
    // Queued in the valid case too, where no box appears; the list of recorded texts is then
    // expected to be empty.
    m_msg->accoda(mrOk);
    QTest::mouseClick(e.findChild<QPushButton *>("btConferma"), Qt::LeftButton);
    QCOMPARE(m_msg->testi(), messaggio.isEmpty() ? QStringList() : QStringList{messaggio});
    QCOMPARE(e.Salvato, messaggio.isEmpty());
    QCOMPARE(e.isVisible(), !messaggio.isEmpty());
    if (messaggio.isEmpty())
        QCOMPARE(e.Valori.value("DataInizio").toString(), QStringLiteral("2001-02-01"));
    else
        QCOMPARE(e.focusWidget(), sport == 0 ? static_cast<QWidget *>(e.DBSport)
                                  : !inizio.isEmpty() ? e.meDataInizio
                                                      : e.meDataFine);
}

// Leaving the start date with no sport chosen says so at once; going to
// "Annulla" checks nothing.
void TestFrmAnamnesiSport::uscitaDallaDataSenzaSport()
{
    TfrmModificaAnamnesiSport e;
    e.show();
    e.activateWindow();
    // Focus events reach widgets of the active window, so without this wait the setFocus calls
    // below might not trigger the check made on leaving a field.
    QVERIFY(QTest::qWaitForWindowActive(&e));
    e.meDataInizio->setFocus();
    m_msg->accoda(mrOk);
    e.DBNote->setFocus();
    QCOMPARE(m_msg->testi(), QStringList{"Selezionare uno sport dalla lista!"});
    QCOMPARE(QApplication::focusWidget(), e.DBSport);
    // Forgets the first message, so the last check sees only what happens after this point, with
    // no sport and an impossible date in place.
    m_msg->svuota();
    e.meDataFine->setFocus();
    e.meDataFine->setText("99/99/2001");
    e.findChild<QPushButton *>("btAnnulla")->setFocus();
    QVERIFY(m_msg->testi().isEmpty());
}

void TestFrmAnamnesiSport::eliminazioneChiedeAllaChiusura()
{
    TfrmAnamnesiSport *lista = apriLista();
    m_msg->accoda(mrYes);
    QTest::mouseClick(lista->SBDel, Qt::LeftButton);
    // Removes the deletion question from the record, leaving the closing question as the only text
    // to compare.
    m_msg->svuota();
    auto *sub = qobject_cast<QMdiSubWindow *>(lista->parentWidget());
    m_msg->accoda(mrYes);
    QVERIFY(sub->close());
    QCOMPARE(m_msg->testi(), QStringList{"Voui Salvare le modifiche ?"});
    // Answering yes saves on closing: of the patient's two sports one is left.
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiSportiva WHERE IDPaziente = 1").toInt(), 1);
}

void TestFrmAnamnesiSport::annullaAllaDomandaTieneLaSelezione()
{
    TfrmAnamnesiSport *lista = apriLista();
    SelezionaRiga(lista->Griglia, 1);
    m_msg->accoda(mrYes);
    QTest::mouseClick(lista->SBDel, Qt::LeftButton);
    QuandoModale([](QWidget *d) { compila(d, 4, 0, ""); });
    QTest::mouseClick(lista->SBNew, Qt::LeftButton);
    SelezionaRiga(lista->Griglia, 0);
    m_msg->svuota();
    // Cancel must make close() return false and leave the list as it was: two rows less the
    // deleted one plus the new one, with row 0 still selected.
    m_msg->accoda(mrCancel);
    auto *sub = qobject_cast<QMdiSubWindow *>(lista->parentWidget());
    QVERIFY(!sub->close());
    QCOMPARE(lista->Modello->rowCount(), 2);
    QCOMPARE(lista->RigaSelezionata(), 0);
    QCOMPARE(lista->Modello->Testo(0, 0), QStringLiteral("Calcio"));
}

// Another workstation deleted the sport this window changes: the change of
// patient stops, the window keeps its edits.
void TestFrmAnamnesiSport::salvataggioFallitoTieneIlPaziente()
{
    TfrmAnamnesiSport *lista = apriLista();
    lista->Righe.ImpostaValore(0, "Note", "difensore");
    // The value is set on the rows directly, without the editor, so the form's own flag has to be
    // raised by hand.
    lista->ModificatoFlag = true;
    AltraPostazione postazione(db());
    QVERIFY(postazione.esegui("DELETE FROM AnamnesiSportiva WHERE ID = 1"));
    m_msg->accoda(mrOk);
    QVERIFY(!ChiudiFinestreSecondarie({m_arch.mdi()}));
    // One warning and nothing else: on this path the save is tried without first asking whether to
    // save.
    QCOMPARE(m_msg->testi().size(), 1);
    QCOMPARE(m_msg->mostrati().first().tipo, mtWarning);
    QVERIFY(lista->isVisible());
    QVERIFY(lista->Modificato());
    QCOMPARE(IDPazienteCorrente(), 1);
}

void TestFrmAnamnesiSport::listeAggiornate()
{
    TfrmModificaAnamnesiSport e;
    e.show();
    ImpostaIDCombo(e.DBLivello, 1);
    const int prima = e.DBLivello->count();
    QSqlQuery q(frmDatiStile->cnLookups());
    QVERIFY2(q.exec("INSERT INTO ListaLivelloSport (ID, Descrizione) VALUES (50, 'Olimpico')"), qPrintable(q.lastError().text()));
    // The insert went straight to the lookup table, so this notice is what makes the open combo
    // reload. The level already chosen must survive the reload.
    NotificaTabellaModificata(QStringLiteral("ListaLivelloSport"));
    QCOMPARE(e.DBLivello->count(), prima + 1);
    QCOMPARE(IDCombo(e.DBLivello).toInt(), 1);
}

QTEST_MAIN(TestFrmAnamnesiSport)
#include "tst_frmanamnesisport.moc"
