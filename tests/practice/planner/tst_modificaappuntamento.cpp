/*
 * Drives the appointment editor through its widgets and checks both what it shows and the row it
 * leaves in Appuntamenti. Before every test init opens a new archive and fixes the clock, the
 * current physician and a few physicians, resources and patients, so the expected literals can be
 * exact. A test opens the window on a free slot, which creates a row at once, or on a stored id,
 * then confirms, cancels or closes it and reads the row back with riga. Messages go through a
 * scripted double that supplies queued answers and records the texts. The clock, the current
 * physician, the registered openers and the style form are global, so cleanup has to put them
 * back.
 */
#include "core/archivi/DatiStile.h"
#include "core/archivi/RigaLetta.h"
#include "core/avvio/Globali.h"
#include "core/pazienti/ElencoPazienti.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "core/finestre/FrmPrincipale.h"
#include "practice/CollegamentiStudio.h"
#include "practice/planner/AperturaPlanner.h"
#include "practice/planner/FrmModificaAppuntamento.h"
#include "practice/planner/FrmSelezionePaziente.h"
#include "AltraPostazione.h"
#include "AmbienteTest.h"
#include "ControlloLarghezze.h"
#include "DialoghiModali.h"
#include "ArchivioDiProva.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

namespace {
// The date literals in the data tables, such as "2026-06-15 11:30:00", are worked out from this
// day, so moving it means recalculating them.
const QDate kGiorno(2026, 6, 15);
// The current physician and the one tied to the resources have different ids, so a stored IDMedico
// tells which of the two the editor took.
const int kMedicoCorrente = 1;
const int kMedicoStudio = 2;

// The stored row's fields, as text.
QVariantMap riga(qint64 id)
{
    // SELECT * also brings in columns the editor does not show, which lets cambiatoAltrove compare
    // whole rows rather than a chosen few fields.
    QSqlQuery q(db());
    q.prepare("SELECT * FROM Appuntamenti WHERE IDAppuntamento = ?");
    q.addBindValue(id);
    // A missing row and a failed query both give an empty map. Two such maps compare equal, and
    // the check on a deleted appointment relies on that.
    QVariantMap r;
    if (q.exec() && q.next())
        for (int i = 0; i < q.record().count(); ++i)
            r.insert(q.record().fieldName(i), q.value(i));
    return r;
}

// Writes a row behind the editor's back, always on resource 1 and physician 2, which init inserts.
// The times are text in the form "2026-06-15 10:00:00". With no alarm time given, the invalid
// QVariant is bound as NULL. A failed insert returns 0, so callers can test for id > 0.
qint64 inserisci(const QString &inizio, const QString &fine, const QString &titolo, int paziente,
                 const QVariant &avverti = {}, int promemoria = 0)
{
    QSqlQuery q(db());
    q.prepare("INSERT INTO Appuntamenti (Inizio, Fine, Titolo, IDRisorsa, IDMedico, IDPaziente, AvvertiInData, Promemoria)"
              " VALUES (?, ?, ?, 1, 2, ?, ?, ?)");
    q.addBindValue(inizio);
    q.addBindValue(fine);
    q.addBindValue(titolo);
    q.addBindValue(paziente);
    q.addBindValue(avverti);
    q.addBindValue(promemoria);
    if (!q.exec())
        return 0;
    return q.lastInsertId().toLongLong();
}

// Leaves the appointment id at its default, which makes the editor treat the request as a new
// appointment. Both times fall on kGiorno, so the second must be later than the first.
RichiestaAppuntamento slot(int risorsa, QTime da, QTime a)
{
    RichiestaAppuntamento r;
    r.idRisorsa = risorsa;
    r.inizio = QDateTime(kGiorno, da);
    r.fine = QDateTime(kGiorno, a);
    return r;
}

// Carries the id alone; times, resource and patient must come from the stored row when the window
// opens.
RichiestaAppuntamento esistente(qint64 id)
{
    RichiestaAppuntamento r;
    r.idAppuntamento = id;
    return r;
}

// A free-typed patient, so that the editor can be confirmed without the picker.
void pazienteLibero(TfrmModificaAppuntamento &f, const QString &nome)
{
    f.cbPazienteInArchivio->setChecked(false);
    f.bePaziente->setText(nome);
}
} // namespace

// Qt Test runs the private slots in declaration order and pairs each test with the slot of the
// same name ending in _data. init and cleanup run around every data row, not just every function,
// so no row sees what another one wrote.
class TestModificaAppuntamento : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void nuovoDaUnoSlot_data();
    void nuovoDaUnoSlot();
    void abbandono_data();
    void abbandono();
    void durata_data();
    void durata();
    void avviso_data();
    void avviso();
    void cambioUnita_data();
    void cambioUnita();
    void messaggi_data();
    void messaggi();
    void durataSoloCifre();
    void dataImpossibileLasciandoLaCasella_data();
    void dataImpossibileLasciandoLaCasella();
    void pazienteScritto();
    void pazienteDellArchivio_data();
    void pazienteDellArchivio();
    void sceltaDalSelettore();
    void attraversoLApertura();
    void cambiatoAltrove_data();
    void cambiatoAltrove();
    void risorsaFuoriDagliElenchi();

private:
    // Holds the test archive from init to cleanup. The windows are locals of the test functions,
    // so they are destroyed before it and can still reach the database in their destructors.
    std::unique_ptr<AmbienteTest> m_amb;
};

void TestModificaAppuntamento::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    // A fixed time, earlier than the appointments created through the window, keeps the tests
    // independent of the day they run on.
    ImpostaOrologio(QDateTime(kGiorno, QTime(8, 0)));
    IDMedicoCorrente = kMedicoCorrente;
    QSqlQuery q(db());
    // Resources 1 and 2 both belong to physician 2. Tests that need an unknown resource use 9, and
    // the one that needs a deleted patient uses 77, so adding those ids here would empty those
    // tests of meaning.
    QVERIFY(q.exec("INSERT INTO Medici (IDMedico, UserName, Cognome, Nome) VALUES (2, 'bianchi', 'Bianchi', 'Luca')"));
    QVERIFY(q.exec("INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome, IDMedicoAssociato) VALUES (1, 'Studio 1', 2),"
                   " (2, 'Studio 2', 2)"));
    // Rossi comes before Verdi both by id and by name; sceltaDalSelettore counts on Verdi being
    // the second row of the picker.
    QVERIFY(q.exec("INSERT INTO Anagrafica (IDPaziente, Cognome, Nome, TDP) VALUES (1, 'Rossi', 'Mario', 1),"
                   " (2, 'Verdi', 'Anna', 1)"));
}

void TestModificaAppuntamento::cleanup()
{
    // Runs after a failed test too, so nothing global leaks into the next one. The archive goes
    // last, after everything that might still refer to it.
    RegistraEditorAppuntamento({});
    AnnullaRegistrazioni();
    ImpostaOrologio(QDateTime());
    IDMedicoCorrente = 0;
    delete frmDatiStile;
    // The pointer is global and outlives the object, so it is cleared at once; otherwise the next
    // cleanup would delete the same object again.
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestModificaAppuntamento::nuovoDaUnoSlot_data()
{
    QTest::addColumn<int>("risorsa");
    QTest::addColumn<int>("medico");
    QTest::addColumn<QString>("nomeRisorsa");
    QTest::newRow("la risorsa col suo medico") << 1 << kMedicoStudio << "Studio 1";
    // Resource 9 has no row and therefore no associated physician: the editor falls back to the
    // current one, 1, and the resource box shows no name.
    QTest::newRow("una risorsa che non c'è") << 9 << kMedicoCorrente << "";
}

// Double click on 10:00-10:30: the row is in the archive before anything
// is typed, with the resource's physician and the defaults.
void TestModificaAppuntamento::nuovoDaUnoSlot()
{
    QFETCH(int, risorsa);
    QFETCH(int, medico);
    QFETCH(QString, nomeRisorsa);
    // Declared before the window so that it is destroyed after it, and a message shown while the
    // window goes away is still caught.
    MessaggiScriptati messaggi;
    TfrmModificaAppuntamento f(slot(risorsa, QTime(10, 0), QTime(10, 30)), db());
    f.show();
    QVERIFY(f.Aperto());
    QCOMPARE(f.windowTitle(), QStringLiteral("Nuovo Appuntamento"));
    QCOMPARE(conta("SELECT COUNT(*) FROM Appuntamenti"), 1);
    // The window is still open and nothing has been confirmed, so these values can only come from
    // the insert made on opening.
    const QVariantMap r = riga(f.IDAppuntamento());
    QCOMPARE(r.value("Inizio").toString(), QStringLiteral("2026-06-15 10:00:00"));
    QCOMPARE(r.value("Fine").toString(), QStringLiteral("2026-06-15 10:30:00"));
    QCOMPARE(r.value("IDRisorsa").toInt(), risorsa);
    QCOMPARE(r.value("IDMedico").toInt(), medico);
    QCOMPARE(r.value("IDTipoAppuntamento").toInt(), 1);
    QCOMPARE(r.value("Flash").toInt(), 0);
    QCOMPARE(r.value("Promemoria").toInt(), 0);

    QCOMPARE(f.deDataInizio->text(), QStringLiteral("15/06/2026"));
    QCOMPARE(DifettoCampo(f.deDataInizio, true), QString());
    QCOMPARE(f.teOraInizio->time(), QTime(10, 0));
    QCOMPARE(f.cbDurata->currentText(), QStringLiteral("30"));
    QCOMPARE(f.DBRisorsa->currentText(), nomeRisorsa);
    if (medico == kMedicoStudio)
        QCOMPARE(f.DBMedico->currentText(), QStringLiteral("Bianchi Luca"));
    QCOMPARE(f.DBTipoAppuntamento->currentData().toInt(), 1);
    QCOMPARE(f.DBTipoAppuntamento->count(), 7);
    QVERIFY(!f.DBAllarme->isChecked());
    QVERIFY(!f.seAvvertiPrima->isEnabled());
    QCOMPARE(f.seAvvertiPrima->value(), 30);
    QCOMPARE(f.cbAvvertiMOG->currentText(), QStringLiteral("Minuti"));
    QVERIFY(f.cbPazienteInArchivio->isChecked());
    QVERIFY(f.bePaziente->isReadOnly());
    QVERIFY(f.btPaziente->isVisible());
    QCOMPARE(f.IDPazienteScelto, -1);
    // A new appointment counts as modified even when untouched, which is why closing it asks about
    // saving. One reopened from the archive starts unmodified.
    QVERIFY(f.Modificato);
    QVERIFY(messaggi.mostrati().isEmpty());
    f.btAnnulla->click();
}

void TestModificaAppuntamento::abbandono_data()
{
    QTest::addColumn<QString>("come");
    QTest::addColumn<QList<int>>("risposte");
    QTest::addColumn<int>("domande");
    QTest::newRow("Annulla") << "annulla" << QList<int>{} << 0;
    QTest::newRow("chiusura, No") << "chiudi" << QList<int>{mrNo} << 1;
    QTest::newRow("chiusura, Annulla, poi Annulla") << "chiudi e annulla" << QList<int>{mrCancel} << 1;
    // Three answers but two questions: mrYes accepts saving, mrOk dismisses the warning about the
    // missing patient, and mrNo answers the question asked by the second close.
    QTest::newRow("chiusura, Sì senza paziente, poi No") << "chiudi due volte" << QList<int>{mrYes, mrOk, mrNo} << 2;
    // No branch below handles this word, so the window is simply destroyed at the end of its block
    // while still visible.
    QTest::newRow("la finestra distrutta") << "distruggi" << QList<int>{} << 0;
}

// However a new appointment is given up, its row goes; until then the
// window stays and the row is there.
void TestModificaAppuntamento::abbandono()
{
    QFETCH(QString, come);
    QFETCH(QList<int>, risposte);
    QFETCH(int, domande);
    MessaggiScriptati messaggi;
    for (int r : risposte)
        messaggi.accoda(r);
    {
        // The inner block ends the window's life before the rows are counted, so a removal done on
        // destruction is included in the final count of 0.
        TfrmModificaAppuntamento f(slot(1, QTime(9, 0), QTime(9, 30)), db());
        f.show();
        f.DBNota->setPlainText(QStringLiteral("controllo"));
        QCOMPARE(conta("SELECT COUNT(*) FROM Appuntamenti"), 1);
        if (come == "annulla") {
            f.btAnnulla->click();
        } else if (come == "chiudi") {
            f.close();
        } else if (come == "chiudi e annulla") {
            f.close();
            QVERIFY(f.isVisible());
            QCOMPARE(conta("SELECT COUNT(*) FROM Appuntamenti"), 1);
            f.btAnnulla->click();
        } else if (come == "chiudi due volte") {
            f.close();
            QVERIFY(f.isVisible());
            // The row is still there and its title is still NULL, so the refused save neither
            // removed the appointment nor wrote part of it.
            QCOMPARE(conta("SELECT COUNT(*) FROM Appuntamenti WHERE Titolo IS NULL"), 1);
            f.close();
        }
        if (come != "distruggi")
            QVERIFY(!f.isVisible());
        QVERIFY(!f.Salvato);
    }
    QCOMPARE(conta("SELECT COUNT(*) FROM Appuntamenti"), 0);
    // Counts the save questions alone, leaving out the warning about the patient. The text is
    // compared letter for letter with the one the window shows.
    int chieste = 0;
    for (const auto &m : messaggi.mostrati())
        chieste += m.testo == QStringLiteral("Voui Salvare le modifiche ?");
    QCOMPARE(chieste, domande);
    // An answer left in the queue would mean that an expected message did not appear.
    QCOMPARE(messaggi.rimaste(), 0);
}

void TestModificaAppuntamento::durata_data()
{
    QTest::addColumn<QTime>("ora");
    QTest::addColumn<QString>("minuti");
    QTest::addColumn<QString>("fine");
    QTest::newRow("90 minuti alle 10:00") << QTime(10, 0) << "90" << "2026-06-15 11:30:00";
    // 23:30 plus 45 minutes is 00:15 of the following day, so the date of the end has to move
    // along with its time.
    QTest::newRow("45 minuti alle 23:30, oltre la mezzanotte") << QTime(23, 30) << "45" << "2026-06-16 00:15:00";
    QTest::newRow("un minuto") << QTime(12, 0) << "1" << "2026-06-15 12:01:00";
    // The longest duration accepted. Start and end have the same clock time, so on reopening the
    // dates must count as well, or 1440 minutes would read as 0.
    QTest::newRow("un giorno intero") << QTime(8, 0) << "1440" << "2026-06-16 08:00:00";
    // 1230 minutes are 20 hours and 30 minutes: from 20:00 the end falls at 16:30 the next day,
    // earlier on the clock than the start.
    QTest::newRow("venti ore e mezza alle 20:00") << QTime(20, 0) << "1230" << "2026-06-16 16:30:00";
}

// The end is the start plus the minutes, days included, and reopening shows
// the same duration.
void TestModificaAppuntamento::durata()
{
    QFETCH(QTime, ora);
    QFETCH(QString, minuti);
    QFETCH(QString, fine);
    MessaggiScriptati messaggi;
    qint64 id = 0;
    {
        TfrmModificaAppuntamento f(slot(1, QTime(9, 0), QTime(9, 30)), db());
        f.show();
        pazienteLibero(f, QStringLiteral("Neri Paolo"));
        f.teOraInizio->setTime(ora);
        f.cbDurata->setEditText(minuti);
        f.btConferma->click();
        QVERIFY(f.Salvato);
        QVERIFY(!f.isVisible());
        id = f.IDAppuntamento();
    }
    const QVariantMap r = riga(id);
    QCOMPARE(r.value("Inizio").toString(), QStringLiteral("2026-06-15 ") + ora.toString("HH:mm:ss"));
    QCOMPARE(r.value("Fine").toString(), fine);
    TfrmModificaAppuntamento f(esistente(id), db());
    f.show();
    QCOMPARE(f.windowTitle(), QStringLiteral("Modifica Appuntamento"));
    QCOMPARE(f.cbDurata->currentText(), minuti);
    QCOMPARE(f.teOraInizio->time(), ora);
    // Filling the boxes from the row must not count as a change by the user, although it sets the
    // same widgets.
    QVERIFY(!f.Modificato);
    f.btAnnulla->click();
    // Cancelling a reopened appointment leaves its row in place, whereas cancelling a new one
    // deletes it.
    QCOMPARE(riga(id).value("Fine").toString(), fine);
    QVERIFY(messaggi.mostrati().isEmpty());
}

void TestModificaAppuntamento::avviso_data()
{
    QTest::addColumn<int>("quantita");
    QTest::addColumn<QString>("unita");
    QTest::addColumn<bool>("allarme");
    QTest::addColumn<QString>("avverti");
    QTest::newRow("2 ore prima delle 15:00") << 2 << "Ore" << true << "2026-06-15 13:00:00";
    QTest::newRow("3 giorni") << 3 << "Giorni" << true << "2026-06-12 15:00:00";
    QTest::newRow("45 minuti") << 45 << "Minuti" << true << "2026-06-15 14:15:00";
    // With the alarm off the amount is still subtracted from the start, giving 15:00 of the day
    // before, and only Promemoria stays 0. This way the amount is not lost when the appointment is
    // reopened.
    QTest::newRow("allarme spento, scritto lo stesso") << 1 << "Giorni" << false << "2026-06-14 15:00:00";
}

// The alarm time is written with the alarm on or off, and the amount
// reopens in the unit it was given in.
void TestModificaAppuntamento::avviso()
{
    QFETCH(int, quantita);
    QFETCH(QString, unita);
    QFETCH(bool, allarme);
    QFETCH(QString, avverti);
    MessaggiScriptati messaggi;
    qint64 id = 0;
    {
        TfrmModificaAppuntamento f(slot(1, QTime(15, 0), QTime(15, 30)), db());
        f.show();
        pazienteLibero(f, QStringLiteral("Neri Paolo"));
        f.DBAllarme->setChecked(allarme);
        QCOMPARE(f.seAvvertiPrima->isEnabled(), allarme);
        QCOMPARE(f.cbAvvertiMOG->isEnabled(), allarme);
        // The unit goes first because its range limits the amount. With minutes still selected,
        // whose lowest value is 5, an amount of 2 would become 5 and would stay 5 after switching
        // to hours.
        f.cbAvvertiMOG->setCurrentText(unita);
        f.seAvvertiPrima->setValue(quantita);
        f.btConferma->click();
        QVERIFY(f.Salvato);
        id = f.IDAppuntamento();
    }
    const QVariantMap r = riga(id);
    QCOMPARE(r.value("AvvertiInData").toString(), avverti);
    QCOMPARE(r.value("Promemoria").toInt(), allarme ? 1 : 0);
    TfrmModificaAppuntamento f(esistente(id), db());
    f.show();
    // The ranges do not overlap once turned into time: minutes stop at 59, hours at 23, and beyond
    // that come days. The distance between alarm and start is therefore enough to tell the unit; 3
    // days cannot be taken for 72 hours.
    QCOMPARE(f.seAvvertiPrima->value(), quantita);
    QCOMPARE(f.cbAvvertiMOG->currentText(), unita);
    QCOMPARE(f.DBAllarme->isChecked(), allarme);
    QVERIFY(!f.Modificato);
    f.btAnnulla->click();
    QVERIFY(messaggi.mostrati().isEmpty());
}

void TestModificaAppuntamento::cambioUnita_data()
{
    QTest::addColumn<QString>("da");
    QTest::addColumn<int>("quantita");
    QTest::addColumn<QString>("a");
    QTest::addColumn<int>("attesa");
    // The amount is not converted between units. 30 days become 23 because that is the most hours
    // allowed, while 30 days to minutes stay 30, which already fits.
    QTest::newRow("30 giorni in ore") << "Giorni" << 30 << "Ore" << 23;
    QTest::newRow("30 giorni in minuti") << "Giorni" << 30 << "Minuti" << 30;
    // Here the lower limit acts: 1 is below the 5 minutes allowed, so it rises to 5.
    QTest::newRow("1 ora in minuti") << "Ore" << 1 << "Minuti" << 5;
    QTest::newRow("59 minuti in giorni") << "Minuti" << 59 << "Giorni" << 30;
    QTest::newRow("12 ore in giorni") << "Ore" << 12 << "Giorni" << 12;
}

// A unit's range moves the amount to its nearest limit.
void TestModificaAppuntamento::cambioUnita()
{
    QFETCH(QString, da);
    QFETCH(int, quantita);
    QFETCH(QString, a);
    QFETCH(int, attesa);
    MessaggiScriptati messaggi;
    TfrmModificaAppuntamento f(slot(1, QTime(15, 0), QTime(15, 30)), db());
    f.show();
    f.DBAllarme->setChecked(true);
    f.cbAvvertiMOG->setCurrentText(da);
    f.seAvvertiPrima->setValue(quantita);
    // Confirms that the starting amount fits the first unit; had it been limited already, the
    // check after the switch would prove nothing.
    QCOMPARE(f.seAvvertiPrima->value(), quantita);
    f.cbAvvertiMOG->setCurrentText(a);
    QCOMPARE(f.seAvvertiPrima->value(), attesa);
    // 1000 exceeds the limit of all three units, so the value the box settles on is the maximum of
    // the one now selected.
    f.seAvvertiPrima->setValue(1000);
    QCOMPARE(f.seAvvertiPrima->value(), a == "Minuti" ? 59 : a == "Ore" ? 23 : 30);
    f.btAnnulla->click();
}

void TestModificaAppuntamento::messaggi_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("durata");
    QTest::addColumn<QString>("paziente");
    QTest::addColumn<QString>("messaggio");
    // Each row spoils one field and leaves the other two valid, so the single message expected
    // cannot come from a different check.
    QTest::newRow("senza durata") << "15/06/2026" << "" << "Neri" << "E' necessario inserire la durata dell'appuntamento !";
    QTest::newRow("senza data") << "" << "30" << "Neri" << "E' necessario inserire la durata dell'appuntamento !";
    QTest::newRow("data impossibile") << "31/02/2026" << "30" << "Neri" << "La data non è corretta !";
    // 0 and 1441 lie just outside the accepted range; durata covers the two ends, 1 and 1440, as
    // valid.
    QTest::newRow("durata zero") << "15/06/2026" << "0" << "Neri" << "La durata deve essere compresa tra 1 e 1440 minuti !";
    QTest::newRow("più di un giorno") << "15/06/2026" << "1441" << "Neri"
                                      << "La durata deve essere compresa tra 1 e 1440 minuti !";
    // Two spaces count as no name, so a test for an empty string alone would let this row through.
    QTest::newRow("senza paziente") << "15/06/2026" << "30" << "  " << "E' necessario inserire il nome del paziente !";
}

// Each refusal says why, as a warning, keeps the window open and writes
// nothing.
void TestModificaAppuntamento::messaggi()
{
    QFETCH(QString, data);
    QFETCH(QString, durata);
    QFETCH(QString, paziente);
    QFETCH(QString, messaggio);
    MessaggiScriptati messaggi;
    TfrmModificaAppuntamento f(slot(1, QTime(10, 0), QTime(10, 30)), db());
    f.show();
    pazienteLibero(f, paziente);
    // Setting the text from code moves no focus, so the check made on leaving the date box does
    // not add a second warning to the one from confirming.
    f.deDataInizio->setText(data);
    f.cbDurata->setEditText(durata);
    f.btConferma->click();
    QVERIFY(f.isVisible());
    QVERIFY(!f.Salvato);
    QCOMPARE(messaggi.testi(), QStringList{messaggio});
    QCOMPARE(messaggi.mostrati().first().tipo, mtWarning);
    QCOMPARE(messaggi.mostrati().first().pulsanti, Pulsanti(mbOK));
    // The row still has the slot's end and no title, even in the cases where a different duration
    // had been typed.
    const QVariantMap r = riga(f.IDAppuntamento());
    QVERIFY(r.value("Titolo").isNull());
    QCOMPARE(r.value("Fine").toString(), QStringLiteral("2026-06-15 10:30:00"));
    f.btAnnulla->click();
    QCOMPARE(conta("SELECT COUNT(*) FROM Appuntamenti"), 0);
}

void TestModificaAppuntamento::durataSoloCifre()
{
    MessaggiScriptati messaggi;
    TfrmModificaAppuntamento f(slot(1, QTime(10, 0), QTime(10, 30)), db());
    f.show();
    // The box opens with the slot's 30 minutes, which would otherwise remain in front of the typed
    // digits.
    f.cbDurata->lineEdit()->clear();
    // Real key presses are needed because text set from code bypasses a line edit's validator. The
    // letter, the dash and the comma are dropped and 1, 2 and 5 remain.
    QTest::keyClicks(f.cbDurata->lineEdit(), QStringLiteral("1a2-,5"));
    QCOMPARE(f.cbDurata->currentText(), QStringLiteral("125"));
    f.btAnnulla->click();
}

void TestModificaAppuntamento::dataImpossibileLasciandoLaCasella_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("versoAnnulla");
    QTest::addColumn<bool>("segnalata");
    QTest::newRow("data impossibile") << "31/02/2026" << false << true;
    // Moving to the cancel button raises no message, so a wrong date does not stand in the way of
    // giving up the appointment.
    QTest::newRow("data impossibile, verso Annulla") << "31/02/2026" << true << false;
    QTest::newRow("data corretta") << "28/02/2026" << false << false;
}

// The box says an impossible date when it is left, and keeps the focus.
void TestModificaAppuntamento::dataImpossibileLasciandoLaCasella()
{
    QFETCH(QString, data);
    QFETCH(bool, versoAnnulla);
    QFETCH(bool, segnalata);
    MessaggiScriptati messaggi;
    TfrmModificaAppuntamento f(slot(1, QTime(10, 0), QTime(10, 30)), db());
    f.show();
    // Focus events reach the widgets only in an active window; without the wait, leaving the box
    // might trigger no check at all.
    QApplication::setActiveWindow(&f);
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.deDataInizio->setFocus();
    f.deDataInizio->selectAll();
    // Only the digits are typed and the box supplies the slashes: 31022026 reads back as
    // 31/02/2026. Selecting everything first makes them replace the slot's date.
    QTest::keyClicks(f.deDataInizio, QString(data).remove('/'));
    QCOMPARE(f.deDataInizio->text(), data);
    (versoAnnulla ? static_cast<QWidget *>(f.btAnnulla) : f.DBNota)->setFocus();
    QCOMPARE(messaggi.testi(), segnalata ? QStringList{"La data non è corretta !"} : QStringList{});
    if (segnalata)
        QCOMPARE(QApplication::focusWidget(), f.deDataInizio);
    f.btAnnulla->click();
}

// A patient typed freely is stored without an archive id and reopens as
// typed, the box unticked.
void TestModificaAppuntamento::pazienteScritto()
{
    MessaggiScriptati messaggi;
    qint64 id = 0;
    {
        TfrmModificaAppuntamento f(slot(1, QTime(10, 0), QTime(10, 30)), db());
        f.show();
        f.cbPazienteInArchivio->setChecked(false);
        QVERIFY(!f.bePaziente->isReadOnly());
        QVERIFY(!f.btPaziente->isVisible());
        // Typed rather than set from code, since a read-only field ignores keys but accepts
        // setText; this also proves that unticking the box unlocked it.
        QTest::keyClicks(f.bePaziente, QStringLiteral("Gialli Nino"));
        f.DBNota->setPlainText(QStringLiteral("prima visita"));
        f.DBFlash->setChecked(true);
        f.btConferma->click();
        QVERIFY(f.Salvato);
        id = f.IDAppuntamento();
    }
    const QVariantMap r = riga(id);
    // -1 marks a patient outside the archive, so the name in Titolo is all that identifies him.
    QCOMPARE(r.value("IDPaziente").toInt(), -1);
    QCOMPARE(r.value("Titolo").toString(), QStringLiteral("Gialli Nino"));
    QCOMPARE(r.value("Testo").toString(), QStringLiteral("prima visita"));
    QCOMPARE(r.value("Flash").toInt(), 1);
    TfrmModificaAppuntamento f(esistente(id), db());
    f.show();
    QVERIFY(!f.cbPazienteInArchivio->isChecked());
    QCOMPARE(f.bePaziente->text(), QStringLiteral("Gialli Nino"));
    QVERIFY(f.DBFlash->isChecked());
    f.btAnnulla->click();
    QVERIFY(messaggi.mostrati().isEmpty());
}

void TestModificaAppuntamento::pazienteDellArchivio_data()
{
    QTest::addColumn<int>("paziente");
    QTest::addColumn<bool>("inArchivio");
    QTest::addColumn<QString>("testo");
    QTest::newRow("nell'archivio") << 2 << true << "Verdi Anna";
    QTest::newRow("eliminato dall'archivio") << 77 << false << "Bruni Ugo";
}

// An archive patient shows as the archive names him; one deleted since
// shows the name stored with the appointment.
void TestModificaAppuntamento::pazienteDellArchivio()
{
    QFETCH(int, paziente);
    QFETCH(bool, inArchivio);
    QFETCH(QString, testo);
    // The stored title differs from the archive name of patient 2, so the text shown reveals its
    // source: "Verdi Anna" from the archive, "Bruni Ugo" from the appointment.
    const qint64 id = inserisci("2026-06-15 10:00:00", "2026-06-15 10:30:00", "Bruni Ugo", paziente);
    QVERIFY(id > 0);
    TfrmModificaAppuntamento f(esistente(id), db());
    f.show();
    QCOMPARE(f.cbPazienteInArchivio->isChecked(), inArchivio);
    QCOMPARE(f.bePaziente->text(), testo);
    // The id is kept even when no patient has it any more, and 77 is not turned into -1 by merely
    // opening the window.
    QCOMPARE(f.IDPazienteScelto, paziente);
    QVERIFY(!f.Modificato);
    // Closing without changes asks nothing and leaves the row.
    MessaggiScriptati messaggi;
    f.close();
    QVERIFY(!f.isVisible());
    QVERIFY(messaggi.mostrati().isEmpty());
    // For patient 2 the window showed "Verdi Anna", yet the row keeps its old title: showing the
    // archive name does not rewrite it.
    QCOMPARE(riga(id).value("Titolo").toString(), QStringLiteral("Bruni Ugo"));
}

// "..." opens the picker on the appointment's patient; the chosen one
// goes into the appointment.
void TestModificaAppuntamento::sceltaDalSelettore()
{
    MessaggiScriptati messaggi;
    const qint64 id = inserisci("2026-06-15 10:00:00", "2026-06-15 10:30:00", "Rossi Mario", 1);
    TfrmModificaAppuntamento f(esistente(id), db());
    f.show();
    int preselezionato = 0;
    // Set up before the click, because the click does not return until the picker has closed.
    QuandoModale([&](QWidget *dialogo) {
        auto *scelta = qobject_cast<TfrmSelezionePaziente *>(dialogo);
        // A failed check here leaves only the lambda, not the test. preselezionato would then stay
        // 0 and the comparison after the click would fail in its turn.
        QVERIFY(scelta);
        preselezionato = scelta->IDPazienteSelezionato();
        // Index 1 is the second row, Verdi Anna, who has id 2; the appointment starts with patient
        // 1, so the choice is a real change.
        scelta->GridPazienti->setCurrentIndex(scelta->modello()->index(1, 1));
        scelta->sbSeleziona->click();
    });
    f.btPaziente->click();
    QCOMPARE(preselezionato, 1);
    QCOMPARE(f.IDPazienteScelto, 2);
    QCOMPARE(f.bePaziente->text(), QStringLiteral("Verdi Anna"));
    QVERIFY(f.Modificato);
    f.btConferma->click();
    QVERIFY(f.Salvato);
    QCOMPARE(riga(id).value("IDPaziente").toInt(), 2);
    QCOMPARE(riga(id).value("Titolo").toString(), QStringLiteral("Verdi Anna"));

    // Leaving the picker without choosing keeps the patient.
    TfrmModificaAppuntamento g(esistente(id), db());
    g.show();
    QuandoModale([](QWidget *dialogo) { dialogo->close(); });
    g.btPaziente->click();
    QCOMPARE(g.IDPazienteScelto, 2);
    QCOMPARE(g.bePaziente->text(), QStringLiteral("Verdi Anna"));
    g.btAnnulla->click();
    QVERIFY(messaggi.mostrati().isEmpty());
}

// The planner reaches the editor through the opener the practice registers:
// saved, it gives the id; abandoned, nothing is left.
void TestModificaAppuntamento::attraversoLApertura()
{
    MessaggiScriptati messaggi;
    // Starts from no registrations, so the opener found below is the one CollegaStudio has just
    // put in place.
    AnnullaRegistrazioni();
    CollegaStudio();
    QuandoModale([](QWidget *dialogo) {
        auto *f = qobject_cast<TfrmModificaAppuntamento *>(dialogo);
        QVERIFY(f);
        pazienteLibero(*f, QStringLiteral("Neri Paolo"));
        f->btConferma->click();
    });
    qint64 id = 0;
    QVERIFY(ApriEditorAppuntamento(slot(2, QTime(11, 0), QTime(12, 0)), nullptr, &id));
    QVERIFY(id > 0);
    QCOMPARE(riga(id).value("IDRisorsa").toInt(), 2);
    QCOMPARE(riga(id).value("Fine").toString(), QStringLiteral("2026-06-15 12:00:00"));

    QuandoModale([](QWidget *dialogo) { qobject_cast<TfrmModificaAppuntamento *>(dialogo)->btAnnulla->click(); });
    // Starts at -1 so that the 0 expected below proves the call wrote to it, instead of leaving
    // the caller's value.
    qint64 altro = -1;
    QVERIFY(!ApriEditorAppuntamento(slot(2, QTime(14, 0), QTime(15, 0)), nullptr, &altro));
    QCOMPARE(altro, 0);
    QCOMPARE(conta("SELECT COUNT(*) FROM Appuntamenti"), 1);
    QVERIFY(messaggi.mostrati().isEmpty());
}

void TestModificaAppuntamento::cambiatoAltrove_data()
{
    QTest::addColumn<bool>("nuovo");
    QTest::addColumn<QString>("altrove");   // what the other workstation writes; %1 is the id
    QTest::newRow("modificato") << false
                                << "UPDATE Appuntamenti SET Testo = 'scritto altrove' WHERE IDAppuntamento = %1";
    QTest::newRow("eliminato") << false << "DELETE FROM Appuntamenti WHERE IDAppuntamento = %1";
    // Changes columns the user does not see in the window. The conflict must still be noticed, or
    // saving could undo the postponement made elsewhere.
    QTest::newRow("avviso posposto, colonna non mostrata")
        << false
        << "UPDATE Appuntamenti SET Promemoria = 0, AvvertiInDataPosposta = '2026-06-15 09:00:00' WHERE IDAppuntamento = %1";
    QTest::newRow("nuovo, spostato nel planner") << true
                                                 << "UPDATE Appuntamenti SET Inizio = '2026-06-15 16:00:00',"
                                                    " Fine = '2026-06-15 16:30:00' WHERE IDAppuntamento = %1";
}

// Two workstations have the same appointment open; the other one saves (or
// deletes it) first. Confirming here writes nothing, says so, and leaves the
// window open with what the user typed; confirming again changes nothing,
// and closing without saving leaves the other workstation's row alone, a
// new appointment it changed included.
void TestModificaAppuntamento::cambiatoAltrove()
{
    QFETCH(bool, nuovo);
    QFETCH(QString, altrove);
    MessaggiScriptati messaggi;
    // For a new appointment there is nothing to insert: the window creates its own row, and its id
    // is read once it is open.
    const qint64 esistenteId =
        nuovo ? 0 : inserisci("2026-06-15 10:00:00", "2026-06-15 10:30:00", "Bruni Ugo", -1, "2026-06-15 09:30:00", 1);
    TfrmModificaAppuntamento f(nuovo ? slot(1, QTime(10, 0), QTime(10, 30)) : esistente(esistenteId), db());
    f.show();
    QApplication::setActiveWindow(&f);
    QVERIFY(QTest::qWaitForWindowActive(&f));
    const qint64 id = f.IDAppuntamento();
    QVERIFY(id > 0);
    // Without a patient name, confirming would stop at that warning and the conflict would not be
    // reached. The space key toggles the box as a user would.
    if (nuovo) {
        f.cbPazienteInArchivio->setFocus();
        QTest::keyClick(f.cbPazienteInArchivio, Qt::Key_Space);
        QVERIFY(!f.bePaziente->isReadOnly());
        QTest::keyClicks(f.bePaziente, QStringLiteral("Neri Paolo"));
    }
    f.DBNota->setFocus();
    QTest::keyClicks(f.DBNota, QStringLiteral("portare gli esami"));
    f.cbDurata->lineEdit()->selectAll();
    QTest::keyClicks(f.cbDurata->lineEdit(), QStringLiteral("45"));

    AltraPostazione altra(db());
    QVERIFY2(altra.aperta(), qPrintable(altra.errore()));
    // The order is the point of the test: the other write comes after the window has read its row
    // and before it is confirmed.
    QVERIFY2(altra.esegui(altrove.arg(id)), qPrintable(altra.errore()));
    // Snapshot of what the other workstation left. After a deletion it is an empty map, so the
    // later comparisons also prove that confirming does not bring the row back.
    const QVariantMap comeAltrove = riga(id);

    RigaLetta letta;
    // The description uses the stored title, not what has been typed: a new appointment has none
    // yet, so it is named without a patient although "Neri Paolo" is in the box.
    letta.descrizione = nuovo ? QStringLiteral("i dati dell'appuntamento")
                              : QStringLiteral("i dati dell'appuntamento «Bruni Ugo»");
    const QString rifiuto = MessaggioModificaAltrove(letta);
    QTest::mouseClick(f.btConferma, Qt::LeftButton);
    QCOMPARE(messaggi.testi(), QStringList{rifiuto});
    QCOMPARE(messaggi.mostrati().first().tipo, mtWarning);
    QVERIFY(f.isVisible());
    QVERIFY(!f.Salvato);
    QCOMPARE(riga(id), comeAltrove);
    QCOMPARE(f.DBNota->toPlainText(), QStringLiteral("portare gli esami"));
    QCOMPARE(f.cbDurata->currentText(), QStringLiteral("45"));

    // A second attempt must meet the same refusal. If the first had taken the changed row as its
    // new starting point, this one would overwrite it.
    QTest::mouseClick(f.btConferma, Qt::LeftButton);
    QCOMPARE(messaggi.testi(), (QStringList{rifiuto, rifiuto}));
    QCOMPARE(riga(id), comeAltrove);

    messaggi.accoda(mrNo);
    f.close();
    QVERIFY(!f.isVisible());
    QStringList attesi{rifiuto, rifiuto, QStringLiteral("Voui Salvare le modifiche ?")};
    // Giving up a new appointment normally deletes its row. Here the row has changed since it was
    // created, so the deletion is refused as well and adds one more message.
    if (nuovo) {
        RigaLetta nuovoLetto;
        nuovoLetto.descrizione = QStringLiteral("l'appuntamento");
        attesi << MessaggioEliminazioneAltrove(nuovoLetto);
    }
    QCOMPARE(messaggi.testi(), attesi);
    QCOMPARE(riga(id), comeAltrove);
}

// A resource, physician or kind the lists no longer hold stays as it was
// on saving rather than becoming none.
void TestModificaAppuntamento::risorsaFuoriDagliElenchi()
{
    MessaggiScriptati messaggi;
    const qint64 id = inserisci("2026-06-15 11:00:00", "2026-06-15 11:30:00", "Bruni Ugo", -1);
    QSqlQuery q(db());
    // 9 is missing from RisorseAppuntamenti, so the box has no entry to select and its index stays
    // at -1.
    QVERIFY(q.exec(QStringLiteral("UPDATE Appuntamenti SET IDRisorsa = 9 WHERE IDAppuntamento = %1").arg(id)));
    TfrmModificaAppuntamento g(esistente(id), db());
    g.show();
    QCOMPARE(g.DBRisorsa->currentIndex(), -1);
    // Changes a different field, so that the save has something to write while the resource box is
    // left alone.
    g.DBNota->setPlainText(QStringLiteral("controllo"));
    g.btConferma->click();
    QVERIFY(g.Salvato);
    QCOMPARE(riga(id).value("IDRisorsa").toInt(), 9);
    QCOMPARE(riga(id).value("Testo").toString(), QStringLiteral("controllo"));
    QVERIFY(messaggi.mostrati().isEmpty());
}

// Supplies main with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a source file rather than in a header.
QTEST_MAIN(TestModificaAppuntamento)
#include "tst_modificaappuntamento.moc"
