/*
 * Tests the patient picker dialog, TfrmSelezionePaziente, on an archive of five invented patients
 * with the date fixed at 15 June 2026. Around each data row init() builds a new environment and
 * loads the patients, and cleanup() clears the globals, so no row sees another's data. The test
 * methods drive the real widgets, then read the outcome from the list model,
 * IDPazienteSelezionato() and PazienteScelto. Expected values rest on the ids 1 to 5, which follow
 * the order of kPazienti, and on the list order by name, which is a different one.
 */
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/pazienti/ElencoPazienti.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/pazienti/PazienteCorrente.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "practice/planner/FrmSelezionePaziente.h"
#include "record/pazienti/ChiaviPazienti.h"
#include "AmbienteTest.h"
#include "ArchivioPazienti.h"
#include "ControlloLarghezze.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

namespace {
// Today is 15 June 2026.
const QDate kOggi(2026, 6, 15);
// The doctor whose patients count as own; a patient with 2 in the sixth field is another doctor's.
const int kMedico = 1;

// The four numbers are the type of care (1 SSN, 2 private), the doctor, deceased and revoked. An
// age taken from the years alone goes wrong here: 2026 - 1980 gives 46 for Rossi, who is 45 until
// tomorrow. The position gives the id, so a patient added in the middle shifts the ids expected
// below.
const PazienteProva kPazienti[] = {
    {"Rossi", "Mario", "1980-06-16", "RSSMRA80H16H501X", 1, 1, 0, 0},   // 1: 45, SSN, own
    {"Rossini", "Anna", "1980-06-15", "RSSNNA80H55H501Y", 2, 1, 0, 0},  // 2: 46, private, own
    {"Bianchi", "Dario", "2009-06-15", "BNCDRA09H15A944K", 1, 2, 0, 1}, // 3: 17, SSN, revoked, another's
    {"Verdi", "Elena", "2008-06-16", "VRDLNE08H56H501Q", 1, 1, 1, 0},   // 4: 17, SSN, own, deceased
    {"Neri", "Franco", "2025-12-31", "NREFNC25T31H501A", 2, 2, 0, 0},   // 5: 0
};

// Reads the names in the order of the model, so each comparison checks the sorting as well as the
// filter.
QStringList nominativi(TfrmSelezionePaziente &f)
{
    return NominativiElenco(f.modello());
}
} // namespace

class TestSelezionePaziente : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void apertura_data();
    void apertura();
    void filtri_data();
    void filtri();
    void etaInAnniCompiuti_data();
    void etaInAnniCompiuti();
    void preselezione_data();
    void preselezione();
    void seleziona();
    void nuovo_data();
    void nuovo();

private:
    std::unique_ptr<AmbienteTest> m_amb;
};

void TestSelezionePaziente::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    // A failure here returns from init() and marks the test as failed, so the test body does not
    // run on a half-built archive.
    QVERIFY2(PreparaArchivioPazienti(*m_amb, kOggi, kMedico, kPazienti, false, &errore), qPrintable(errore));
}

void TestSelezionePaziente::cleanup()
{
    ImpostaPazienteCorrente(0);
    // The hook set by nuovo() captures that method's locals by reference, so it must not outlive
    // the test.
    AgganciPaziente().apriAnagrafica = nullptr;
    ImpostaOrologio(QDateTime());
    IDMedicoCorrente = 0;
    // The data module goes before the environment, and its global pointer is nulled because the
    // next test starts from it.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestSelezionePaziente::apertura_data()
{
    QTest::addColumn<bool>("occupazionale");
    QTest::newRow("medicina del lavoro") << true;
    QTest::newRow("medicina generale") << false;
}

// Every patient by name; the characteristics show in both editions,
// disabled until chosen.
void TestSelezionePaziente::apertura()
{
    QFETCH(bool, occupazionale);
    m_amb->impostaVariante(occupazionale);
    TfrmSelezionePaziente f;
    f.show();
    QCOMPARE(f.windowTitle(), QStringLiteral("Seleziona un Paziente"));
    QVERIFY(f.gbCaratteristiche->isVisible());
    QVERIFY(f.RBTutti->isChecked());
    // Two boxes are ticked from the start but do not count while RBTutti is on: the list below
    // still holds Rossini, who is private, and Bianchi, who is another doctor's.
    QVERIFY(f.DBAssisititiSSN->isChecked());
    QVERIFY(f.DBPropriaCompetenza->isChecked());
    QVERIFY(!f.DBAssisititiSSN->isEnabled());
    QCOMPARE(f.cbCerca->currentText(), QStringLiteral("Nominativo"));
    QCOMPARE(nominativi(f), (QStringList{"Bianchi Dario", "Neri Franco", "Rossi Mario", "Rossini Anna", "Verdi Elena"}));
    // The columns are measured once the window is exposed, when the layout has its real size.
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    const QStringList difetti = DifettiColonne(f.GridPazienti, {ModelloPazienti::colNominativo});
    QVERIFY2(difetti.isEmpty(), qPrintable(difetti.join('\n')));
    // The characteristics count in this edition too.
    f.RBSeleziona->setChecked(true);
    QVERIFY(f.DBAssisititiSSN->isEnabled());
    // The two preset ticks now apply together: SSN leaves out Rossini and Neri, own patients
    // leaves out Bianchi.
    QCOMPARE(nominativi(f), (QStringList{"Rossi Mario", "Verdi Elena"}));
    QCOMPARE(f.PazienteScelto, -1);
}

// Ticks narrow the list together, and the search text narrows it further. With seleziona false the
// choice is RBTutti, where the ticks do not count. campo is the index in cbCerca: 0 the name, 1
// the fiscal code.
void TestSelezionePaziente::filtri_data()
{
    QTest::addColumn<bool>("seleziona");
    QTest::addColumn<QStringList>("spunte");  // the ticked boxes, by object
    QTest::addColumn<QString>("da");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("cerca");
    QTest::addColumn<int>("campo");
    QTest::addColumn<QStringList>("attesi");
    QTest::newRow("tutti, per nome") << false << QStringList{} << "" << "" << "ross" << 0
                                     << QStringList{"Rossi Mario", "Rossini Anna"};
    QTest::newRow("tutti, per codice fiscale") << false << QStringList{} << "" << "" << "BNC" << 1
                                               << QStringList{"Bianchi Dario"};
    QTest::newRow("SSN propri") << true << QStringList{"ssn", "propri"} << "" << "" << "" << 0
                                << QStringList{"Rossi Mario", "Verdi Elena"};
    // A patient has one type of care, so asking for both matches nobody.
    QTest::newRow("libera professione e SSN: nessuno") << true << QStringList{"libera", "ssn"} << "" << "" << "" << 0
                                                       << QStringList{};
    QTest::newRow("cessata assistenza") << true << QStringList{"revoca"} << "" << "" << "" << 0
                                        << QStringList{"Bianchi Dario"};
    // Verdi is also in "SSN propri" above: leaving this box unticked does not exclude the
    // deceased.
    QTest::newRow("deceduti") << true << QStringList{"deceduti"} << "" << "" << "" << 0 << QStringList{"Verdi Elena"};
    QTest::newRow("nessuna spunta: nessuno") << true << QStringList{} << "" << "" << "" << 0 << QStringList{};
    // The same search finds two patients under RBTutti; here the missing ticks win.
    QTest::newRow("nessuna spunta e una ricerca: nessuno") << true << QStringList{} << "" << "" << "ross" << 0
                                                           << QStringList{};
    QTest::newRow("caratteristiche e ricerca") << true << QStringList{"propri"} << "" << "" << "ross" << 0
                                               << QStringList{"Rossi Mario", "Rossini Anna"};
    // A blank limit is open, and 17 itself is included: Bianchi turns 17 today and Verdi is 17
    // until tomorrow.
    QTest::newRow("età fino a 17") << true << QStringList{"eta"} << "" << "17" << "" << 0
                                   << QStringList{"Bianchi Dario", "Neri Franco", "Verdi Elena"};
    QTest::newRow("età da 46") << true << QStringList{"eta"} << "46" << "" << "" << 0 << QStringList{"Rossini Anna"};
    // Both limits are included: 17 brings in Bianchi and Verdi, 45 brings in Rossi. Neri at 0 and
    // Rossini at 46 stay out.
    QTest::newRow("età da 17 a 45") << true << QStringList{"eta"} << "17" << "45" << "" << 0
                                    << QStringList{"Bianchi Dario", "Rossi Mario", "Verdi Elena"};
    // One blank limit is open, but two blank limits match nobody rather than everybody.
    QTest::newRow("età senza limiti: nessuno") << true << QStringList{"eta"} << "" << "" << "" << 0 << QStringList{};
}

void TestSelezionePaziente::filtri()
{
    QFETCH(bool, seleziona);
    QFETCH(QStringList, spunte);
    QFETCH(QString, da);
    QFETCH(QString, a);
    QFETCH(QString, cerca);
    QFETCH(int, campo);
    QFETCH(QStringList, attesi);
    TfrmSelezionePaziente f;
    f.show();
    (seleziona ? f.RBSeleziona : f.RBTutti)->setChecked(true);
    const QList<std::pair<QString, QCheckBox *>> caselle{
        {"libera", f.DBLiberaProfessione}, {"ssn", f.DBAssisititiSSN}, {"revoca", f.DBCessataAssistenza},
        {"propri", f.DBPropriaCompetenza}, {"deceduti", f.DBDeceduto},  {"eta", f.DBEta}};
    // Every box is set one way or the other, because SSN and own patients come ticked at opening
    // and would narrow the rows that do not name them.
    for (const auto &[nome, casella] : caselle)
        casella->setChecked(spunte.contains(nome));
    // An empty string types nothing, which leaves the limit blank.
    QTest::keyClicks(f.txtEtaDa, da);
    QTest::keyClicks(f.txtEtaA, a);
    f.cbCerca->setCurrentIndex(campo);
    QTest::keyClicks(f.txtCerca, cerca);
    QCOMPARE(nominativi(f), attesi);
}

void TestSelezionePaziente::etaInAnniCompiuti_data()
{
    QTest::addColumn<QString>("nominativo");
    QTest::addColumn<QString>("eta");
    // Born on 16 June 1980, so 46 only tomorrow. Rossini, one day older, is 46 today.
    QTest::newRow("il compleanno è domani") << "Rossi Mario" << "45";
    QTest::newRow("il compleanno è oggi") << "Rossini Anna" << "46";
    // The years alone would give 2026 - 2025 = 1, but the first birthday is still to come.
    QTest::newRow("nato il 31 dicembre scorso") << "Neri Franco" << "0";
}

void TestSelezionePaziente::etaInAnniCompiuti()
{
    QFETCH(QString, nominativo);
    QFETCH(QString, eta);
    TfrmSelezionePaziente f;
    f.show();
    // The row depends on the sorting, so it is found by name; indexOf() gives -1 for a missing
    // name, which the next check stops.
    const int riga = int(nominativi(f).indexOf(nominativo));
    QVERIFY(riga >= 0);
    QCOMPARE(f.modello()->data(f.modello()->index(riga, ModelloPazienti::colEta)).toString(), eta);
}

void TestSelezionePaziente::preselezione_data()
{
    QTest::addColumn<int>("paziente");
    QTest::addColumn<int>("selezionato");
    QTest::newRow("un paziente dell'elenco") << 4 << 4;
    // 3 is Bianchi, first by name though third in kPazienti.
    QTest::newRow("un paziente che non c'è") << 99 << 3;
    QTest::newRow("nessuno") << -1 << 3;
}

// The patient given is under the cursor at opening, or else the first row;
// nothing counts as chosen until the user chooses.
void TestSelezionePaziente::preselezione()
{
    QFETCH(int, paziente);
    QFETCH(int, selezionato);
    TfrmSelezionePaziente f;
    QCOMPARE(f.PazienteScelto, 0);
    // PazienteScelto works both ways: the caller writes the id between construction and show(),
    // and the dialog uses it at opening and then sets it to -1.
    f.PazienteScelto = paziente;
    f.show();
    QCOMPARE(f.IDPazienteSelezionato(), selezionato);
    QCOMPARE(f.PazienteScelto, -1);
    f.close();
    QCOMPARE(f.PazienteScelto, -1);
}

// "Seleziona" and a double click hand back the row's patient; on an empty
// list nothing happens.
void TestSelezionePaziente::seleziona()
{
    TfrmSelezionePaziente f;
    f.show();
    QTest::keyClicks(f.txtCerca, QStringLiteral("zzz"));
    f.sbSeleziona->click();
    QVERIFY(f.isVisible());
    QCOMPARE(f.PazienteScelto, -1);

    f.txtCerca->clear();
    // With the search cleared all five rows are back. Row 2 is Rossi Mario, whose id is 1, so an
    // id worked out from the row number would fail.
    f.GridPazienti->setCurrentIndex(f.modello()->index(2, ModelloPazienti::colNominativo));
    f.sbSeleziona->click();
    QVERIFY(!f.isVisible());
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QCOMPARE(f.PazienteScelto, 1);
    QCOMPARE(f.NominativoScelto, QStringLiteral("Rossi Mario"));

    TfrmSelezionePaziente g;
    g.show();
    const QModelIndex verdi = g.modello()->index(4, ModelloPazienti::colNominativo);
    g.GridPazienti->setCurrentIndex(verdi);
    // The signal is emitted directly, with no mouse position involved, so the current row has to
    // be set first.
    emit g.GridPazienti->doubleClicked(verdi);
    QCOMPARE(g.PazienteScelto, 4);
    QCOMPARE(g.NominativoScelto, QStringLiteral("Verdi Elena"));
}

void TestSelezionePaziente::nuovo_data()
{
    QTest::addColumn<bool>("confermato");
    QTest::newRow("registrato") << true;
    QTest::newRow("abbandonato") << false;
}

// "Nuovo" closes the windows of the MDI area only: the windows the picker
// was opened from stay. The patient the registry saved is under the cursor;
// without one the cursor stays where it was.
void TestSelezionePaziente::nuovo()
{
    QFETCH(bool, confermato);
    MessaggiScriptati messaggi;
    // The current patient is 2 and the preselected one 4, so the final check can tell them apart:
    // an abandoned registration must leave the cursor on 4.
    ImpostaPazienteCorrente(2);
    QMdiArea area;
    auto *visita = new QWidget;
    visita->setObjectName(QStringLiteral("frmVisite"));
    // The area owns the frame. If closing deletes it the QPointer becomes null, so the check below
    // accepts a deleted window as well as a hidden one.
    QPointer<QMdiSubWindow> cornice = area.addSubWindow(visita);
    area.show();
    cornice->show();
    QWidget editor;
    editor.setObjectName(QStringLiteral("frmModificaAppuntamento"));
    editor.show();
    QList<bool> aperture;
    // Plays the registry: it notes how it was opened and, if confirmed, saves a patient. It
    // returns nothing, so the new id is left in the current patient.
    AgganciPaziente().apriAnagrafica = [&](bool inModifica, int) {
        aperture << inModifica;
        if (!confermato)
            return;
        QSqlQuery q(frmDatiStile->cnCartellaClinica());
        QVERIFY(q.exec("INSERT INTO Anagrafica (Cognome, Nome, TDP) VALUES ('Pini', 'Zeno', 1)"));
        const int id = q.lastInsertId().toInt();
        QSqlDatabase db = frmDatiStile->cnCartellaClinica();
        QVERIFY(AggiornaChiaviPazienti(db, id, nullptr));
        ImpostaPazienteCorrente(id);
    };
    TfrmSelezionePaziente f;
    f.PazienteScelto = 4;
    f.show();
    f.SBNew->click();

    // Opened exactly once, with inModifica false.
    QCOMPARE(aperture, QList<bool>{false});
    QVERIFY(!cornice || !cornice->isVisible());
    QVERIFY(editor.isVisible());
    QVERIFY(f.isVisible());
    QCOMPARE(nominativi(f).contains(QStringLiteral("Pini Zeno")), confermato);
    // 6 is the id that follows the five of kPazienti.
    QCOMPARE(f.IDPazienteSelezionato(), confermato ? 6 : 4);
    QCOMPARE(f.PazienteScelto, -1);
    QVERIFY(messaggi.mostrati().isEmpty());
}

// The class is declared in a .cpp file, so its moc output has to be included below, after the
// class.
QTEST_MAIN(TestSelezionePaziente)
#include "tst_selezionepaziente.moc"
