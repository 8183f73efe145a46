/*
 * Works the handicap list and its editor as a user would, with clicks and typed keys, and checks
 * what the archive holds afterwards. The list window is hosted in an MDI area and reads the rows
 * of the current patient, so init stores the data and sets the patient before a test opens it. A
 * confirmed editor changes the list alone; the list's own confirmation, or a close that saves,
 * writes to the archive. Replies and modal handlers must be queued before the click that needs
 * them.
 */
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/PazienteCorrente.h"
#include "core/tabelle/PersTabelle.h"
#include "platform/Messaggi.h"
#include "record/CollegamentiCartella.h"
#include "record/anamnesi/FrmAnamnesiHandicap.h"
#include "AmbienteAnamnesi.h"
#include "DialoghiModali.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QPointer>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

// The handicaps of the patient: list, editor, and the archive written only
// at "Conferma".
class TestFrmAnamnesiHandicap : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void righeDelPaziente();
    void nuovoConfermatoPoiAnnullato();
    void confermaScriveTutto();
    void nomeObbligatorio_data();
    void nomeObbligatorio();
    void domandaDellEditor();
    void testiDellaLista();
    void chiusura_data();
    void chiusura();
    void causeAggiornate();

private:
    QSqlDatabase db() const { return m_arch.db(); }
    QVariant valore(const QString &sql) { return m_arch.valore(sql); }
    void esegui(const QString &sql) { m_arch.esegui(sql); }
    TfrmAnamnesiHandicap *apriLista();
    // Static, so the lambdas given to QuandoModale can call it without capturing the test object.
    static void compila(QWidget *dialogo, const QString &nome, int causa, const QString &eta);
    AmbienteAnamnesi m_arch;
    MessaggiScriptati *m_msg = nullptr;
};

void TestFrmAnamnesiHandicap::init()
{
    QString errore;
    QVERIFY2(m_arch.apri(&errore), qPrintable(errore));
    m_msg = m_arch.messaggi();
    m_arch.inserisciDuePazienti();
    // The second row belongs to patient 2 and shows that the list filters by patient.
    esegui("INSERT INTO AnamnesiHandicap (ID, IDPaziente, Descrizione, IDCausa, EtaInsorgenza, Note) VALUES"
           " (1, 1, 'Ipoacusia', 1, 12, 'destra'), (2, 2, 'Altro', NULL, NULL, NULL)");
    QVERIFY(ImpostaPazienteCorrente(1));
    m_arch.mdi(900, 600);
}

void TestFrmAnamnesiHandicap::cleanup()
{
    m_msg = nullptr;
    m_arch.chiudi();
}

// The window is created without a patient number, so ImpostaPazienteCorrente must have run before.
// After hosting, its parent is the MDI sub-window that chiusura closes.
TfrmAnamnesiHandicap *TestFrmAnamnesiHandicap::apriLista()
{
    return m_arch.ospita(new TfrmAnamnesiHandicap);
}

// Fills an editor opened for a new row and confirms it. A failed check returns from this helper
// alone, not from the test that started it. An empty age types nothing.
void TestFrmAnamnesiHandicap::compila(QWidget *dialogo, const QString &nome, int causa, const QString &eta)
{
    auto *e = qobject_cast<TfrmModificaAnamnesiHandicap *>(dialogo);
    QVERIFY(e);
    QCOMPARE(e->windowTitle(), QStringLiteral("Dati Anamnesi Handicap"));
    QCOMPARE(e->property("contestoAiuto").toInt(), 9);
    e->DBDescrizione->setFocus();
    QTest::keyClicks(e->DBDescrizione, nome);
    ImpostaIDCombo(e->DBCausa, causa);
    e->DBEtaInsorgenza->setFocus();
    QTest::keyClicks(e->DBEtaInsorgenza, eta);
    // The button is found by its object name, so renaming it in the window breaks this lookup.
    QTest::mouseClick(e->findChild<QPushButton *>("btConferma"), Qt::LeftButton);
}

void TestFrmAnamnesiHandicap::righeDelPaziente()
{
    TfrmAnamnesiHandicap *lista = apriLista();
    QCOMPARE(lista->windowTitle(), QStringLiteral("Anamnesi Handicap"));
    QCOMPARE(lista->property("contestoAiuto").toInt(), 9);
    QStringList intestazioni;
    for (int c = 0; c < lista->Modello->columnCount(); ++c)
        intestazioni << lista->Modello->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(intestazioni, (QStringList{"Descrizione", "Causa", "Età Ins.", "Note"}));
    // The table holds two rows, but one of them is the other patient's.
    QCOMPARE(lista->Modello->rowCount(), 1);
    // The cell shows the description of cause 1, not the stored ID.
    QCOMPARE(lista->Modello->Testo(0, 1), valore("SELECT Descrizione FROM Lookups.ListaCauseHandicap WHERE ID = 1").toString());
    QCOMPARE(lista->Modello->Testo(0, 2), QStringLiteral("12"));
}

void TestFrmAnamnesiHandicap::nuovoConfermatoPoiAnnullato()
{
    TfrmAnamnesiHandicap *lista = apriLista();
    QVERIFY(!lista->Modificato());
    // The handler is registered first, because the click does not return until the editor has been
    // closed. The age is typed with four digits on purpose, to meet the field's limit.
    QuandoModale([](QWidget *d) { compila(d, "Amputazione", 2, "1234"); });
    QTest::mouseClick(lista->SBNew, Qt::LeftButton);
    QVERIFY(lista->ModificatoFlag);
    QCOMPARE(lista->Modello->rowCount(), 2);
    // Three figures at most.
    QCOMPARE(lista->Modello->Testo(1, 2), QStringLiteral("123"));
    // QPointer becomes null when the window is destroyed. The deletion may come later than the
    // click, so QTRY_VERIFY keeps events running until it has happened.
    QPointer<QWidget> finestra = lista;
    QTest::mouseClick(lista->btAnnulla, Qt::LeftButton);
    QTRY_VERIFY(!finestra);
    // The two rows from init, one for each patient: the confirmed "Amputazione" never reached the
    // archive.
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiHandicap").toInt(), 2);
}

void TestFrmAnamnesiHandicap::confermaScriveTutto()
{
    TfrmAnamnesiHandicap *lista = apriLista();
    QuandoModale([](QWidget *d) { compila(d, "Amputazione", 2, "30"); });
    QTest::mouseClick(lista->SBNew, Qt::LeftButton);
    // Edit works on the selected row, so the stored handicap is selected again after the
    // insertion.
    SelezionaRiga(lista->Griglia, 0);
    QuandoModale([](QWidget *d) {
        auto *e = qobject_cast<TfrmModificaAnamnesiHandicap *>(d);
        QCOMPARE(e->DBDescrizione->text(), QStringLiteral("Ipoacusia"));
        QCOMPARE(e->DBNote->toPlainText(), QStringLiteral("destra"));
        e->DBNote->setFocus();
        // A text edit starts with its cursor at the beginning; moving it to the end makes the
        // typed text give "destra grave".
        e->DBNote->moveCursor(QTextCursor::End);
        QTest::keyClicks(e->DBNote, " grave");
        QVERIFY(e->Modificato);
        QTest::mouseClick(e->findChild<QPushButton *>("btConferma"), Qt::LeftButton);
    });
    QTest::mouseClick(lista->SBEdit, Qt::LeftButton);
    QPointer<QWidget> finestra = lista;
    QTest::mouseClick(lista->btConferma, Qt::LeftButton);
    QTRY_VERIFY(!finestra);
    // In SQLite, joining with NULL gives NULL, and GROUP_CONCAT skips NULL values, so without
    // IFNULL the new row would vanish from the result. Its untouched notes read "-", which shows
    // they were stored as NULL and not as empty text.
    QCOMPARE(valore("SELECT GROUP_CONCAT(Descrizione || ':' || IFNULL(IDCausa, '-') || ':' || IFNULL(EtaInsorgenza, '-')"
                    " || ':' || IFNULL(Note, '-'), ' ') FROM (SELECT * FROM AnamnesiHandicap WHERE IDPaziente = 1 ORDER BY ID)")
                 .toString(),
             QStringLiteral("Ipoacusia:1:12:destra grave Amputazione:2:30:-"));
}

void TestFrmAnamnesiHandicap::nomeObbligatorio_data()
{
    QTest::addColumn<QString>("nome");
    // Spaces alone count as no name, just like an empty field.
    QTest::newRow("vuoto") << "";
    QTest::newRow("spazi") << "   ";
}

void TestFrmAnamnesiHandicap::nomeObbligatorio()
{
    QFETCH(QString, nome);
    // The editor runs by itself, without a list: its outcome is read from Salvato and Valori, and
    // it writes nothing to the archive here.
    TfrmModificaAnamnesiHandicap e;
    e.show();
    e.DBDescrizione->setText(nome);
    m_msg->accoda(mrOk);
    QTest::mouseClick(e.findChild<QPushButton *>("btConferma"), Qt::LeftButton);
    QCOMPARE(m_msg->testi(), QStringList{"Inserire il nome dell'handicap !"});
    QCOMPARE(m_msg->mostrati().first().tipo, mtWarning);
    QVERIFY(e.isVisible());
    QVERIFY(!e.Salvato);
    // Asks the window for its focus widget, so the check does not need the window to be active.
    QCOMPARE(e.focusWidget(), e.DBDescrizione);
}

void TestFrmAnamnesiHandicap::domandaDellEditor()
{
    TfrmModificaAnamnesiHandicap e;
    e.show();
    QVERIFY(e.Modificato);  // new row
    // The replies are used in order. The first close takes Yes, then OK for the missing name, and
    // stays open; the second close, with a name entered, takes the last Yes and saves.
    m_msg->accoda({mrYes, mrOk, mrYes});
    e.close();
    QVERIFY(e.isVisible());
    e.DBDescrizione->setText("Cecità");
    e.close();
    QVERIFY(!e.isVisible());
    QVERIFY(e.Salvato);
    QCOMPARE(m_msg->testi(), (QStringList{"Voui Salvare le modifiche ?", "Inserire il nome dell'handicap !",
                                          "Voui Salvare le modifiche ?"}));
    QCOMPARE(e.Valori.value("Descrizione").toString(), QStringLiteral("Cecità"));
}

void TestFrmAnamnesiHandicap::testiDellaLista()
{
    // Patient 2 keeps a row, yet the list must behave as empty.
    esegui("DELETE FROM AnamnesiHandicap WHERE IDPaziente = 1");
    TfrmAnamnesiHandicap *lista = apriLista();
    m_msg->accoda(mrOk);
    QTest::mouseClick(lista->SBEdit, Qt::LeftButton);
    QCOMPARE(m_msg->testi(), QStringList{"Nessuno Handicap selezionato!"});
    // Cause 0 and an empty age leave a row with little more than its name, which is enough to
    // confirm.
    QuandoModale([](QWidget *d) { compila(d, "Amputazione", 0, ""); });
    QTest::mouseClick(lista->SBNew, Qt::LeftButton);
    // Clears the earlier message so the exact comparison covers the deletion question alone.
    m_msg->svuota();
    m_msg->accoda(mrNo);
    QTest::mouseClick(lista->SBDel, Qt::LeftButton);
    QCOMPARE(m_msg->testi(), QStringList{"Vuoi eliminare l'Handicap selezionato?"});
    QCOMPARE(lista->Modello->rowCount(), 1);
}

void TestFrmAnamnesiHandicap::chiusura_data()
{
    QTest::addColumn<int>("risposta");  // mrNone: closed for a change of patient
    QTest::addColumn<bool>("chiusa");
    QTest::addColumn<int>("rimasti");
    // The last column counts the patient's rows in the archive, not in the list: Yes writes the
    // deletion and leaves 0, while No and Annulla leave the stored row.
    QTest::newRow("Sì") << int(mrYes) << true << 0;
    QTest::newRow("No") << int(mrNo) << true << 1;
    QTest::newRow("Annulla") << int(mrCancel) << false << 1;
    QTest::newRow("cambio paziente") << int(mrNone) << true << 0;
}

// A deletion marks the window modified: closing asks, or saves silently
// when the patient changes.
void TestFrmAnamnesiHandicap::chiusura()
{
    QFETCH(int, risposta);
    QFETCH(bool, chiusa);
    QFETCH(int, rimasti);
    TfrmAnamnesiHandicap *lista = apriLista();
    // Answers the deletion question, not the closing one. No row is selected by hand; the list
    // already has its single row current.
    m_msg->accoda(mrYes);
    QTest::mouseClick(lista->SBDel, Qt::LeftButton);
    QVERIFY(lista->ModificatoFlag);
    m_msg->svuota();
    auto *sub = qobject_cast<QMdiSubWindow *>(lista->parentWidget());
    // No question may appear on this path, so no reply is queued; the windows are closed through
    // ChiudiFinestreSecondarie, as for a change of patient.
    if (risposta == mrNone) {
        QCOMPARE(ChiudiFinestreSecondarie({m_arch.mdi()}), chiusa);
        QVERIFY(m_msg->testi().isEmpty());
    } else {
        m_msg->accoda(risposta);
        QCOMPARE(sub->close(), chiusa);
        QCOMPARE(m_msg->testi(), QStringList{"Voui Salvare le modifiche ?"});
    }
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiHandicap WHERE IDPaziente = 1").toInt(), rimasti);
    // The list may be touched again just when it stayed open; after a successful close it may
    // already be destroyed. Here it shows no rows while the archive still has one, so the deletion
    // is still pending.
    if (!chiusa) {
        QCOMPARE(lista->Modello->rowCount(), 0);
        QVERIFY(lista->Modificato());
    }
}

void TestFrmAnamnesiHandicap::causeAggiornate()
{
    TfrmAnamnesiHandicap *lista = apriLista();
    QSqlQuery q(frmDatiStile->cnLookups());
    QVERIFY2(q.exec("UPDATE ListaCauseHandicap SET Descrizione = 'Causa rinominata' WHERE ID = 1"),
             qPrintable(q.lastError().text()));
    NotificaTabellaModificata(QStringLiteral("ListaCauseHandicap"));
    QCOMPARE(lista->Modello->Testo(0, 1), QStringLiteral("Causa rinominata"));
    TfrmModificaAnamnesiHandicap e;
    e.show();
    QVERIFY(q.exec("INSERT INTO ListaCauseHandicap (ID, Descrizione) VALUES (77, 'Nuova causa')"));
    // Counted after the insert but before the notification, so the extra entry can come from the
    // notification alone.
    const int prima = e.DBCausa->count();
    NotificaTabellaModificata(QStringLiteral("ListaCauseHandicap"));
    QCOMPARE(e.DBCausa->count(), prima + 1);
}

QTEST_MAIN(TestFrmAnamnesiHandicap)
#include "tst_frmanamnesihandicap.moc"
