/*
 * Drives the patient list window through its own widgets (search box, filters, buttons, grid) and
 * checks what reaches the screen, the archive, the settings and the printer. Before each run
 * init() seeds an archive of nine fixed patients, and cleanup() puts the shared globals back:
 * current patient, clock, printers and frmDatiStile. Expected lists and ids are derived from
 * kPazienti, so changing a row there changes the results of several tests. Dialogs are answered
 * from the code: the scripted answer or the modal handler must be in place before the click that
 * opens the dialog, because the click returns only when the dialog is over.
 */
#include "core/archivi/OsservatoreArchivio.h"
#include "core/avvio/Avvio.h"
#include "core/configurazione/Cartelle.h"
#include "core/configurazione/Config.h"
#include "core/archivi/DatiStile.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/avvio/Globali.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/pazienti/PazienteCorrente.h"
#include "core/stampa/ReportDatiStile.h"
#include "platform/IniFile.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "platform/Stampanti.h"
#include "record/CollegamentiCartella.h"
#include "record/pazienti/FrmGestionePazienti.h"
#include "record/pazienti/ChiaviPazienti.h"
#include "record/pazienti/Pazienti.h"
#include "AltraPostazione.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"
#include "ArchivioPazienti.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QLabel>
#include <QStandardPaths>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

namespace {
// Today is 15 June 2026: Rossi turns 46 tomorrow, rossini turned 46 today,
// Del_Bosco 18 today, Delfino 18 tomorrow.
const QDate kOggi(2026, 6, 15);
// The same number is in the sixth value of four patients below; those four are the ones the
// "propria" filter must return.
const int kMedico = 1;

// Ids follow the position, starting from 1, and the tests use them as literals. After the fiscal
// code come the values the filters read: 1 for SSN or 2 for private practice (null belongs to
// neither), the physician, deceased, assistance ended. Names with an apostrophe, %, _ and an
// accent are there for the search; the missing, empty and timed birth dates are there for the
// ages.
const PazienteProva kPazienti[] = {
    {"Rossi", "Mario", "1980-06-16", "RSSMRA80H16H501X", 1, 1, 0, 0},          // 1, 45
    {"rossini", "Anna", "1980-06-15", "RSSNNA80H55H501Y", 2, 1, 0, 0},         // 2, 46
    {"Èrcole", "Bruno", "1990-01-01", "RCLBRN90A01F205Z", 1, 2, 1, 0},         // 3, 36
    {"D'Amico", "Carla", "2000-12-31 00:00:00", "DMCCRL00T71L219W", 1, 1, 0, 1},  // 4, 25
    {"Bianchi", "Dario", nullptr, "BNCDRA75C10A944K", 2, 2, 0, 0},             // 5, no birth date
    {"Rossi Bianchi", "Elena", "1970-03-01", "RSSLNE70C41H501Q", QVariant(), 1, 0, 0},  // 6, 56
    {"De%Santis", "Franco", "", "DSNFNC60A01H501A", 1, 3, 0, 0},               // 7, empty birth date
    {"Del_Bosco", "Gino", "2008-06-15", "DLBGNI08H15H501B", 2, 3, 0, 0},       // 8, 18
    {"Delfino", "Hugo", "2008-06-16", "DLFHGU08H16H501C", 1, 3, 0, 0},         // 9, 17
};
// Order is by surname and then first name, ignoring case and accents. Comparing the joined text
// would put "Rossi Bianchi Elena" before "Rossi Mario"; comparing surnames first puts the shorter
// "Rossi" ahead. "Del_Bosco" precedes "Delfino" because _ sorts before a lower-case f, though
// after a capital F.
const QStringList kOrdineCompleto{
    "Bianchi Dario", "D'Amico Carla", "De%Santis Franco", "Del_Bosco Gino", "Delfino Hugo",
    "Èrcole Bruno", "Rossi Mario", "Rossi Bianchi Elena", "rossini Anna",
};

// Reads the names from the window's model in row order, so a comparison checks both the content
// and the sorting.
QStringList nominativi(TfrmGestionePazienti &f)
{
    return NominativiElenco(f.modello());
}

// Runs a counting query on the application's own connection. A query that fails or returns no row
// gives -1, which no expected count equals, so an SQL error cannot pass for "no rows left".
int righe(const QString &sql)
{
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// Finds the row by its displayed name, since row numbers shift with each filter or search. If the
// name is absent, QVERIFY2 records the failure and leaves this function, so row -1 is not made
// current.
void selezionaRiga(TfrmGestionePazienti &f, const QString &nominativo)
{
    const QStringList nomi = nominativi(f);
    const int r = int(nomi.indexOf(nominativo));
    QVERIFY2(r >= 0, qPrintable(nominativo));
    f.GridPazienti->setCurrentIndex(f.modello()->index(r, ModelloPazienti::colNominativo));
}
} // namespace

// Qt Test runs the private slots as tests, feeds each one from the slot of the same name ending in
// _data, and gives init() and cleanup() their special role. A renamed test therefore needs its
// _data slot renamed with it.
class TestGestionePazienti : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void stampanteChiestaUnaVolta_data();
    void stampanteChiestaUnaVolta();
    void occupazionaleSoloRicerca();
    void filtriGenerale_data();
    void filtriGenerale();
    void ricerca_data();
    void ricerca();
    void seleziona_data();
    void seleziona();
    void nuovo_data();
    void nuovo();
    void elimina_data();
    void elimina();
    void chiusuraSenzaPaziente_data();
    void chiusuraSenzaPaziente();
    void attraversoLaFinestraPrincipale();
    void stampaInPdf();
    void eliminazioneDopoUnaModificaAltrove_data();
    void eliminazioneDopoUnaModificaAltrove();
    void registratiSuUnAltraPostazione();

private:
    // Lives for one run only: created in init(), released at the end of cleanup().
    std::unique_ptr<AmbienteTest> m_amb;
};

// Runs before every data row too, so a row that deletes or adds patients does not affect the next
// one. If the preparation fails, Qt Test skips the test body and reports the error text.
void TestGestionePazienti::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(PreparaArchivioPazienti(*m_amb, kOggi, kMedico, kPazienti, true, &errore), qPrintable(errore));
}

// Runs even when a check has failed and left the test early, which is why the global state is
// restored here and not at the end of the single tests.
void TestGestionePazienti::cleanup()
{
    ImpostaPazienteCorrente(0);
    ImpostaOrologio(QDateTime());
    ImpostaFabbricaStampante({});
    RipristinaStampantiDiSistema();
    IDMedicoCorrente = 0;
    // frmDatiStile hands out the database connection, so it goes before the environment it was
    // working in. The pointer is cleared because it is global and outlives the object.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

// In this variant the group of characteristics is hidden and must not filter, even if its radio
// button is switched on from the code.
void TestGestionePazienti::occupazionaleSoloRicerca()
{
    m_amb->impostaVariante(true);
    TfrmGestionePazienti f;
    f.show();
    // isHidden() tells whether the group itself was hidden, whatever the state of the windows
    // around it.
    QVERIFY(f.gbCaratteristiche->isHidden());
    QCOMPARE(f.windowTitle(), QStringLiteral("Gestione Pazienti"));
    QCOMPARE(f.objectName(), QLatin1String(kFrmGestionePazienti));
    // The characteristics ticked at opening do not count here.
    f.RBSeleziona->setChecked(true);
    QCOMPARE(nominativi(f), kOrdineCompleto);
    // Ages in completed years: one day short of the birthday is still 45.
    const ModelloPazienti *m = f.modello();
    // Rows are positions in kOrdineCompleto: 6 is Rossi Mario, 8 rossini Anna, 0 Bianchi Dario, 1
    // D'Amico Carla.
    QCOMPARE(m->data(m->index(6, ModelloPazienti::colEta)).toString(), QStringLiteral("45"));
    QCOMPARE(m->data(m->index(8, ModelloPazienti::colEta)).toString(), QStringLiteral("46"));
    // A patient without a birth date shows an empty age, not 0.
    QCOMPARE(m->data(m->index(0, ModelloPazienti::colEta)).toString(), QString());
    // Her birth date is stored with a time, "2000-12-31 00:00:00", and must still be read: 25
    // completed years on 15 June 2026.
    QCOMPARE(m->data(m->index(1, ModelloPazienti::colEta)).toString(), QStringLiteral("25"));
    QVERIFY(f.GridPazienti->isColumnHidden(ModelloPazienti::colIDPaziente));
    QVERIFY(!f.GridPazienti->isColumnHidden(ModelloPazienti::colCodiceFiscale));
}

// Ticked boxes narrow the list together: a patient must satisfy all of them. An empty list is the
// expected result in several rows.
void TestGestionePazienti::filtriGenerale_data()
{
    QTest::addColumn<QString>("caselle");  // L libera, S SSN, C cessata, P propria, D deceduti, E età
    QTest::addColumn<QString>("etaDa");
    QTest::addColumn<QString>("etaA");
    QTest::addColumn<QString>("cerca");
    QTest::addColumn<QStringList>("attesi");

    // SSN gives five patients and "propria" four; only D'Amico and Rossi Mario are in both.
    QTest::newRow("apertura: SSN e propria") << "SP" << "" << "" << "" << QStringList{"D'Amico Carla", "Rossi Mario"};
    QTest::newRow("libera professione") << "L" << "" << "" << ""
                                        << QStringList{"Bianchi Dario", "Del_Bosco Gino", "rossini Anna"};
    QTest::newRow("SSN") << "S" << "" << "" << ""
                         << QStringList{"D'Amico Carla", "De%Santis Franco", "Delfino Hugo", "Èrcole Bruno", "Rossi Mario"};
    QTest::newRow("cessata") << "C" << "" << "" << "" << QStringList{"D'Amico Carla"};
    QTest::newRow("deceduti") << "D" << "" << "" << "" << QStringList{"Èrcole Bruno"};
    QTest::newRow("propria") << "P" << "" << "" << ""
                             << QStringList{"D'Amico Carla", "Rossi Mario", "Rossi Bianchi Elena", "rossini Anna"};
    // The two boxes ask for different values of the same field, so no patient can satisfy both.
    QTest::newRow("libera e SSN si escludono") << "LS" << "" << "" << "" << QStringList{};
    // Both bounds are inclusive: from 46 to 46 finds rossini, who reaches 46 on the test's own
    // day, and leaves out Rossi Mario, still 45.
    QTest::newRow("46 compiuti oggi") << "E" << "46" << "46" << "" << QStringList{"rossini Anna"};
    QTest::newRow("45, compleanno domani") << "E" << "45" << "45" << "" << QStringList{"Rossi Mario"};
    // Bianchi and De%Santis have no usable birth date, so an age bound leaves them out; Delfino is
    // out because he is still 17.
    QTest::newRow("da 18") << "E" << "18" << "" << ""
                           << QStringList{"D'Amico Carla", "Del_Bosco Gino", "Èrcole Bruno", "Rossi Mario",
                                          "Rossi Bianchi Elena", "rossini Anna"};
    // The blank typed before 17 must not alter the bound. Patients of unknown age are not counted
    // as young.
    QTest::newRow("fino a 17") << "E" << "" << " 17" << "" << QStringList{"Delfino Hugo"};
    // The age box without bounds selects nobody by itself, just as if no box were ticked.
    QTest::newRow("età vuote, sola casella") << "E" << "" << "" << "" << QStringList{};
    // Next to another box, an age without bounds sets no limit: the result is the same five
    // patients as the plain SSN row.
    QTest::newRow("età vuote con SSN") << "SE" << "" << "" << ""
                                       << QStringList{"D'Amico Carla", "De%Santis Franco", "Delfino Hugo", "Èrcole Bruno",
                                                      "Rossi Mario"};
    QTest::newRow("nessuna casella") << "" << "" << "" << "" << QStringList{};
    // With no box ticked the list stays empty even though "ros" would match three patients; the
    // search does not replace the filters.
    QTest::newRow("nessuna casella con ricerca") << "" << "" << "" << "ros" << QStringList{};
    // Of the three names starting with "ros", rossini is in private practice and Rossi Bianchi has
    // no value there, so only Rossi Mario remains.
    QTest::newRow("SSN con ricerca") << "S" << "" << "" << "ros" << QStringList{"Rossi Mario"};
}

// Starts from the opening state, applies one combination of boxes, ages and search text, then
// returns to the complete list to show that nothing of the filter is left behind.
void TestGestionePazienti::filtriGenerale()
{
    QFETCH(QString, caselle);
    QFETCH(QString, etaDa);
    QFETCH(QString, etaA);
    QFETCH(QString, cerca);
    QFETCH(QStringList, attesi);
    m_amb->impostaVariante(false);
    TfrmGestionePazienti f;
    f.show();
    QVERIFY(!f.gbCaratteristiche->isHidden());
    QVERIFY(f.RBTutti->isChecked());
    QVERIFY(f.DBAssisititiSSN->isChecked() && f.DBPropriaCompetenza->isChecked());
    QVERIFY(!f.DBEta->isEnabled() && !f.txtEtaDa->isEnabled());
    // Two boxes are already ticked at opening, yet the list is complete: they count only once
    // RBSeleziona is chosen.
    QCOMPARE(nominativi(f), kOrdineCompleto);

    // Has to come before the typing below: the age fields are disabled until then, and a disabled
    // widget ignores key events.
    f.RBSeleziona->setChecked(true);
    QVERIFY(f.DBEta->isEnabled() && f.txtEtaA->isEnabled());
    const std::pair<QChar, QCheckBox *> mappa[] = {
        {'L', f.DBLiberaProfessione}, {'S', f.DBAssisititiSSN}, {'C', f.DBCessataAssistenza},
        {'P', f.DBPropriaCompetenza}, {'D', f.DBDeceduto},      {'E', f.DBEta},
    };
    // Sets every box, not just the wanted ones, because SSN and "propria" start ticked and would
    // otherwise narrow the other rows.
    for (const auto &[lettera, casella] : mappa)
        casella->setChecked(caselle.contains(lettera));
    QTest::keyClicks(f.txtEtaDa, etaDa);
    QTest::keyClicks(f.txtEtaA, etaA);
    f.txtCerca->setText(cerca);
    // Checked before the list, since a failed query could leave it empty and look like a correct
    // result in the rows that expect no patient.
    QVERIFY2(f.ultimoErrore().isEmpty(), qPrintable(f.ultimoErrore()));
    QCOMPARE(nominativi(f), attesi);

    // Back to everybody.
    f.RBTutti->setChecked(true);
    f.txtCerca->clear();
    QCOMPARE(nominativi(f), kOrdineCompleto);
}

// The text is matched from the start of the field, ignoring case, and its characters stand for
// themselves even when SQL LIKE would treat them as wildcards.
void TestGestionePazienti::ricerca_data()
{
    QTest::addColumn<int>("campo");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QStringList>("attesi");
    // Positions of the two entries in cbCerca: name first, fiscal code second.
    const int nom = 0, cf = 1;
    QTest::newRow("prefisso") << nom << "ros" << QStringList{"Rossi Mario", "Rossi Bianchi Elena", "rossini Anna"};
    // A blank after the surname counts: "rossi " matches where the surname ends and the first name
    // or a second surname begins, but not "rossini".
    QTest::newRow("blank finale") << nom << "ROSSI " << QStringList{"Rossi Mario", "Rossi Bianchi Elena"};
    // The search runs on across surname and first name, so "rossi m" separates Mario from "Rossi
    // Bianchi".
    QTest::newRow("cognome e nome") << nom << "rossi m" << QStringList{"Rossi Mario"};
    QTest::newRow("senza accento") << nom << "erc" << QStringList{"Èrcole Bruno"};
    QTest::newRow("con accento") << nom << "È" << QStringList{"Èrcole Bruno"};
    QTest::newRow("apostrofo") << nom << "d'a" << QStringList{"D'Amico Carla"};
    // Read as a wildcard, "de%" would also find Del_Bosco and Delfino.
    QTest::newRow("percento letterale") << nom << "de%" << QStringList{"De%Santis Franco"};
    // Read as a wildcard, the underscore would match any letter and bring in Delfino as well.
    QTest::newRow("sottolineato letterale") << nom << "Del_" << QStringList{"Del_Bosco Gino"};
    // No surname begins with a percent sign; as a wildcard it would return everybody.
    QTest::newRow("solo percento") << nom << "%" << QStringList{};
    QTest::newRow("solo apostrofo") << nom << "'" << QStringList{};
    // Blanks alone are no search at all, so the complete list is expected.
    QTest::newRow("solo blank") << nom << "  " << kOrdineCompleto;
    QTest::newRow("codice fiscale") << cf << "rss" << QStringList{"Rossi Mario", "Rossi Bianchi Elena", "rossini Anna"};
    QTest::newRow("codice fiscale, una lettera") << cf << "r"
                                                 << QStringList{"Èrcole Bruno", "Rossi Mario", "Rossi Bianchi Elena", "rossini Anna"};
    // Several codes contain an 8 but none begins with it: the search does not look inside the
    // code.
    QTest::newRow("codice fiscale, una cifra") << cf << "8" << QStringList{};
    QTest::newRow("codice fiscale lungo") << cf << "dmccrl00" << QStringList{"D'Amico Carla"};
    // As a wildcard, "D_B" would match DLBGNI08H15H501B, the code of Del_Bosco.
    QTest::newRow("codice fiscale sottolineato") << cf << "D_B" << QStringList{};
    QTest::newRow("codice fiscale apostrofo") << cf << "'" << QStringList{};
}

// Types the text key by key, so the search is repeated on partial texts as it is for a user; only
// the final list is compared.
void TestGestionePazienti::ricerca()
{
    QFETCH(int, campo);
    QFETCH(QString, testo);
    QFETCH(QStringList, attesi);
    TfrmGestionePazienti f;
    f.show();
    QCOMPARE(f.cbCerca->count(), 2);
    QCOMPARE(f.cbCerca->itemText(1), QStringLiteral("Codice fiscale"));
    f.cbCerca->setCurrentIndex(campo);
    QTest::keyClicks(f.txtCerca, testo);
    QVERIFY2(f.ultimoErrore().isEmpty(), qPrintable(f.ultimoErrore()));
    QCOMPARE(nominativi(f), attesi);
}

// altraChiusa tells whether another open window must be closed. That happens when the current
// patient changes, including from none (0) to one, and not when the same patient is chosen again.
void TestGestionePazienti::seleziona_data()
{
    QTest::addColumn<int>("corrente");
    QTest::addColumn<QString>("riga");
    QTest::addColumn<int>("modo");  // 0 button, 1 Enter, 2 double click
    QTest::addColumn<int>("attesoCorrente");
    QTest::addColumn<bool>("altraChiusa");
    QTest::newRow("altro paziente, pulsante") << 1 << "rossini Anna" << 0 << 2 << true;
    QTest::newRow("altro paziente, Invio") << 0 << "Bianchi Dario" << 1 << 5 << true;
    QTest::newRow("altro paziente, doppio clic") << 1 << "Delfino Hugo" << 2 << 9 << true;
    QTest::newRow("stesso paziente") << 2 << "rossini Anna" << 0 << 2 << false;
    // An empty name asks for a list without rows: choosing must then leave the patient, the other
    // window and the list as they are.
    QTest::newRow("elenco vuoto") << 1 << "" << 0 << 1 << false;
}

void TestGestionePazienti::seleziona()
{
    QFETCH(int, corrente);
    QFETCH(QString, riga);
    QFETCH(int, modo);
    QFETCH(int, attesoCorrente);
    QFETCH(bool, altraChiusa);
    MessaggiScriptati messaggi;
    ImpostaPazienteCorrente(corrente);
    // A plain top-level window carrying the name of a patient window, to see whether changing
    // patient closes it.
    QWidget altra;
    altra.setObjectName(QStringLiteral("frmVisite"));
    altra.show();
    TfrmGestionePazienti f;
    f.show();
    // No patient matches this text, so the grid has no row to choose.
    if (riga.isEmpty())
        f.txtCerca->setText(QStringLiteral("nessuno così"));
    else
        selezionaRiga(f, riga);

    if (modo == 1) {
        QTest::keyClick(f.GridPazienti, Qt::Key_Return);
    } else if (modo == 2) {
        // visualRect() is in viewport coordinates, so the clicks below go to the viewport and not
        // to the grid itself.
        const QPoint centro = f.GridPazienti->visualRect(f.GridPazienti->currentIndex()).center();
        // A double click is a press, a release and the second press.
        QTest::mouseClick(f.GridPazienti->viewport(), Qt::LeftButton, {}, centro);
        QTest::mouseDClick(f.GridPazienti->viewport(), Qt::LeftButton, {}, centro);
    } else {
        f.SBEdit->click();
    }
    QCOMPARE(IDPazienteCorrente(), attesoCorrente);
    QCOMPARE(altra.isVisible(), !altraChiusa);
    // A successful choice closes the list even when the patient was already the current one; only
    // the empty list stays open.
    QCOMPARE(f.isVisible(), riga.isEmpty());
    QVERIFY(messaggi.mostrati().isEmpty());
}

void TestGestionePazienti::nuovo_data()
{
    QTest::addColumn<bool>("confermato");
    QTest::newRow("confermato") << true;
    QTest::newRow("abbandonato") << false;
}

// The registry opens on a new patient; the list keeps its search and shows
// the patient it made current.
void TestGestionePazienti::nuovo()
{
    QFETCH(bool, confermato);
    MessaggiScriptati messaggi;
    ImpostaPazienteCorrente(2);
    QWidget altra;
    altra.setObjectName(QStringLiteral("frmVisite"));
    altra.show();
    QList<bool> aperture;
    // Takes the place of the registry window. When confirmed, it does what saving a new patient
    // would do: inserts the row, updates its keys and makes the patient current.
    AgganciPaziente().apriAnagrafica = [&](bool inModifica, int) {
        aperture << inModifica;
        if (!confermato)
            return;
        QSqlQuery q(frmDatiStile->cnCartellaClinica());
        QVERIFY(q.exec("INSERT INTO Anagrafica (Cognome, Nome, TDP) VALUES ('Rossetti', 'Zeno', 1)"));
        const int id = q.lastInsertId().toInt();
        QSqlDatabase db = frmDatiStile->cnCartellaClinica();
        // The INSERT above leaves out the key columns such as ChiaveCognome, so they are brought
        // up to date before the patient is made current.
        QVERIFY(AggiornaChiaviPazienti(db, id, nullptr));
        ImpostaPazienteCorrente(id);
    };
    TfrmGestionePazienti f;
    f.show();
    QTest::keyClicks(f.txtCerca, QStringLiteral("ros"));
    selezionaRiga(f, QStringLiteral("rossini Anna"));
    f.SBNew->click();
    // The function refers to local variables of this test, so it is removed before the first check
    // that could return early.
    AgganciPaziente().apriAnagrafica = nullptr;

    // Opened exactly once, and with false: as a new patient, not to change an existing one.
    QCOMPARE(aperture, QList<bool>{false});
    // The other window is closed in both rows, even when the registration is abandoned and the
    // current patient stays 2.
    QVERIFY(!altra.isVisible());
    QCOMPARE(f.txtCerca->text(), QStringLiteral("ros"));
    // Rossetti comes first because "rosse" sorts before "rossi".
    const QStringList attesi = confermato
        ? QStringList{"Rossetti Zeno", "Rossi Mario", "Rossi Bianchi Elena", "rossini Anna"}
        : QStringList{"Rossi Mario", "Rossi Bianchi Elena", "rossini Anna"};
    QCOMPARE(nominativi(f), attesi);
    // Nine patients are seeded, so the next id is 10. If abandoned, both the current patient and
    // the selected row stay on rossini, id 2.
    QCOMPARE(IDPazienteCorrente(), confermato ? 10 : 2);
    QCOMPARE(f.IDPazienteSelezionato(), confermato ? 10 : 2);
    QVERIFY(f.isVisible());
    QVERIFY(messaggi.mostrati().isEmpty());
}

// attesoCorrente is 0 only where the deleted patient was the current one; deleting somebody else
// leaves the current patient alone. The search "rossi m" reduces the list to a single row, so
// deleting it empties the list.
void TestGestionePazienti::elimina_data()
{
    QTest::addColumn<QString>("cerca");
    QTest::addColumn<QString>("riga");
    QTest::addColumn<int>("risposta");
    QTest::addColumn<int>("corrente");
    QTest::addColumn<int>("attesoCorrente");
    QTest::addColumn<bool>("eliminato");
    QTest::newRow("il paziente corrente") << "" << "Rossi Mario" << int(mrYes) << 1 << 0 << true;
    QTest::newRow("un altro paziente") << "" << "Rossi Mario" << int(mrYes) << 2 << 2 << true;
    QTest::newRow("annullato") << "" << "Rossi Mario" << int(mrNo) << 1 << 1 << false;
    QTest::newRow("l'ultima riga, corrente") << "rossi m" << "Rossi Mario" << int(mrYes) << 1 << 0 << true;
    QTest::newRow("l'ultima riga, non corrente") << "rossi m" << "Rossi Mario" << int(mrYes) << 2 << 2 << true;
}

void TestGestionePazienti::elimina()
{
    QFETCH(QString, cerca);
    QFETCH(QString, riga);
    QFETCH(int, risposta);
    QFETCH(int, corrente);
    QFETCH(int, attesoCorrente);
    QFETCH(bool, eliminato);
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    // Two appointments for the patient to be deleted and one for patient 2, so the counts also
    // show a deletion that takes too much.
    QVERIFY(q.exec("INSERT INTO Appuntamenti (Titolo, IDPaziente) VALUES ('a', 1), ('b', 1), ('c', 2)"));
    QVERIFY(q.exec("INSERT INTO AnagraficaTelefono (IDPaziente, Numero) VALUES (1, '0612345')"));
    QVERIFY(QDir().mkpath(CartellaRefertiTestuali()));
    // The report's name begins with the patient's id: 1_7.txt must go with patient 1, while
    // 2_8.txt must remain.
    const QString referto = CartellaRefertiTestuali() + QStringLiteral("/1_7.txt");
    const QString altroReferto = CartellaRefertiTestuali() + QStringLiteral("/2_8.txt");
    QVERIFY(ScriviFile(referto, "x") && ScriviFile(altroReferto, "y"));
    // His photo in two formats (the setting changed meanwhile), another's.
    const QStringList foto{CartellaFotoAnagrafe() + QStringLiteral("/1.Jpg"), CartellaFotoAnagrafe() + QStringLiteral("/1.png")};
    const QString altraFoto = CartellaFotoAnagrafe() + QStringLiteral("/2.png");
    for (const QString &f : foto)
        QVERIFY(ScriviFile(f, "foto"));
    QVERIFY(ScriviFile(altraFoto, "foto"));

    ImpostaPazienteCorrente(corrente);
    TfrmGestionePazienti f;
    f.show();
    f.txtCerca->setText(cerca);
    selezionaRiga(f, riga);
    MessaggiScriptati messaggi;
    // Queued before the click, because the question is asked and answered while click() is still
    // running.
    messaggi.accoda(risposta);
    f.SBDel->click();
    QCOMPARE(messaggi.testi(), QStringList{QStringLiteral("Vuoi eliminare il paziente selezionato?")});
    QCOMPARE(int(messaggi.mostrati().constFirst().tipo), int(mtConfirmation));
    QCOMPARE(messaggi.mostrati().constFirst().pulsanti, Pulsanti(mbYes | mbNo));

    // After a yes, the patient, the linked rows, the reports and the photos must all be gone;
    // after a no, all of them must still be there.
    QCOMPARE(righe("SELECT COUNT(*) FROM Anagrafica WHERE IDPaziente = 1"), eliminato ? 0 : 1);
    QCOMPARE(righe("SELECT COUNT(*) FROM Appuntamenti WHERE IDPaziente = 1"), eliminato ? 0 : 2);
    QCOMPARE(righe("SELECT COUNT(*) FROM Appuntamenti WHERE IDPaziente = 2"), 1);
    // His phones go with him (every table of patient rows does).
    QCOMPARE(righe("SELECT COUNT(*) FROM AnagraficaTelefono WHERE IDPaziente = 1"), eliminato ? 0 : 1);
    QCOMPARE(QFile::exists(referto), !eliminato);
    QVERIFY(QFile::exists(altroReferto));
    for (const QString &f : foto)
        QCOMPARE(QFile::exists(f), !eliminato);
    QVERIFY(QFile::exists(altraFoto));
    QCOMPARE(IDPazienteCorrente(), attesoCorrente);
    QCOMPARE(nominativi(f).contains(QStringLiteral("Rossi Mario")), !eliminato);
    const bool restanti = !nominativi(f).isEmpty();
    // The list is left empty only if the deletion took place and the search had reduced it to that
    // one patient.
    QCOMPARE(restanti, !(eliminato && !cerca.isEmpty()));
    QCOMPARE(f.IDPazienteSelezionato() > 0, restanti);
    QVERIFY(f.isVisible());
    if (restanti)
        return;

    // An empty list: selecting and deleting do nothing; without a current
    // patient the list will not close.
    messaggi.svuota();
    f.SBDel->click();
    f.SBEdit->click();
    QVERIFY(messaggi.mostrati().isEmpty());
    // After the deletion the current patient is either 2, and the window closes, or 0, and it
    // refuses with the message checked below.
    QCOMPARE(f.close(), attesoCorrente > 0);
    QCOMPARE(messaggi.testi(), attesoCorrente > 0 ? QStringList() : QStringList{QStringLiteral("E' necessario selezionare un paziente !")});
}

void TestGestionePazienti::chiusuraSenzaPaziente_data()
{
    QTest::addColumn<int>("corrente");
    QTest::addColumn<bool>("chiusa");
    QTest::newRow("nessun paziente") << 0 << false;
    QTest::newRow("paziente corrente") << 3 << true;
}

// close() returns false when the window refuses. The message must appear in that case only; with a
// current patient the window closes silently.
void TestGestionePazienti::chiusuraSenzaPaziente()
{
    QFETCH(int, corrente);
    QFETCH(bool, chiusa);
    ImpostaPazienteCorrente(corrente);
    TfrmGestionePazienti f;
    f.show();
    MessaggiScriptati messaggi;
    QCOMPARE(f.close(), chiusa);
    QCOMPARE(messaggi.testi(), chiusa ? QStringList() : QStringList{QStringLiteral("E' necessario selezionare un paziente !")});
}

// Follows the list inside the real main window: opened at start-up, refused closing, brought back
// by the command, patient chosen, program ended.
void TestGestionePazienti::attraversoLaFinestraPrincipale()
{
    AnnullaRegistrazioni();
    // A copy of the start-up steps, taken before CollegaCartellaClinica() and put back at the end
    // so that the other tests do not find them changed.
    const auto fasiPrima = Fasi();
    CollegaCartellaClinica();
    MessaggiScriptati messaggi;
    ImpostaPazienteCorrente(0);
    {
        TfrmPrincipale principale;
        // The global points to a local object, so it is cleared again before the block ends and
        // the window is destroyed.
        frmPrincipale = &principale;
        principale.setGeometry(0, 0, 1200, 900);
        principale.show();

        // The start-up step opens the list a moment after the window shows.
        QVERIFY(Fasi().avviaTimer);
        Fasi().avviaTimer();
        // The list does not open within the call itself, so the check keeps the event loop running
        // until it appears.
        QTRY_VERIFY(principale.FinestraAperta(QLatin1String(kFrmGestionePazienti)));
        auto *lista = qobject_cast<TfrmGestionePazienti *>(principale.FinestraAperta(QLatin1String(kFrmGestionePazienti)));
        QVERIFY(lista);
        auto *sub = qobject_cast<QMdiSubWindow *>(lista->parentWidget());
        QVERIFY(sub);
        QCOMPARE(principale.areaMdi()->subWindowList().size(), 1);

        // No patient yet: the list stays.
        QVERIFY(!sub->close());
        QCOMPARE(messaggi.testi(), QStringList{QStringLiteral("E' necessario selezionare un paziente !")});

        // The command brings the same window to front.
        principale.acGestionePazienti->trigger();
        QCOMPARE(principale.areaMdi()->subWindowList().size(), 1);

        // QPointer becomes null when the widget is destroyed, which lets the test see that
        // choosing a patient really removes this window.
        QPointer<QWidget> altra = principale.ApriFinestraUnica(QLatin1String(kFrmVisite), [] { return new QWidget; });
        principale.acGestionePazienti->trigger();
        lista = qobject_cast<TfrmGestionePazienti *>(principale.FinestraAperta(QLatin1String(kFrmGestionePazienti)));
        QVERIFY(lista);
        selezionaRiga(*lista, QStringLiteral("Rossi Mario"));
        lista->SBEdit->click();
        QCOMPARE(IDPazienteCorrente(), 1);
        // The windows may go only when the event loop runs again, so both checks wait for it.
        QTRY_VERIFY(!principale.FinestraAperta(QLatin1String(kFrmGestionePazienti)));
        QTRY_VERIFY(!altra);
        // The status bar shows first name and then surname, after a blank, unlike the list's
        // "Rossi Mario".
        QCOMPARE(principale.pannelloStato(0)->text(), QStringLiteral(" Mario Rossi"));

        // At the end of the program the list closes without a patient too.
        principale.acGestionePazienti->trigger();
        QVERIFY(principale.FinestraAperta(QLatin1String(kFrmGestionePazienti)));
        // With no current patient, closing only the list was refused above; closing the whole
        // program must succeed without a message.
        ImpostaPazienteCorrente(0);
        messaggi.svuota();
        QVERIFY(principale.close());
        QVERIFY(messaggi.testi().isEmpty());
        frmPrincipale = nullptr;
    }
    Fasi() = fasiPrima;
    AnnullaRegistrazioni();
}

// Prints to a PDF file and reads its text back, so the check covers the produced page and not just
// the data handed to the report.
void TestGestionePazienti::stampaInPdf()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext non installato");
    const QString pdf = m_amb->radice() + QStringLiteral("/elenco.pdf");
    SimulaStampanti({QStringLiteral("Ufficio")});
    // Whatever printer is asked for, the print goes to a PDF file in the test's own folder.
    // cleanup() removes this factory.
    ImpostaFabbricaStampante([&](const QString &) {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return p;
    });
    MessaggiScriptati messaggi;
    TfrmGestionePazienti f;
    f.show();
    QTest::keyClicks(f.txtCerca, QStringLiteral("ros"));
    f.SBPrint->click();
    QVERIFY(messaggi.mostrati().isEmpty());
    QVERIFY(QFile::exists(pdf));

    QProcess p;
    // -layout keeps the columns of the page side by side, and the final dash sends the text to
    // standard output, where it is read below.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString testo = QString::fromUtf8(p.readAllStandardOutput());
    for (const char *atteso : {"Elenco Pazienti", "Nominativo", "Codice fiscale", "Indirizzo", "Rossi Bianchi Elena",
                               "Rossi Mario", "rossini Anna", "RSSMRA80H16H501X", "Via Mario 1", "Pagina 1 di 1"})
        QVERIFY2(testo.contains(QString::fromUtf8(atteso)), atteso);
    // He does not match "ros": the print holds the patients found by the search, not the whole
    // archive.
    QVERIFY(!testo.contains(QStringLiteral("Bianchi Dario")));
    // Names come in the order of the list: by surname, then first name.
    QVERIFY(testo.indexOf(QStringLiteral("Rossi Mario")) < testo.indexOf(QStringLiteral("Rossi Bianchi")));
}

void TestGestionePazienti::eliminazioneDopoUnaModificaAltrove_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("nominativo");
    QTest::addColumn<QString>("altrove");   // what another workstation writes after the list showed the patient
    QTest::addColumn<bool>("eliminato");

    // Template for the changes to patient 1; each row puts its own assignment in place of %1.
    const QString rossi = "UPDATE Anagrafica SET %1 WHERE IDPaziente = 1";
    QTest::newRow("nessuno altrove") << 1 << "Rossi Mario" << "" << true;
    // A patient already gone is not treated as a successful deletion: the user is warned, as for a
    // changed one.
    QTest::newRow("cancellato altrove") << 1 << "Rossi Mario" << "DELETE FROM Anagrafica WHERE IDPaziente = 1" << false;
    QTest::newRow("nome cambiato altrove") << 1 << "Rossi Mario" << rossi.arg("Nome = 'Marco'") << false;
    QTest::newRow("data di nascita cambiata altrove") << 1 << "Rossi Mario" << rossi.arg("data_nascita = '1980-06-17'") << false;
    QTest::newRow("codice fiscale cambiato altrove")
        << 1 << "Rossi Mario" << rossi.arg("ASL_codice_fiscale = 'RSSMRA80H17H501X'") << false;
    // Only what the list shows tells the user whom he is deleting.
    QTest::newRow("colonna non mostrata cambiata altrove") << 1 << "Rossi Mario" << rossi.arg("Note = 'nota di B'") << true;
    // The values compared are the stored ones, whatever their form.
    QTest::newRow("nascita con l'ora") << 4 << "D'Amico Carla" << "" << true;
    // In SQL, NULL compared with NULL by = is not true, so a missing birth date must be recognised
    // as unchanged for this deletion to go through.
    QTest::newRow("senza data di nascita") << 5 << "Bianchi Dario" << "" << true;
    QTest::newRow("data di nascita vuota") << 7 << "De%Santis Franco" << "" << true;
}

// Another workstation deletes or changes the patient after the list showed
// him: the deletion writes nothing, names him, and the list shows the
// patients as they are now.
void TestGestionePazienti::eliminazioneDopoUnaModificaAltrove()
{
    QFETCH(int, id);
    QFETCH(QString, nominativo);
    QFETCH(QString, altrove);
    QFETCH(bool, eliminato);
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    QVERIFY(q.prepare("INSERT INTO Appuntamenti (Titolo, IDPaziente) VALUES ('a', ?), ('b', ?)"));
    q.addBindValue(id);
    q.addBindValue(id);
    QVERIFY(q.exec());
    // Joins the fields into one text, such as "Rossi Mario|1980-06-16|RSSMRA80H16H501X|-".
    // COALESCE is needed because joining a NULL makes the whole text NULL; the dash marks a
    // missing value.
    const QString anagrafica = QString("SELECT COALESCE(Cognome, '') || ' ' || COALESCE(Nome, '') || '|' || COALESCE(data_nascita, '-')"
                                       " || '|' || ASL_codice_fiscale || '|' || COALESCE(Note, '-') FROM Anagrafica WHERE IDPaziente = %1")
                                   .arg(id);
    // Reads the archive again at each call and returns "assente" when the patient is not there, so
    // the states before and after can be compared as plain texts.
    const auto riga = [&] {
        QSqlQuery r(frmDatiStile->cnCartellaClinica());
        return r.exec(anagrafica) && r.next() ? r.value(0).toString() : QStringLiteral("assente");
    };

    TfrmGestionePazienti f;
    f.show();
    selezionaRiga(f, nominativo);
    QCOMPARE(f.IDPazienteSelezionato(), id);
    // The change comes after the list has read and selected the patient, so the window still holds
    // the old values when the deletion is asked for.
    if (!altrove.isEmpty()) {
        AltraPostazione altra(frmDatiStile->cnCartellaClinica());
        QVERIFY2(altra.esegui(altrove), qPrintable(altra.errore()));
    }
    // Taken after the other workstation's change and before the deletion: a refused deletion must
    // leave exactly this.
    const QString dopoAltrove = riga();
    MessaggiScriptati messaggi;
    messaggi.accoda(mrYes);
    f.SBDel->click();

    const QString appuntamenti = QString("SELECT COUNT(*) FROM Appuntamenti WHERE IDPaziente = %1").arg(id);
    if (eliminato) {
        QCOMPARE(messaggi.testi(), QStringList{QStringLiteral("Vuoi eliminare il paziente selezionato?")});
        QCOMPARE(riga(), QStringLiteral("assente"));
        QCOMPARE(righe(appuntamenti), 0);
        QVERIFY(!nominativi(f).contains(nominativo));
        return;
    }
    // The question is asked first, and the warning comes only after the yes.
    QCOMPARE(messaggi.mostrati().size(), 2);
    const auto &avviso = messaggi.mostrati().last();
    QCOMPARE(avviso.tipo, mtWarning);
    QVERIFY2(avviso.testo.startsWith("Impossibile eliminare il paziente «" + nominativo + "»: "), qPrintable(avviso.testo));
    QVERIFY2(avviso.testo.contains("un'altra postazione"), qPrintable(avviso.testo));
    QCOMPARE(riga(), dopoAltrove);
    // The appointments stay too: a refused deletion must not remove the linked rows and then stop
    // at the patient.
    QCOMPARE(righe(appuntamenti), 2);
    QVERIFY(f.isVisible());
    // The list now shows the patient as the other workstation left him.
    QCOMPARE(nominativi(f).contains(nominativo), dopoAltrove.startsWith(nominativo + '|'));
}

// The patient list stays open on the secretary's screen while the
// physician registers a worker and deletes another on his workstation: the
// list shows both at the next look at the archive, the cursor staying on
// the worker she was on (or on the same place when he is the one deleted).
void TestGestionePazienti::registratiSuUnAltraPostazione()
{
    m_amb->impostaVariante(true);
    TfrmGestionePazienti f;
    f.show();
    selezionaRiga(f, QStringLiteral("Èrcole Bruno"));
    // The check is called by hand before the first change and after each one, so the test does not
    // depend on when it would run by itself.
    OsservatoreArchivio::istanza().controlla();
    {
        AltraPostazione medico(frmDatiStile->cnCartellaClinica());
        // This row is written directly by the other workstation, so it supplies ChiaveCognome
        // itself; "abate" puts it at the top of the list.
        QVERIFY2(medico.esegui("INSERT INTO Anagrafica (Nome, Cognome, ChiaveCognome, Maschio, TDP, IDMedico)"
                               " VALUES ('Zeno', 'Abate', 'abate', 1, 1, 1)"),
                 qPrintable(medico.errore()));
    }
    OsservatoreArchivio::istanza().controlla();
    QCOMPARE(nominativi(f).first(), QStringLiteral("Abate Zeno"));
    QCOMPARE(nominativi(f).size(), kOrdineCompleto.size() + 1);
    // The selection follows the patient and not the row: with Abate inserted above, Èrcole moves
    // from row 5 to row 6.
    QCOMPARE(f.IDPazienteSelezionato(), 3);

    const int riga = f.GridPazienti->currentIndex().row();
    {
        AltraPostazione medico(frmDatiStile->cnCartellaClinica());
        QVERIFY2(medico.esegui("DELETE FROM Anagrafica WHERE IDPaziente = 3"), qPrintable(medico.errore()));
    }
    OsservatoreArchivio::istanza().controlla();
    QVERIFY(!nominativi(f).contains(QStringLiteral("Èrcole Bruno")));
    // With the selected patient gone the cursor keeps its place: row 6 now holds Rossi Mario, who
    // came after Èrcole.
    QCOMPARE(f.GridPazienti->currentIndex().row(), riga);
}

// The list is printed on the printer of the certificates and documents.
// That printer is no longer installed and none is the default: the print
// asks once; the printer chosen becomes the kind's printer, in the settings
// as in the ini file, and the next print (of this list or of any other
// document of the kind) goes there without asking. Cancelled, nothing is
// printed or kept, and the next print asks again.
void TestGestionePazienti::stampanteChiestaUnaVolta_data()
{
    QTest::addColumn<bool>("conferma");
    QTest::newRow("scelta") << true;
    QTest::newRow("annullata") << false;
}

void TestGestionePazienti::stampanteChiestaUnaVolta()
{
    QFETCH(bool, conferma);
    SimulaStampanti({QStringLiteral("Ufficio"), QStringLiteral("Etichette")}, QString());
    // Set in memory only, without writing the ini file, so the two can differ at this point.
    gConfig->StampanteCertificati = QStringLiteral("Laser Rimossa");
    // Reopens the ini file at each call, so it tells what was really stored and not what gConfig
    // holds.
    const auto salvata = [] {
        return IniFile(TConfig::NomeFileIni())
            .leggiStringa(QStringLiteral("Impostazioni"), QStringLiteral("StampanteCertificati"), QString());
    };
    // The stored value before printing; after a cancelled request the file must still contain this
    // one.
    const QString prima = salvata();
    MessaggiScriptati messaggi;
    TfrmGestionePazienti f;
    f.show();
    QString domanda;
    // Registered before the click, because the dialog blocks click() until one of its buttons is
    // pressed.
    QuandoModale([&](QWidget *dialogo) {
        auto *testo = dialogo->findChild<QLabel *>(QStringLiteral("lbRichiesta"));
        QVERIFY(testo);
        domanda = testo->text();
        auto *elenco = dialogo->findChild<QComboBox *>(QStringLiteral("cbStampanti"));
        QVERIFY(elenco);
        // The printer is chosen in both rows, so the cancelled one shows that a choice made in the
        // dialog and then abandoned is not kept.
        elenco->setCurrentIndex(elenco->findText(QStringLiteral("Etichette")));
        for (auto *b : dialogo->findChildren<QPushButton *>())
            if (b->text() == (conferma ? QStringLiteral("Stampa") : QStringLiteral("Annulla")))
                QTest::mouseClick(b, Qt::LeftButton);
    });
    f.SBPrint->click();
    QVERIFY2(messaggi.mostrati().isEmpty(), qPrintable(messaggi.testi().join('\n')));
    QVERIFY2(domanda.contains(QStringLiteral("\"Laser Rimossa\"")), qPrintable(domanda));
    QVERIFY2(domanda.contains(QStringLiteral("sarà memorizzata come stampante dei certificati e dei documenti")),
             qPrintable(domanda));
    // Memory and file are checked separately: after a confirmation both hold the new printer;
    // after a cancellation each keeps its own earlier value.
    QCOMPARE(gConfig->StampanteCertificati, conferma ? QStringLiteral("Etichette") : QStringLiteral("Laser Rimossa"));
    QCOMPARE(salvata(), conferma ? QStringLiteral("Etichette") : prima);
    QCOMPARE(StampeRicevute().size(), conferma ? 1 : 0);

    // The next print: a question asked again is counted and cancelled.
    {
        DialoghiRifiutati domande;
        f.SBPrint->click();
        QCOMPARE(domande.contati(), conferma ? 0 : 1);
    }
    const QList<StampaRicevuta> ricevute = StampeRicevute();
    // Two prints if the printer was chosen, the second one without a question; none if both
    // requests were cancelled.
    QCOMPARE(ricevute.size(), conferma ? 2 : 0);
    for (const StampaRicevuta &r : ricevute)
        QCOMPARE(r.stampante, QStringLiteral("Etichette"));
    RipristinaStampantiDiSistema();
}

// Supplies main() with the application object the widgets need. The moc file is included after it
// because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(TestGestionePazienti)
#include "tst_gestionepazienti.moc"
