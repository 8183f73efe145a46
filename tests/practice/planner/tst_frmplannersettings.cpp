/*
 * Checks that the planner's settings dialog shows the stored values, keeps every edit in its
 * widgets, and writes the ini file and the resource table only on confirmation. init prepares two
 * doctors, two resources and a small ini file; each test opens the dialog on them, edits widgets,
 * and then compares the file and the table with what they held before. Answers to the dialog's
 * questions must be queued before the call that asks them. The refusals are checked the same way:
 * a message appears and the stored data stays as it was.
 */
#include "practice/planner/FrmPlannerSettings.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "platform/IniFile.h"
#include "platform/Messaggi.h"
#include "AmbienteTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimeEdit>
#include <QtTest>

// "Personalizzazione degli appuntamenti": nothing written before "Conferma"
// or Yes, the resources in one transaction, and the two refusals.
class TestFrmPlannerSettings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void mostraIlFile();
    void confermaScriveTutto();
    void annullaNonScriveNulla();
    void chiusura_data();
    void chiusura();
    void fineNonDopoInizioRifiutata_data();
    void fineNonDopoInizioRifiutata();
    void risorsaConAppuntamentiNonSiElimina();

private:
    QSqlDatabase db() const { return frmDatiStile->cnCartellaClinica(); }
    void esegui(const QString &sql);
    // Gives the first column of the first row, or an invalid QVariant when the query fails or
    // finds nothing; the callers' toInt and toString then turn that into 0 or an empty string.
    QVariant valore(const QString &sql);
    QString ini() const { return m_amb->radice() + QStringLiteral("/VelmoraPlanner.ini"); }
    std::unique_ptr<AmbienteTest> m_amb;
    std::unique_ptr<MessaggiScriptati> m_msg;
    // The text mixes the two time notations, 08.30 and 17:00:00, and sets only day 2 among the
    // free days, so the other days and the missing keys show the defaults. Tests compare the file
    // with these exact bytes to prove that nothing was written.
    const QByteArray m_iniletto = "[Visualizzazione]\nNumero di giorni=3\nRaggruppa per Giorno=0\n"
                                  "[Giorni Liberi]\n2=1\n[Orario]\nInizio=08.30\nFine=17:00:00\nIntervalli=15 min\n";
};

void TestFrmPlannerSettings::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_msg = std::make_unique<MessaggiScriptati>();
    // The table is emptied first so that the fixed ids 3 and 4 cannot clash with doctors already
    // in the archive.
    esegui("DELETE FROM Medici");
    esegui("INSERT INTO Medici (IDMedico, Cognome, Nome) VALUES (3, 'Verdi', 'Lia'), (4, 'Neri', 'Ugo')");
    // The current doctor differs from doctor 3, who owns both resources, so a test can tell a kept
    // association from one given to a new resource.
    IDMedicoCorrente = 4;
    esegui("INSERT INTO RisorseAppuntamenti (IDRisorsa, Nome, IDMedicoAssociato) VALUES (10, 'Studio A', 3), (11, 'Studio B', 3)");
    QVERIFY(ScriviFile(ini(), m_iniletto));
}

void TestFrmPlannerSettings::cleanup()
{
    m_msg.reset();
    // The global is deleted before the test environment goes and is then cleared, so the next init
    // does not meet a dangling pointer.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestFrmPlannerSettings::esegui(const QString &sql)
{
    QSqlQuery q(db());
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + "\n" + sql));
}

QVariant TestFrmPlannerSettings::valore(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}

void TestFrmPlannerSettings::mostraIlFile()
{
    TfrmPlannerSettings f(db(), ini());
    QCOMPARE(f.windowTitle(), QStringLiteral("Personalizzazione degli appuntamenti"));
    // Item 2 comes from the file, item 5 from the defaults, and item 0 is in neither, so the three
    // checks separate the sources.
    QCOMPARE(f.giorniLiberi()->item(2)->checkState(), Qt::Checked);
    QCOMPARE(f.giorniLiberi()->item(5)->checkState(), Qt::Checked);   // default: Saturday and Sunday
    QCOMPARE(f.giorniLiberi()->item(0)->checkState(), Qt::Unchecked);
    QVERIFY(f.perRisorsa()->isChecked());
    QVERIFY(f.barraCompletamento()->isChecked());
    QVERIFY(!f.nascondiGiorniLiberi()->isChecked());
    QCOMPARE(f.inizio()->time(), QTime(8, 30));
    QCOMPARE(f.fine()->time(), QTime(17, 0));
    QCOMPARE(f.intervalli()->currentText(), QStringLiteral("15 min"));
    QCOMPARE(f.risorse()->rowCount(), 2);
    QCOMPARE(f.risorse()->item(1, 0)->text(), QStringLiteral("Studio B"));
    // Filling the widgets from the file must not count as an edit, or closing an untouched dialog
    // would look like a change.
    QVERIFY(!f.Modificato);
}

void TestFrmPlannerSettings::confermaScriveTutto()
{
    TfrmPlannerSettings f(db(), ini());
    f.giorniLiberi()->item(0)->setCheckState(Qt::Checked);
    f.perGiorno()->setChecked(true);
    f.nascondiGiorniLiberi()->setChecked(true);
    f.fine()->setTime(QTime(18, 45));
    f.intervalli()->setCurrentText("45 min");
    f.risorse()->item(0, 0)->setText("Studio Uno");
    // Nuova appends its row after the two loaded ones, so the new resource is edited at row 2. Row
    // 1, "Studio B", is then made current because Elimina works on the current row.
    f.Nuova();
    f.risorse()->item(2, 0)->setText("Studio C");
    f.risorse()->setCurrentCell(1, 0);
    // Elimina asks for confirmation, so the Yes has to be in the queue before the call.
    m_msg->accoda(mrYes);
    f.Elimina();
    QVERIFY(f.Modificato);
    // Nothing written yet.
    QCOMPARE(LeggiFile(ini()), m_iniletto);
    QCOMPARE(valore("SELECT GROUP_CONCAT(Nome, ',') FROM RisorseAppuntamenti").toString(), QStringLiteral("Studio A,Studio B"));

    f.Conferma();
    QCOMPARE(f.result(), int(QDialog::Accepted));
    // The renamed row keeps doctor 3, "Studio B" is gone, and the new row takes doctor 4 from
    // IDMedicoCorrente.
    QCOMPARE(valore("SELECT GROUP_CONCAT(Nome || ':' || IDMedicoAssociato, ',') FROM RisorseAppuntamenti").toString(),
             QStringLiteral("Studio Uno:3,Studio C:4"));
    const IniFile file(ini());
    QCOMPARE(file.leggiStringa("Giorni Liberi", "0", {}), QStringLiteral("1"));
    QCOMPARE(file.leggiStringa("Visualizzazione", "Raggruppa per Giorno", {}), QStringLiteral("1"));
    QCOMPARE(file.leggiStringa("Visualizzazione", "Nascondi Giorni Liberi", {}), QStringLiteral("1"));
    // The start was not touched, yet it is rewritten from 08.30 to the full form with seconds.
    QCOMPARE(file.leggiStringa("Orario", "Inizio", {}), QStringLiteral("08:30:00"));
    QCOMPARE(file.leggiStringa("Orario", "Fine", {}), QStringLiteral("18:45:00"));
    QCOMPARE(file.leggiStringa("Orario", "Intervalli", {}), QStringLiteral("45 min"));
    // The number of days belongs to the planner's view state, so the dialog must leave the 3 from
    // the file alone.
    QCOMPARE(file.leggiStringa("Visualizzazione", "Numero di giorni", {}), QStringLiteral("3"));
}

void TestFrmPlannerSettings::annullaNonScriveNulla()
{
    TfrmPlannerSettings f(db(), ini());
    f.fine()->setTime(QTime(18, 0));
    f.risorse()->setCurrentCell(1, 0);
    m_msg->accoda(mrYes);
    f.Elimina();
    QCOMPARE(f.risorse()->rowCount(), 1);
    f.Annulla();
    QCOMPARE(f.result(), int(QDialog::Rejected));
    // The only message is the question asked by Elimina: Annulla discards the pending changes
    // without asking about them.
    QCOMPARE(m_msg->testi(), QStringList{"Vuoi eliminare la Risorsa selezionata ?"});
    QCOMPARE(LeggiFile(ini()), m_iniletto);
    QCOMPARE(valore("SELECT COUNT(*) FROM RisorseAppuntamenti").toInt(), 2);
}

void TestFrmPlannerSettings::chiusura_data()
{
    QTest::addColumn<int>("risposta");
    QTest::addColumn<bool>("chiusa");
    QTest::addColumn<QString>("fine");
    // Yes saves 18:00 and closes, No closes with the file still at 17:00, and Cancel keeps both
    // the dialog and the file as they are.
    QTest::newRow("Sì salva") << int(mrYes) << true << "18:00:00";
    QTest::newRow("No lascia") << int(mrNo) << true << "17:00:00";
    QTest::newRow("Annulla resta aperta") << int(mrCancel) << false << "17:00:00";
}

void TestFrmPlannerSettings::chiusura()
{
    QFETCH(int, risposta);
    QFETCH(bool, chiusa);
    TfrmPlannerSettings f(db(), ini());
    // The dialog has to be visible first: the Cancel row expects it to be still on screen after
    // close, which a dialog never shown could not satisfy.
    f.show();
    // Only the end of the working hours changes.
    f.fine()->setTime(QTime(18, 0));
    m_msg->accoda(risposta);
    f.close();
    QCOMPARE(m_msg->testi(), QStringList{"Voui Salvare le modifiche ?"});
    QCOMPARE(f.isVisible(), !chiusa);
    // A new IniFile reads the file from disk, so this checks what was stored and not what the
    // widget holds.
    QTEST(IniFile(ini()).leggiStringa("Orario", "Fine", {}), "fine");
}

void TestFrmPlannerSettings::fineNonDopoInizioRifiutata_data()
{
    QTest::addColumn<QTime>("fine");
    // The start in the file is 08:30, so an equal end is refused as well as an earlier one: the
    // end must be strictly later.
    QTest::newRow("uguale") << QTime(8, 30);
    QTest::newRow("prima") << QTime(7, 0);
}

void TestFrmPlannerSettings::fineNonDopoInizioRifiutata()
{
    QFETCH(QTime, fine);
    TfrmPlannerSettings f(db(), ini());
    f.show();
    f.fine()->setTime(fine);
    // The rename is valid by itself; it is here to prove that a bad end time also holds back the
    // resource changes, so the two parts are never saved separately.
    f.risorse()->item(0, 0)->setText("Cambiata");
    f.Conferma();
    QCOMPARE(m_msg->testi(), QStringList{"L'ora di fine deve essere successiva all'ora di inizio !"});
    QVERIFY(f.isVisible());
    QCOMPARE(LeggiFile(ini()), m_iniletto);
    QCOMPARE(valore("SELECT Nome FROM RisorseAppuntamenti WHERE IDRisorsa = 10").toString(), QStringLiteral("Studio A"));
}

void TestFrmPlannerSettings::risorsaConAppuntamentiNonSiElimina()
{
    // The appointment is tied to resource 11, which is row 1 of the table.
    esegui("INSERT INTO Appuntamenti (Inizio, Fine, IDRisorsa, Titolo) VALUES ('2027-01-10 10:00:00', '2027-01-10 10:30:00', 11, 'Rossi')");
    TfrmPlannerSettings f(db(), ini());
    f.risorse()->setCurrentCell(1, 0);
    m_msg->accoda(mrYes);
    f.Elimina();
    // The question comes before the refusal: even after a Yes, a resource with appointments keeps
    // its row, and the later Conferma leaves both resources in the archive.
    QCOMPARE(m_msg->testi(), (QStringList{"Vuoi eliminare la Risorsa selezionata ?",
                                          "Impossibile eliminare la risorsa: ha degli appuntamenti."}));
    QCOMPARE(f.risorse()->rowCount(), 2);
    f.Conferma();
    QCOMPARE(valore("SELECT COUNT(*) FROM RisorseAppuntamenti").toInt(), 2);
}

QTEST_MAIN(TestFrmPlannerSettings)
#include "tst_frmplannersettings.moc"
