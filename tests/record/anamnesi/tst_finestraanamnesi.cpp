/*
 * Checks the closing and saving rules that the anamnesis windows share, using a small window
 * derived from TFinestraAnamnesi over the sports of patient 1. The tests edit its pending rows
 * directly, close or confirm it, then compare the archive with the recorded messages.
 * ChiusuraFinestreInCorso is a global that decides whether closing asks, so init and cleanup both
 * lower it. The last two tests change a lookup list by SQL and send the table notification that
 * grid and drop-down depend on.
 */
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/PazienteCorrente.h"
#include "core/tabelle/PersTabelle.h"
#include "platform/Messaggi.h"
#include "record/anamnesi/FinestraAnamnesi.h"
#include "record/CollegamentiCartella.h"
#include "AltraPostazione.h"
#include "AmbienteTest.h"

#include <QComboBox>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The smallest section the shared behaviour needs: the patient's sports in
// a grid, a validation the test switches.
class FinestraProva : public TFinestraAnamnesi
{
public:
    // The rows are opened for the current patient before the model is built on them, so a patient
    // must be current when the window is created. GestisciRighe ties the rows to the base class:
    // after that, a pending edit in Righe alone is enough to make closing ask or save.
    FinestraProva()
        : TFinestraAnamnesi("frmProva", QStringLiteral("Prova"), 12),
          Righe(QStringLiteral("AnamnesiSportiva"), {QStringLiteral("IDSport"), QStringLiteral("DataInizio"), QStringLiteral("Note")})
    {
        Righe.Apri(ArchivioAnamnesi(), IDPaziente());
        GestisciRighe(&Righe);
        Griglia = CreaGrigliaAnamnesi(this, "grProva");
        // The order given here fixes the column numbers the tests use: 0 sport, 1 start date, 2
        // notes.
        Modello = new TModelloAnamnesi(Righe,
                                       {{QStringLiteral("Sport"), QStringLiteral("IDSport"), ColonnaAnamnesi::Lookup,
                                         QStringLiteral("ListaSport")},
                                        {QStringLiteral("Data inizio"), QStringLiteral("DataInizio"), ColonnaAnamnesi::Data, {}},
                                        {QStringLiteral("Note"), QStringLiteral("Note"), ColonnaAnamnesi::Testo, {}}},
                                       LookupsAnamnesi(), this);
        Griglia->setModel(Modello);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(Griglia);
        layout->addWidget(creaConferma());
        layout->addWidget(creaAnnulla());
    }
    TRigheAnamnesi Righe;
    QTableView *Griglia = nullptr;
    TModelloAnamnesi *Modello = nullptr;
    bool Valida = true;
    // Counts the calls, so a test can tell a close that validated from one that skipped it.
    int Validazioni = 0;

protected:
    bool ValidazioneGenerale() override
    {
        ++Validazioni;
        return Valida;
    }
    // Brings the grid back in step with Righe after the base class has updated.
    void DopoAggiornamento() override { Modello->Ricarica(); }
};

} // namespace

// What every anamnesis list window does on closing and saving, and how its
// grid and drop-downs name the values of the customisable lists.
class TestFinestraAnamnesi : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void stileFinestra();
    void chiusura_data();
    void chiusura();
    void cambioPazienteSalvaSenzaChiedere();
    void validazioneFallitaTieneAperta();
    void salvataggioFallito();
    void confermaEAnnulla();
    void grigliaENomiDelleListe();
    void comboSegueLaLista();

private:
    QSqlDatabase db() const { return frmDatiStile->cnCartellaClinica(); }
    QVariant valore(const QString &sql);
    void esegui(const QString &sql);
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
};

void TestFinestraAnamnesi::init()
{
    // The archive comes first: the schema and frmDatiStile must be there before the inserts, and
    // the patient must be stored before being made current.
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_msg = std::make_unique<MessaggiScriptati>();
    CollegaCartellaClinica();
    esegui("INSERT INTO Anagrafica (IDPaziente, Nome, Cognome, Maschio, data_nascita, TDP) VALUES"
           " (1, 'Mario', 'Rossi', 1, '1980-06-15', 1)");
    QVERIFY(ImpostaPazienteCorrente(1));
    esegui("INSERT INTO AnamnesiSportiva (ID, IDPaziente, IDSport, DataInizio, Note) VALUES"
           " (1, 1, 1, '2001-04-01', 'uno'), (2, 1, 2, NULL, 'due'), (3, 1, 3, NULL, 'tre')");
    ChiusuraFinestreInCorso = false;
}

void TestFinestraAnamnesi::cleanup()
{
    // Two of the save tests and the validation test leave the flag raised.
    ChiusuraFinestreInCorso = false;
    AnnullaRegistrazioni();
    m_msg.reset();
    // db() goes through this global, so no query may run after it is deleted; it is nulled so that
    // no stale pointer stays behind. The environment it was opened on goes last.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

// Returns the first column of the first row. A failed query ends the program, and so does one that
// yields no row, so pass a query that surely gives one, such as a COUNT.
QVariant TestFinestraAnamnesi::valore(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql) || !q.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0);
}

// For preparing data: an SQL error ends the program instead of letting a test run on half-filled
// tables.
void TestFinestraAnamnesi::esegui(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

void TestFinestraAnamnesi::stileFinestra()
{
    FinestraProva f;
    QVERIFY(f.windowFlags().testFlag(Qt::Tool));
    QCOMPARE(f.objectName(), QStringLiteral("frmProva"));
    QCOMPARE(f.property("contestoAiuto").toInt(), 12);
    // Nothing pending: the window closes without a question.
    QVERIFY(f.close());
    QVERIFY(m_msg->mostrati().isEmpty());
}

void TestFinestraAnamnesi::chiusura_data()
{
    QTest::addColumn<int>("risposta");
    QTest::addColumn<bool>("chiusa");
    QTest::addColumn<QString>("note");
    // The edits drop 'due' and 'tre' and add 'nuova', so a save leaves "uno,nuova"; the other two
    // answers leave the archive as it was.
    QTest::newRow("Sì salva") << int(mrYes) << true << "uno,nuova";
    QTest::newRow("No scarta") << int(mrNo) << true << "uno,due,tre";
    QTest::newRow("Annulla resta") << int(mrCancel) << false << "uno,due,tre";
}

void TestFinestraAnamnesi::chiusura()
{
    QFETCH(int, risposta);
    QFETCH(bool, chiusa);
    QFETCH(QString, note);
    FinestraProva f;
    f.show();
    // Rows are deleted from the end: index 2 is 'tre', then 1 is 'due'. In the opposite order
    // 'tre' would move to index 1 and index 2 would no longer exist. The added row then lands at
    // index 1.
    f.Righe.Elimina(2);
    f.Righe.Elimina(1);
    f.Righe.Aggiungi({{QStringLiteral("IDSport"), 4}, {QStringLiteral("Note"), QStringLiteral("nuova")}});
    // The edits above bypass the model, so it is reloaded before a grid row is selected.
    f.Modello->Ricarica();
    SelezionaRiga(f.Griglia, 1);
    m_msg->accoda(risposta);
    QCOMPARE(f.close(), chiusa);
    QCOMPARE(m_msg->testi(), QStringList{QStringLiteral("Voui Salvare le modifiche ?")});
    QCOMPARE(m_msg->mostrati().first().pulsanti, mbYes | mbNo | mbCancel);
    // The inner SELECT sorts by ID first, so the joined notes can be compared as one string.
    QCOMPARE(valore("SELECT GROUP_CONCAT(Note) FROM (SELECT Note FROM AnamnesiSportiva ORDER BY ID)").toString(), note);
    if (!chiusa) {
        // Exactly as it was: the same rows, the same one selected, the
        // edits still pending.
        QVERIFY(f.isVisible());
        QVERIFY(f.Modificato());
        QCOMPARE(f.Modello->rowCount(), 2);
        QCOMPARE(f.Modello->Testo(1, 2), QStringLiteral("nuova"));
        QCOMPARE(RigaCorrente(f.Griglia), 1);
    }
}

// A change of patient closes the windows through their own save: no
// question, the edits written.
void TestFinestraAnamnesi::cambioPazienteSalvaSenzaChiedere()
{
    FinestraProva f;
    f.show();
    f.Righe.ImpostaValore(0, QStringLiteral("Note"), QStringLiteral("cambiata"));
    // Raised by hand to stand for a change of patient. No reply is queued, as no question is
    // expected.
    ChiusuraFinestreInCorso = true;
    QVERIFY(f.close());
    QVERIFY(m_msg->mostrati().isEmpty());
    QCOMPARE(valore("SELECT Note FROM AnamnesiSportiva WHERE ID = 1").toString(), QStringLiteral("cambiata"));
}

void TestFinestraAnamnesi::validazioneFallitaTieneAperta()
{
    FinestraProva f;
    f.show();
    // The window is marked modified without touching a row, so the close has something to save
    // although Righe has no edits.
    f.ModificatoFlag = true;
    f.Valida = false;
    ChiusuraFinestreInCorso = true;
    QVERIFY(!f.close());
    // The refused close went through validation exactly once.
    QCOMPARE(f.Validazioni, 1);
    QVERIFY(f.Modificato());
    // "Annulla" forgets everything and closes, with no validation.
    f.btAnnullaClick();
    QVERIFY(!f.isVisible());
    QCOMPARE(f.Validazioni, 1);
}

// A save the archive refuses: the reason shown after the program's
// sentence, nothing written, the window open with its edits.
void TestFinestraAnamnesi::salvataggioFallito()
{
    FinestraProva f;
    f.show();
    f.Righe.ImpostaValore(0, QStringLiteral("Note"), QStringLiteral("cambiata"));
    // One update and one insert are pending, so the checks below can show that neither of them got
    // through.
    f.Righe.Aggiungi({{QStringLiteral("IDSport"), 5}});
    // Another workstation holds the archive's write lock.
    AltraPostazione postazione(db());
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without waiting for a first write, so the
    // window's save is bound to meet it.
    QVERIFY(postazione.esegui("BEGIN IMMEDIATE"));
    // With no busy timeout the locked write fails immediately instead of waiting for the lock. The
    // setting belongs to the connection, so it also holds for the window's save.
    QSqlQuery(db()).exec("PRAGMA busy_timeout = 0");
    ChiusuraFinestreInCorso = true;
    QVERIFY(!f.close());
    QCOMPARE(m_msg->mostrati().size(), 1);
    QVERIFY2(m_msg->testi().first().startsWith(QStringLiteral("Impossibile salvare le modifiche:\n")),
             qPrintable(m_msg->testi().first()));
    // The message must be longer than the fixed sentence, which proves that a reason follows it.
    QVERIFY(m_msg->testi().first().size() > QStringLiteral("Impossibile salvare le modifiche:\n").size());
    QCOMPARE(m_msg->mostrati().first().tipo, mtError);
    // Releases the lock, so the second close further down can write.
    QVERIFY(postazione.esegui("ROLLBACK"));
    QVERIFY(f.Righe.Modificato());
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiSportiva").toInt(), 3);
    QCOMPARE(valore("SELECT Note FROM AnamnesiSportiva WHERE ID = 1").toString(), QStringLiteral("uno"));
    // Once the lock is gone, the same edits are saved.
    QVERIFY(f.close());
    // Three stored rows plus the added one. The flag is still raised, so this close saved without
    // a question.
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiSportiva").toInt(), 4);
}

// The first window lives in its own block and is destroyed before the second one opens. "Annulla"
// must leave three rows, which the second window then reads; deleting one and confirming leaves
// two.
void TestFinestraAnamnesi::confermaEAnnulla()
{
    {
        FinestraProva f;
        f.show();
        f.Righe.Elimina(0);
        f.btAnnullaClick();
        QVERIFY(!f.isVisible());
        QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiSportiva").toInt(), 3);
    }
    FinestraProva f;
    f.show();
    f.Righe.Elimina(0);
    f.btConfermaClick();
    QVERIFY(!f.isVisible());
    QCOMPARE(valore("SELECT COUNT(*) FROM AnamnesiSportiva").toInt(), 2);
    QVERIFY(m_msg->mostrati().isEmpty());
}

// Lookup IDs are shown by their description, dates as dd/mm/yyyy; an edit
// of the list is shown at once.
void TestFinestraAnamnesi::grigliaENomiDelleListe()
{
    FinestraProva f;
    const QString primo = f.Modello->Testo(0, 0);
    QVERIFY(!primo.isEmpty());
    // The expected name is read from the attached Lookups database, so the test does not depend on
    // the wording of the list.
    QCOMPARE(primo, valore("SELECT Descrizione FROM Lookups.ListaSport WHERE ID = 1").toString());
    QCOMPARE(f.Modello->Testo(0, 1), QStringLiteral("01/04/2001"));
    // The second row has a NULL start date, which shows as empty text.
    QCOMPARE(f.Modello->Testo(1, 1), QString());
    QCOMPARE(f.Modello->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Data inizio"));
    QSqlQuery q(frmDatiStile->cnLookups());
    QVERIFY(q.exec("UPDATE ListaSport SET Descrizione = 'Sport rinominato' WHERE ID = 1"));
    // The spy is set before the notification. The SQL update alone tells the model nothing; the
    // change must arrive as a single dataChanged signal.
    QSignalSpy cambi(f.Modello, &QAbstractItemModel::dataChanged);
    NotificaTabellaModificata(QStringLiteral("ListaSport"));
    QCOMPARE(cambi.size(), 1);
    QCOMPARE(f.Modello->Testo(0, 0), QStringLiteral("Sport rinominato"));
}

void TestFinestraAnamnesi::comboSegueLaLista()
{
    QComboBox combo;
    CaricaComboLookup(&combo, frmDatiStile->cnLookups(), QStringLiteral("ListaSport"));
    const int voci = valore("SELECT COUNT(*) FROM Lookups.ListaSport").toInt();
    QVERIFY(voci > 2);
    // One entry more than the list has: the drop-down also offers an empty choice, whose ID is
    // null.
    QCOMPARE(combo.count(), voci + 1);
    QVERIFY(IDCombo(&combo).isNull());
    ImpostaIDCombo(&combo, 2);
    QCOMPARE(IDCombo(&combo).toInt(), 2);
    QSqlQuery q(frmDatiStile->cnLookups());
    // A new entry and a renamed one together can shift positions, so the selection has to be kept
    // by ID, not by index or text.
    QVERIFY(q.exec("INSERT INTO ListaSport (ID, Descrizione) VALUES (900, 'Aaa primo')"));
    QVERIFY(q.exec("UPDATE ListaSport SET Descrizione = 'Rinominato' WHERE ID = 2"));
    NotificaTabellaModificata(QStringLiteral("ListaSport"));
    // The original entries, the empty choice and the new row.
    QCOMPARE(combo.count(), voci + 2);
    QCOMPARE(IDCombo(&combo).toInt(), 2);
    QCOMPARE(combo.currentText(), QStringLiteral("Rinominato"));
    // An ID that is not in the list clears the choice; the earlier 2 must not remain.
    ImpostaIDCombo(&combo, 12345);
    QVERIFY(IDCombo(&combo).isNull());
}

QTEST_MAIN(TestFinestraAnamnesi)
#include "tst_finestraanamnesi.moc"
