// The clinical record as drawn for the current patient of a real archive:
// the cover page and every section, read back from the PDF with pdftotext
// and, for colours and positions, from the writer's pages.
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Cartelle.h"
#include "core/esiti/RefertoTestuale.h"
#include "core/farmaci/ArchivioFarmaci.h"
#include "core/pazienti/PazienteCorrente.h"
#include "core/stampa/ReportDatiStile.h"
#include "core/stampa/ReportWriter.h"
#include "platform/Orologio.h"
#include "record/CollegamentiCartella.h"
#include "record/stampacartella/StampaCartella.h"
#include "AmbienteTest.h"
#include "ArchivioDiProva.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTextDocument>
#include <QtTest>

namespace {

// Reads one value from the clinical record database: the first column of the first row. A query
// that fails, or that finds no row, ends the whole run through qFatal, so callers use the result
// without testing it. A NULL comes back as a null QVariant, which toString() turns into an empty
// string.
QVariant valoreLetto(const QString &sql)
{
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    if (!q.exec(sql) || !q.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0);
}

// Only the sections named; every other box unticked.
SezioniCartella solo(std::initializer_list<bool SezioniCartella::*> sezioni)
{
    SezioniCartella s;
    // The pointers to members let a single loop untick every section. A section added to
    // SezioniCartella has to be added here too, or it would keep its default value in each test
    // that asks for other sections only.
    for (bool SezioniCartella::*c :
         {&SezioniCartella::Anagrafica, &SezioniCartella::Esenzioni, &SezioniCartella::Problemi,
          &SezioniCartella::Vaccinazioni, &SezioniCartella::Terapie, &SezioniCartella::Esiti, &SezioniCartella::Visite,
          &SezioniCartella::FisiologicaGenerale, &SezioniCartella::AbitudiniDiVita, &SezioniCartella::Lavorativa,
          &SezioniCartella::Handicap, &SezioniCartella::Allergologica, &SezioniCartella::Ginecologica,
          &SezioniCartella::PatologicaRemota, &SezioniCartella::Familiare, &SezioniCartella::Sportiva})
        s.*c = false;
    // This flag is no section of its own: with it off, no title that begins with "Anamnesi" is
    // printed, as ordineEdEdizione checks. It stays on here so that a single history section named
    // by the caller can appear.
    s.Anamnesi = true;
    for (bool SezioniCartella::*c : sezioni)
        s.*c = true;
    return s;
}

// The section titles in the order in which the record prints them. ordineEdEdizione walks the list
// and looks for each title after the one before it, so the order matters; it also picks out the
// history sections by their "Anamnesi" prefix.
const QStringList kTitoliSezioni{
    "Dati Anagrafici", "Esenzioni", "Anamnesi Fisiologica Generale", "Anamnesi Sportiva",
    "Anamnesi Abitudini di Vita", "Anamnesi Ginecologica-Ostetrica", "Anamnesi Handicap", "Anamnesi Lavorativa",
    "Anamnesi Allergologica", "Anamnesi Patologica Remota", "Anamnesi Familiare", "Vaccinazioni",
    "Problemi del Paziente", "Visite", "Terapie in Corso", "Esiti degli Esami"};

} // namespace

// Each test writes rows for patient 1 with SQL, draws the chosen sections through stampa() or
// semplice(), and looks for the expected labels and values in the text of the PDF. What plain text
// cannot show, such as colour, position or double blanks, is read from the drawing operations kept
// in m_w. The global state is set up by init() and taken down by cleanup() around every test
// function and data row.
class TestStampaCartella : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void copertina();
    void pazienteSenzaDati();
    void anagraficaPerEdizione_data();
    void anagraficaPerEdizione();
    void vaccinazioni();
    void problemi();
    void antropometria_data();
    void antropometria();
    void pressione_data();
    void pressione();
    void visiteInOrdine();
    void esitiDallaDataInizio_data();
    void esitiDallaDataInizio();
    void esitoFuoriNormaInRosso();
    void esitoCompostoUnaVolta();
    void esitoConMultimediaEReferto();
    void tabellaMancante();
    void elencoBit_data();
    void elencoBit();
    void abitudiniDiVita();
    void sportHandicapLavoro();
    void ginecologica();
    void patologicaRemota();
    void familiare();
    void esenzioni();
    void ordineEdEdizione_data();
    void ordineEdEdizione();
    void terapie_data();
    void terapie();
    void nessunaTerapiaInCorso();
    void allergie();

private:
    // Draws and returns the PDF's text (pages separated by form feeds); the
    // writer stays in m_w for the tests that look at colours.
    QString stampa(const SezioniCartella &sezioni);
    // simplified() turns every run of blanks, line ends and form feeds into one blank, so an
    // expected string may run across lines, such as a title followed by its first item. Page
    // limits and double blanks are lost: tests that need them use stampa() or m_w.
    QString semplice(const SezioniCartella &sezioni) { return stampa(sezioni).simplified(); }
    void preparaEsami();
    // A row of each section of the record for patient 1.
    void riempiTutto();
    // Writes drugs into the catalogue file, as its import would.
    void farmaci(const QStringList &righe);
    static QString lookup(const QString &tabella, int id, const QString &campo = QStringLiteral("Descrizione"),
                          const QString &chiave = QStringLiteral("ID"));

    // Owns the test environment, including the folder under radice() where the PDF is written. It
    // is made anew by init() and released last in cleanup().
    std::unique_ptr<AmbienteTest> m_amb;
    // Holds the pages of the latest stampa() call only, since each call replaces it. Read it after
    // drawing.
    TReportWriter m_w;
};

void TestStampaCartella::init()
{
    // The printed text is read back with this external program, so a machine without it skips the
    // tests instead of failing them.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext non installato");
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    // The clock is fixed because the record depends on the current day: a therapy begun on
    // 05/03/2024 for 10 days ends on 15/03/2024 and still counts as current. Moving this date
    // changes the results expected in terapie_data().
    ImpostaOrologio(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    const int bergamo = frmDatiStile->IDComuneDaNome(QStringLiteral("Bergamo"));
    const int milano = frmDatiStile->IDComuneDaNome(QStringLiteral("Milano"));
    // Both IDs go into the rows below and come back in print as town and province, such as
    // "Bergamo (BG)". Without them the address checks would fail far from the cause.
    QVERIFY(bergamo > 0 && milano > 0);
    // The physician shown at the top of the cover. The name is stored in two columns and printed
    // with the surname first, "Dott. Verdi Luca".
    esegui(QStringLiteral("INSERT INTO Medici (IDMedico, UserName, Titolo, Nome, Cognome, Indirizzo, Numero, CAP, IDCitta,"
                          " Telefono) VALUES (1, 'verdi', 'Dott.', 'Luca', 'Verdi', 'Corso Italia', '3', '24121', %1,"
                          " '035 123456')")
               .arg(bergamo));
    // The row must exist before the physician is selected. The global is set by hand here, and
    // cleanup() puts it back to 0.
    IDMedicoCorrente = 1;
    QVERIFY(frmDatiStile->SelezionaMedico(1));
    // The patient is born in Bergamo and lives in Milano, so a mix-up of the two towns would show
    // in the registry. The birth date also feeds the age at vaccination, and the sex feeds the
    // ideal weight.
    esegui(QStringLiteral("INSERT INTO Anagrafica (IDPaziente, Nome, Cognome, Maschio, data_nascita, ID_Citta_Nascita,"
                          " Residenza_indirizzo, Residenza_numero, Residenza_CAP, Residenza_ID_Citta, Professione, TDP)"
                          " VALUES (1, 'Mario', 'Rossi', 1, '1980-05-20', %1, 'Via Roma', '12', '20121', %2,"
                          " 'Tornitore', 1)")
               .arg(bergamo)
               .arg(milano));
    // DisegnaCartellaClinica takes no patient argument: it draws whoever is current. A test that
    // changes the sex before checking the ideal weight calls this again after its UPDATE.
    QVERIFY(ImpostaPazienteCorrente(1));
}

void TestStampaCartella::cleanup()
{
    // An invalid date-time removes the fixed time set in init(), so the clock setting does not
    // outlive the test.
    ImpostaOrologio(QDateTime());
    IDMedicoCorrente = 0;
    // This object holds the connections to the archive, so it goes before m_amb, which opened the
    // archive. The pointer is a global and is set to null so that nothing reaches the deleted
    // object; deleting it when it is already null does nothing.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

// Draws the sections, saves the PDF under the test folder and returns what pdftotext reads from
// it. An empty string means that one of these steps failed, so a test that only looks for missing
// text should first make sure that the result is not empty.
QString TestStampaCartella::stampa(const SezioniCartella &sezioni)
{
    // A new writer for each drawing: pages left from an earlier call would otherwise mix with the
    // new ones in the tests that walk through m_w.
    m_w = TReportWriter();
    QString errore;
    if (!DisegnaCartellaClinica(m_w, sezioni, &errore)) {
        // The reason for the failure goes only to the test log. tabellaMancante calls
        // DisegnaCartellaClinica directly because it needs the message itself.
        qWarning("%s", qPrintable(errore));
        return QString();
    }
    const QString file = m_amb->radice() + QStringLiteral("/cartella.pdf");
    if (!SalvaReportPDF(m_w, file))
        return QString();
    QProcess p;
    // "-layout" keeps the text arranged as on the page, so that a label stays next to its value,
    // and the final "-" sends the text to standard output instead of to a file.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    // The wait also returns false when the process could not be started, so both that case and a
    // run of over 30 seconds end in an empty string.
    if (!p.waitForFinished(30000))
        return QString();
    // pdftotext writes UTF-8 by default, which matters for labels such as "Età Insorgenza" and
    // "Caffè".
    return QString::fromUtf8(p.readAllStandardOutput());
}

void TestStampaCartella::copertina()
{
    // With no section named, only the cover is left, which must come out as a single page.
    const QString testo = stampa(solo({}));
    // pdftotext closes each page with a form feed, so a one-page document splits into the page and
    // an empty tail. SkipEmptyParts drops the tail and makes the number of parts equal to the
    // number of pages.
    const QStringList pagine = testo.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QCOMPARE(pagine.size(), 1);
    const QString prima = pagine.first().simplified();
    for (const char *atteso : {"Dott. Verdi Luca", "Corso Italia, 3", "24121 Bergamo (BG)", "Tel. 035 123456",
                               "Cartella Clinica", "del Paziente", "Mario Rossi", "Clinora - www.velmora.it"})
        QVERIFY2(prima.contains(QString::fromUtf8(atteso)), qPrintable(QString::fromUtf8(atteso) + "\n" + prima));
    // The physician's block, then the titles in that order, the footer last.
    QVERIFY(prima.indexOf(QStringLiteral("Dott. Verdi Luca")) < prima.indexOf(QStringLiteral("Cartella Clinica")));
    QVERIFY(prima.indexOf(QStringLiteral("del Paziente")) < prima.indexOf(QStringLiteral("Mario Rossi")));
    QVERIFY(prima.indexOf(QStringLiteral("Mario Rossi")) < prima.indexOf(QStringLiteral("Clinora")));

    // The green frame round the printable area; the title at 11 cm, centred.
    const auto &ops = m_w.operazioni(0);
    // The frame is taken to be the first rectangle drawn on the cover. Another rectangle drawn
    // before it would be the one checked here.
    const auto cornice = std::find_if(ops.begin(), ops.end(), [](const OperazioneReport &op) {
        return std::holds_alternative<OpReport::Rettangolo>(op);
    });
    // Stops the test before the iterator is dereferenced when the page has no rectangle.
    QVERIFY(cornice != ops.end());
    const auto &r = std::get<OpReport::Rettangolo>(*cornice);
    QCOMPARE(r.penna.colore, QColor(0, 255, 0));
    QCOMPARE(r.penna.larghezza, 30.0);
    // An invalid colour stands for no fill: only the outline is drawn.
    QVERIFY(!r.riempimento.isValid());
    // Measures are in centimetres on an A4 sheet of 21.0 by 29.7. Margins of 0.8 at the sides, 1.0
    // above and 2.0 below give a frame from (0.8, 1.0) to (20.2, 27.7).
    QCOMPARE(r.rettangolo, QRectF(QPointF(0.8, 1.0), QPointF(21.0 - 0.8, 29.7 - 2.0)));
    // The wording was already checked in the PDF text, so this loop deals with place and style
    // only. The title sits at x = 10.5, half of 21.0, and is centred on that point; the footer
    // starts from (19.7, 27.2), half a centimetre inside the lower right corner of the frame.
    for (const OperazioneReport &op : ops)
        if (const auto *t = std::get_if<OpReport::Testo>(&op)) {
            if (t->testo == QLatin1String("Cartella Clinica")) {
                QCOMPARE(t->punto, QPointF(10.5, 11.0));
                QCOMPARE(t->allineamento, AllineamentoTesto::Centro);
                QVERIFY(t->carattere.grassetto);
                QCOMPARE(t->carattere.punti, 20.0);
            }
            if (t->testo.startsWith(QLatin1String("Clinora")))
                QCOMPARE(t->punto, QPointF(21.0 - 0.8 - 0.5, 29.7 - 2.0 - 0.5));
        }
}

void TestStampaCartella::pazienteSenzaDati()
{
    // Every box ticked, nothing in the record: the registry, and the
    // outcomes' heading, which is printed in any case.
    const QString testo = stampa(SezioniCartella());
    QVERIFY(!testo.isEmpty());
    const QStringList pagine = testo.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    // The cover and one page that holds both remaining headings. Sections without rows must not
    // add blank pages.
    QCOMPARE(pagine.size(), 2);
    const QString seconda = pagine.at(1).simplified();
    for (const QString &titolo : kTitoliSezioni) {
        const bool atteso = titolo == QLatin1String("Dati Anagrafici") || titolo == QLatin1String("Esiti degli Esami");
        // Comparing the two booleans checks both directions at once: the two expected titles must
        // be there and all the others must be missing.
        QVERIFY2(seconda.contains(titolo) == atteso, qPrintable(titolo));
    }
    // No header or page number after the cover.
    QVERIFY(!seconda.contains(QStringLiteral("Clinora")));
    QVERIFY(!seconda.contains(QStringLiteral("Pagina")));
}

void TestStampaCartella::anagraficaPerEdizione_data()
{
    QTest::addColumn<bool>("occupazionale");
    QTest::newRow("medicina del lavoro") << true;
    QTest::newRow("medicina generale") << false;
}

void TestStampaCartella::anagraficaPerEdizione()
{
    QFETCH(bool, occupazionale);
    // The edition is chosen before drawing, because the record reads it while it decides which
    // items to print.
    m_amb->impostaVariante(occupazionale);
    esegui("UPDATE Anagrafica SET ID_Grado_istruzione = 2 WHERE IDPaziente = 1");
    // The text is read from the list instead of being written here, so a change of wording in the
    // list does not break the test. It must not be empty, or the check below would match on the
    // label alone.
    const QString grado = valoreLetto("SELECT Descrizione FROM ListaGradoIstruzione WHERE ID = 2").toString();
    QVERIFY(!grado.isEmpty());
    const QString t = semplice(solo({&SezioniCartella::Anagrafica}));
    for (const char *atteso : {"Dati Anagrafici", "Paziente: Mario Rossi", "Data di Nascita: 20/05/1980",
                               "Comune di Nascita: Bergamo (BG)", "Indirizzo: Via Roma 12",
                               "Comune: 20121 Milano (MI)"})
        QVERIFY2(t.contains(QString::fromUtf8(atteso)), qPrintable(QString::fromUtf8(atteso) + "\n" + t));
    // Profession and education are printed in the general practice edition only. In the
    // occupational one they must be missing although both are stored, and the comparison with
    // !occupazionale covers the two cases.
    QCOMPARE(t.contains(QStringLiteral("Professione: Tornitore")), !occupazionale);
    QCOMPARE(t.contains(QStringLiteral("Grado di istruzione: ") + grado), !occupazionale);
    // An unknown state of birth prints nothing.
    QVERIFY(!t.contains(QStringLiteral("Stato di Nascita")));
}

void TestStampaCartella::vaccinazioni()
{
    const QString vaccino = valoreLetto("SELECT Nome FROM ListaVaccini WHERE IDVaccino = 1").toString();
    const QString altro = valoreLetto("SELECT Nome FROM ListaVaccini WHERE IDVaccino = 2").toString();
    const QString terzo = valoreLetto("SELECT Nome FROM ListaVaccini WHERE IDVaccino = 3").toString();
    const QString dose = valoreLetto("SELECT Descrizione FROM ListaDosiVaccinazione WHERE IDNumeroDoseVaccinazione = 1")
                             .toString();
    const QString reazione = valoreLetto("SELECT Descrizione FROM ListaReazioniVaccinazione"
                                    " WHERE IDReazioneVaccinazione = 1").toString();
    // Every string contains the empty string, so an empty name here would let the checks below
    // pass without proving anything.
    QVERIFY(!vaccino.isEmpty() && !altro.isEmpty() && !terzo.isEmpty() && !dose.isEmpty() && !reazione.isEmpty());
    // Done at 43 years and 9 months; one not done; one whose vaccine is no
    // longer in the list; one in progress.
    esegui("INSERT INTO Vaccinazioni (IDVaccinazione, IDPaziente, IDVaccino, Stato, DataEffettuata, Note) VALUES"
           " (1, 1, 1, 2, '2024-02-25', 'Ben tollerata'), (2, 1, 2, 0, NULL, NULL), (3, 1, 999, 2, '2023-01-01', NULL),"
           " (4, 1, 3, 1, NULL, NULL)");
    // The first dose has all its fields filled in. The second uses dose number 77, which the list
    // does not have, and leaves the lot and the reaction NULL.
    esegui("INSERT INTO \"Somministrazioni Vaccinazioni\" (IDVaccinazione, IDNumeroDose, NomeVaccino,"
           " DataSomministrazione, NumeroLotto, IDReazioneVaccinazione, ReazioneLocale) VALUES"
           " (1, 1, 'Boostrix', '2024-02-25', 'L123', 1, 0), (4, 77, 'Engerix', '2024-01-10', NULL, NULL, 0)");
    // The age printed is the one on the day of the vaccination. From 20/05/1980 to 25/02/2024 the
    // patient has turned 43 (on 20/05/2023), and nine more full months end on 20/02/2024, hence
    // "43 anni e 9 mesi".
    const QString t = semplice(solo({&SezioniCartella::Vaccinazioni}));
    QVERIFY2(t.contains(QStringLiteral("Vaccinazioni")), qPrintable(t));
    for (const QString &atteso :
         {vaccino, QStringLiteral("Stato: Effettuata"), QStringLiteral("Data: 25/02/2024"),
          QStringLiteral("Anni: 43 anni e 9 mesi"), QStringLiteral("Note: Ben tollerata"),
          QStringLiteral("Somministrazione ") + dose + QStringLiteral(" dose"), QStringLiteral("Nome Vaccino: Boostrix"),
          QStringLiteral("Data Somm.: 25/02/2024"), QStringLiteral("Lotto N.: L123"),
          QStringLiteral("Reazione: ") + reazione, QStringLiteral("Reazione Locale: No"), terzo,
          QStringLiteral("Stato: In corso"), QStringLiteral("Somministrazione dose")})
        QVERIFY2(t.contains(atteso), qPrintable(atteso + "\n" + t));
    // State 0, not done, keeps the vaccine out of the print altogether, name included.
    QVERIFY(!t.contains(altro));
    // Vaccine 999 has no entry in the list, so the whole row is dropped; its date is the only
    // trace by which it could be recognised.
    QVERIFY(!t.contains(QStringLiteral("01/01/2023")));
    // A dose number not in the list leaves two blanks between the words.
    bool dueSpazi = false;
    // The operations are searched because semplice() would have reduced the two blanks to one. The
    // text has to match exactly, so a single blank would leave the flag false.
    for (int p = 0; p < m_w.numeroPagine(); ++p)
        for (const OperazioneReport &op : m_w.operazioni(p))
            if (const auto *x = std::get_if<OpReport::Testo>(&op))
                dueSpazi |= x->testo == QLatin1String("Somministrazione  dose");
    QVERIFY(dueSpazi);
}

void TestStampaCartella::problemi()
{
    const QString stato = valoreLetto("SELECT Descrizione FROM ListaStatoPatologia WHERE ID = 2").toString();
    // The classification of the diseases is reached through another connection than the patient's
    // record, so a code and the problem that uses it are never joined in one query here.
    QSqlQuery q(frmDatiStile->cnStandards());
    // A real code is picked at run time, the lowest ID with hafigli = 0, so the test relies on no
    // particular code or description.
    QVERIFY(q.exec("SELECT ID, Descrizione FROM PatologieCIM WHERE hafigli = 0 ORDER BY ID LIMIT 1") && q.next());
    const int cim = q.value(0).toInt();
    const QString descrizione = q.value(1).toString();
    // Two problems with the same state: one with a code that exists, and one with 99999999, which
    // has no description to print.
    esegui(QStringLiteral("INSERT INTO \"Problemi Correnti\" (IDPaziente, IDCodiceCIM, DataInsorgenza, IDStato, Note)"
                          " VALUES (1, %1, '2019-04-01', 2, 'In terapia'), (1, 99999999, '2018-01-01', 2, 'Sparito')")
               .arg(cim));
    const QString t = semplice(solo({&SezioniCartella::Problemi}));
    for (const QString &atteso : {QStringLiteral("Problemi del Paziente"), descrizione,
                                  QStringLiteral("Data Insorgenza: 01/04/2019"), QStringLiteral("Stato: ") + stato,
                                  QStringLiteral("Note: In terapia")})
        QVERIFY2(t.contains(atteso), qPrintable(atteso + "\n" + t));
    // A code no longer in the classification prints nothing.
    QVERIFY(!t.contains(QStringLiteral("Sparito")));
    QVERIFY(!t.contains(QStringLiteral("01/01/2018")));
}

void TestStampaCartella::antropometria_data()
{
    QTest::addColumn<int>("maschio");
    QTest::addColumn<QVariant>("peso");
    QTest::addColumn<QVariant>("altezza");
    QTest::addColumn<QStringList>("attesi");
    QTest::addColumn<QStringList>("assenti");
    // The BMI is weight over height in metres squared: 70 / (1.70 x 1.70) = 24.22. The Lorentz
    // weight for a man is height - 100 - (height - 150) / 4, here 70 - 5 = 65, and "Scontamento"
    // is the actual weight less that, 5 Kg.
    QTest::newRow("uomo 170 cm, 70 kg")
        << 1 << QVariant(70.0) << QVariant(170)
        << QStringList{"Peso: 70,00 Kg", "Altezza: 170 cm", "BMI: 24,22", "Peso di Lorentz: 65 Kg",
                       "Scontamento : 5 Kg"}
        << QStringList{};
    // For a woman the last term is divided by 2 instead of 4: 70 - 20 / 2 = 60, so the same weight
    // is 10 Kg above it. The BMI does not depend on sex.
    QTest::newRow("donna 170 cm, 70 kg")
        << 0 << QVariant(70.0) << QVariant(170)
        << QStringList{"BMI: 24,22", "Peso di Lorentz: 60 Kg", "Scontamento : 10 Kg"} << QStringList{};
    // A case with fractions: 71 - 21 / 4 = 65.75, and 70.3 - 65.75 = 4.55. It also shows the
    // number format: a decimal comma, two fixed decimals for the weight ("70,30"), and decimals in
    // the derived weights only when they are needed ("65,75" here, "65" above).
    QTest::newRow("uomo 171 cm, 70,3 kg")
        << 1 << QVariant(70.3) << QVariant(171)
        << QStringList{"Peso: 70,30 Kg", "BMI: 24,04", "Peso di Lorentz: 65,75 Kg", "Scontamento : 4,55 Kg"}
        << QStringList{};
    // Without a weight neither the BMI nor the ideal weight is printed, even though the latter
    // could be worked out from the height alone.
    QTest::newRow("senza peso") << 1 << QVariant() << QVariant(170) << QStringList{"Altezza: 170 cm"}
                                << QStringList{"Peso", "BMI", "Lorentz", "Scontamento"};
    QTest::newRow("senza altezza") << 1 << QVariant(70.0) << QVariant() << QStringList{"Peso: 70,00 Kg"}
                                   << QStringList{"Altezza", "BMI", "Lorentz"};
}

void TestStampaCartella::antropometria()
{
    QFETCH(int, maschio);
    QFETCH(QVariant, peso);
    QFETCH(QVariant, altezza);
    QFETCH(QStringList, attesi);
    QFETCH(QStringList, assenti);
    // The UPDATE has no WHERE because init() leaves a single patient in the table.
    esegui(QStringLiteral("UPDATE Anagrafica SET Maschio = %1").arg(maschio));
    // Loads the patient again after the change of sex, which decides the divisor in the Lorentz
    // formula.
    QVERIFY(ImpostaPazienteCorrente(1));
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    // Bound values let a null QVariant from the data row reach the table as NULL, the "not
    // measured" case.
    q.prepare("INSERT INTO Visite (IDPaziente, DataVisita, Peso, Altezza) VALUES (1, '2024-01-10', ?, ?)");
    q.addBindValue(peso);
    q.addBindValue(altezza);
    QVERIFY(q.exec());
    const QString t = semplice(solo({&SezioniCartella::Visite}));
    QVERIFY2(t.contains(QStringLiteral("Visita del 10/01/2024")), qPrintable(t));
    for (const QString &a : attesi)
        QVERIFY2(t.contains(a), qPrintable(a + "\n" + t));
    // The absent labels are searched from the visit onwards, so that words on the cover cannot
    // disturb the check. The title was found just above, so indexOf() cannot give -1 here.
    const QString visita = t.mid(t.indexOf(QStringLiteral("Visita del")));
    for (const QString &a : assenti)
        QVERIFY2(!visita.contains(a), qPrintable(a + "\n" + t));
}

void TestStampaCartella::pressione_data()
{
    QTest::addColumn<QVariant>("minima");
    QTest::addColumn<QVariant>("massima");
    QTest::addColumn<int>("braccio");
    QTest::addColumn<int>("posizione");
    QTest::addColumn<QStringList>("attesi");
    // Systolic (maximum) first.
    QTest::newRow("seduta, destro") << QVariant(80) << QVariant(130) << 0 << 0
                                    << QStringList{"Pressione: 130/80", "Braccio: Destro", "Posizione: Seduta"};
    QTest::newRow("supina, sinistro") << QVariant(85) << QVariant(140) << 1 << 1
                                      << QStringList{"Pressione: 140/85", "Braccio: Sinistro", "Posizione: Supina"};
    // One value is enough to print the pressure. The slash stays in its place, so "120/" is a lone
    // maximum and "/75" in the next case a lone minimum.
    QTest::newRow("in piedi, solo massima") << QVariant() << QVariant(120) << 0 << 2
                                            << QStringList{"Pressione: 120/", "Posizione: In piedi"};
    QTest::newRow("solo minima") << QVariant(75) << QVariant() << 0 << 0 << QStringList{"Pressione: /75"};
    // Arm and position are stored all the same, with codes that have a text of their own, to prove
    // that they are not printed without a value they refer to.
    QTest::newRow("senza valori") << QVariant() << QVariant() << 1 << 2 << QStringList{};
}

void TestStampaCartella::pressione()
{
    QFETCH(QVariant, minima);
    QFETCH(QVariant, massima);
    QFETCH(int, braccio);
    QFETCH(int, posizione);
    QFETCH(QStringList, attesi);
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    // The heart rate is filled in for every case. It gives the visit something to print even when
    // there is no pressure, and finding it proves that the visit was drawn before anything is
    // declared missing.
    q.prepare("INSERT INTO Visite (IDPaziente, DataVisita, PressioneArteriosaMin, PressioneArteriosaMax, IDBraccio,"
              " IDPosizionePressione, FrequenzaCardiaca) VALUES (1, '2024-01-10', ?, ?, ?, ?, 72)");
    q.addBindValue(minima);
    q.addBindValue(massima);
    q.addBindValue(braccio);
    q.addBindValue(posizione);
    QVERIFY(q.exec());
    const QString t = semplice(solo({&SezioniCartella::Visite}));
    QVERIFY2(t.contains(QStringLiteral("Freq. Cardiaca: 72")), qPrintable(t));
    for (const QString &a : attesi)
        QVERIFY2(t.contains(a), qPrintable(a + "\n" + t));
    if (attesi.isEmpty()) {
        // Neither value: no lone "/", no arm, no position.
        QVERIFY2(!t.contains(QStringLiteral("Pressione")), qPrintable(t));
        QVERIFY(!t.contains(QStringLiteral("Braccio")));
        QVERIFY(!t.contains(QStringLiteral("Posizione")));
    }
}

void TestStampaCartella::visiteInOrdine()
{
    // The type of visit is checked here under the occupational edition. Periodicity 0 is printed
    // as "Preventiva" and 3 as "Periodica".
    m_amb->impostaVariante(true);
    // The rows go in out of order on purpose. Expected are visit 3, of 2021, then 4 and 5, which
    // share a date and follow their IDVisita.
    esegui("INSERT INTO Visite (IDVisita, IDPaziente, DataVisita, IDPeriodicitaVisita, Sintomi, EsameObiettivo,"
           " Conclusioni) VALUES (5, 1, '2023-06-01', 3, 'Tosse', 'Torace normale', 'Idoneo'),"
           " (3, 1, '2021-02-01', 0, NULL, NULL, NULL), (4, 1, '2023-06-01', 0, NULL, NULL, NULL)");
    const QString t = semplice(solo({&SezioniCartella::Visite}));
    const qsizetype prima = t.indexOf(QStringLiteral("Visita del 01/02/2021"));
    // The type is part of the searched text because the date alone cannot tell visits 4 and 5
    // apart.
    const qsizetype seconda = t.indexOf(QStringLiteral("Visita del 01/06/2023 Tipo Visita: Preventiva"));
    const qsizetype terza = t.indexOf(QStringLiteral("Visita del 01/06/2023 Tipo Visita: Periodica"));
    QVERIFY2(prima >= 0 && prima < seconda && seconda < terza, qPrintable(t));
    // The three texts belong to visit 5, the last one printed, so they must follow its title. A
    // text that is missing gives -1 and fails the same comparison.
    for (const char *atteso : {"Sintomi: Tosse", "Esame obiettivo: Torace normale", "Conclusioni: Idoneo"})
        QVERIFY2(t.indexOf(QString::fromUtf8(atteso)) > terza, atteso);
}

void TestStampaCartella::preparaEsami()
{
    // The exams shared by the outcome tests: 90001 is a single numeric one, 90002 is made up of
    // 90003 (numeric) and 90004 (text), 90010 is in category 2 and 90011 in category 3, the
    // specialist visits. Nothing is printed for them until a test adds outcomes.
    esegui("INSERT INTO Prestazioni (CodicePrestazione, Descrizione, TipoPrestazione, IDCategoria, TipoValore, IDUDM)"
           " VALUES (90001, 'Glicemia', 'S', 1, 'N', NULL), (90002, 'Emocromo', 'C', 1, 'A', NULL),"
           " (90003, 'Emoglobina', 'S', 1, 'N', NULL), (90004, 'Formula', 'S', 1, 'A', NULL),"
           " (90010, 'Elettrocardiogramma', 'S', 2, 'A', NULL), (90011, 'Visita cardiologica', 'S', 3, 'A', NULL)");
    esegui("INSERT INTO \"Prestazioni Composte-Singole\" (CodiceComposta, CodiceSingola) VALUES (90002, 90003),"
           " (90002, 90004)");
    // Normal ranges: 70 to 110 for 90001 and 12 to 17 for 90003. The colour tests count on these
    // rows being applied to the patient set up in init(), so a change of his sex or birth date may
    // affect them.
    esegui("INSERT INTO \"Valori di Riferimento\" (CodicePrestazione, Sesso, IDClasseEta, TipoIntervallo, ValoreMin,"
           " ValoreMax) VALUES (90001, 'E', 1, 'M', 70, 110), (90003, 'E', 1, 'M', 12, 17)");
}

void TestStampaCartella::esitiDallaDataInizio_data()
{
    QTest::addColumn<QDate>("inizio");
    QTest::addColumn<QStringList>("stampati");  // in this order
    QTest::addColumn<QStringList>("esclusi");
    // The start date is included: the outcome of the 15th is printed and that of the 14th is not.
    // Once a start date is set, an outcome without a date is left out as well.
    QTest::newRow("dal 15/01/2024")
        << QDate(2024, 1, 15) << QStringList{"Data Esito: 20/02/2024", "Data Esito: 15/01/2024"}
        << QStringList{"Data Esito: 14/01/2024", "Senza data"};
    // A null QDate means no limit. The outcomes run from the newest to the oldest, and the one
    // without a date comes last.
    QTest::newRow("senza data di inizio")
        << QDate() << QStringList{"Data Esito: 20/02/2024", "Data Esito: 15/01/2024", "Data Esito: 14/01/2024",
                                  "Senza data"}
        << QStringList{};
}

void TestStampaCartella::esitiDallaDataInizio()
{
    QFETCH(QDate, inizio);
    QFETCH(QStringList, stampati);
    QFETCH(QStringList, esclusi);
    preparaEsami();
    // Inserted from the oldest to the newest, the reverse of the order expected in print. The
    // fifth belongs to patient 2 and falls after every start date used, so only the patient filter
    // can keep it out.
    esegui("INSERT INTO \"Esiti Generici\" (IDEsitoGen, CodicePrestazione, DataEsito, IDPaziente) VALUES"
           " (1, 90010, '2024-01-14', 1), (2, 90010, '2024-01-15', 1), (3, 90010, '2024-02-20', 1),"
           " (4, 90011, NULL, 1), (5, 90010, '2024-03-01', 2)");
    // The folder of the text reports has to exist before a report is saved in it.
    QDir().mkpath(CartellaRefertiTestuali());
    QTextDocument referto;
    // Outcome 4 has no date to search for, so the text of its report serves as its mark in the
    // print. The report is tied to the outcome by the ID passed to SalvaRefertoTestuale.
    referto.setPlainText(QStringLiteral("Senza data"));
    QString errore;
    QVERIFY2(SalvaRefertoTestuale(&referto, 4, &errore), qPrintable(errore));
    SezioniCartella s = solo({&SezioniCartella::Esiti});
    s.DataInizio = inizio;
    const QString t = semplice(s);
    QVERIFY2(t.contains(QStringLiteral("Esiti degli Esami")), qPrintable(t));
    // Starts at -1 so that a match at position 0 would count. A missing text also gives -1, which
    // is never greater than dopo, so one comparison checks both presence and order.
    qsizetype dopo = -1;
    for (const QString &a : stampati) {
        const qsizetype i = t.indexOf(a);
        QVERIFY2(i > dopo, qPrintable(a + "\n" + t));
        dopo = i;
    }
    for (const QString &e : esclusi)
        QVERIFY2(!t.contains(e), qPrintable(e + "\n" + t));
    // Another patient's outcome never shows.
    QVERIFY(!t.contains(QStringLiteral("01/03/2024")));
}

void TestStampaCartella::esitoFuoriNormaInRosso()
{
    preparaEsami();
    esegui("INSERT INTO \"Esiti Generici\" (IDEsitoGen, CodicePrestazione, DataEsito, IDPaziente) VALUES"
           " (1, 90001, '2024-02-01', 1), (2, 90001, '2024-02-02', 1)");
    // With a range of 70 to 110, 140 is out and 95 is in. The outcome and its value share
    // IDEsitoGen.
    esegui("INSERT INTO \"Esiti Laboratorio\" (IDEsitoGen, CodicePrestazione, ValoreNumerico) VALUES"
           " (1, 90001, 140), (2, 90001, 95)");
    const QString t = semplice(solo({&SezioniCartella::Esiti}));
    QVERIFY2(t.contains(QStringLiteral("Glicemia")), qPrintable(t));
    QVERIFY2(t.contains(QStringLiteral("Esito: 140")), qPrintable(t));
    QVERIFY2(t.contains(QStringLiteral("Esito: 95")), qPrintable(t));
    // A default QColor is invalid and equals neither red nor black, so a value that was never
    // drawn fails the comparisons below.
    QColor colore140, colore95, coloreData;
    for (int p = 0; p < m_w.numeroPagine(); ++p)
        for (const OperazioneReport &op : m_w.operazioni(p))
            if (const auto *x = std::get_if<OpReport::Testo>(&op)) {
                // The value is drawn as a text of its own, apart from its label, and is matched
                // whole: "140" here, not "Esito: 140".
                if (x->testo == QLatin1String("140"))
                    colore140 = x->colore;
                if (x->testo == QLatin1String("95"))
                    colore95 = x->colore;
                if (x->testo == QLatin1String("01/02/2024"))
                    coloreData = x->colore;
            }
    QCOMPARE(colore140, QColor(255, 0, 0));
    QCOMPARE(colore95, QColor(Qt::black));
    // 01/02/2024 is the date of the outcome that is out of range. It stays black, so the red is
    // confined to the value.
    QCOMPARE(coloreData, QColor(Qt::black));
}

void TestStampaCartella::esitoCompostoUnaVolta()
{
    preparaEsami();
    esegui("INSERT INTO \"Esiti Generici\" (IDEsitoGen, CodicePrestazione, DataEsito, IDPaziente) VALUES"
           " (1, 90002, '2024-02-01', 1)");
    // Both components hang on the one generic outcome of the composite exam. The number goes in
    // ValoreNumerico and the text in ValoreAltro.
    esegui("INSERT INTO \"Esiti Laboratorio\" (IDEsitoGen, CodicePrestazione, ValoreNumerico, ValoreAltro) VALUES"
           " (1, 90003, 11.5, NULL), (1, 90004, NULL, 'Nella norma')");
    const QString t = semplice(solo({&SezioniCartella::Esiti}));
    // The composite exam gives its name once as the heading, and each component follows with its
    // own name as the label.
    QCOMPARE(t.count(QStringLiteral("Emocromo")), 1);
    QVERIFY2(t.contains(QStringLiteral("Emoglobina: 11,5")), qPrintable(t));
    QVERIFY2(t.contains(QStringLiteral("Formula: Nella norma")), qPrintable(t));
    // "Data Esito:" contains "Esito:", so the negative lookbehind leaves the date out of the
    // search. What must be missing is the plain "Esito:" label of a single exam.
    QVERIFY(!t.contains(QRegularExpression(QStringLiteral("(?<!Data )Esito:"))));
    bool rosso = false;
    // 11.5 is below the minimum of 12, so this covers the lower limit, while
    // esitoFuoriNormaInRosso covers the upper one. The flag starts false, and a value that was not
    // drawn fails too.
    for (int p = 0; p < m_w.numeroPagine(); ++p)
        for (const OperazioneReport &op : m_w.operazioni(p))
            if (const auto *x = std::get_if<OpReport::Testo>(&op); x && x->testo == QLatin1String("11,5"))
                rosso = x->colore == QColor(255, 0, 0);
    QVERIFY(rosso);
}

void TestStampaCartella::esitoConMultimediaEReferto()
{
    preparaEsami();
    esegui("INSERT INTO \"Esiti Generici\" (IDEsitoGen, CodicePrestazione, DataEsito, IDPaziente) VALUES"
           " (1, 90010, '2024-02-01', 1), (2, 90011, '2024-02-02', 1)");
    // Outcome 1 has two items of type 'I' and one of type 'A', which are counted together as 3.
    // Outcome 2 has one as well, but its exam is in category 3.
    esegui("INSERT INTO \"Esiti Multimediali\" (IDEsitoGen, TipoMM) VALUES (1, 'I'), (1, 'I'), (1, 'A'), (2, 'I')");
    QDir().mkpath(CartellaRefertiTestuali());
    QTextDocument referto;
    referto.setPlainText(QStringLiteral("Ritmo sinusale regolare"));
    QString errore;
    QVERIFY2(SalvaRefertoTestuale(&referto, 1, &errore), qPrintable(errore));
    const QString t = semplice(solo({&SezioniCartella::Esiti}));
    QVERIFY2(t.contains(QStringLiteral("Esiti MM in archivio: 3")), qPrintable(t));
    QVERIFY2(t.contains(QStringLiteral("Referto: Ritmo sinusale regolare")), qPrintable(t));
    // A specialist visit (category 3) does not count its media.
    QCOMPARE(t.count(QStringLiteral("Esiti MM in archivio")), 1);
    QVERIFY(t.contains(QStringLiteral("Visita cardiologica")));
}

void TestStampaCartella::tabellaMancante()
{
    // The missing table makes the query of the section fail. The drawing must then return false
    // and name the table in its message, not print a record with a silent gap.
    esegui("DROP TABLE Visite");
    TReportWriter w;
    QString errore;
    QVERIFY(!DisegnaCartellaClinica(w, solo({&SezioniCartella::Visite}), &errore));
    QVERIFY2(errore.contains(QStringLiteral("Visite")), qPrintable(errore));
}

// Reads the text that a code stands for from the lookup database, so the tests expect whatever the
// lists hold. Table and columns are put in double quotes as identifiers, and the ID is inserted as
// a number. A missing row or an empty text ends the run, because an empty expected text would be
// found anywhere.
QString TestStampaCartella::lookup(const QString &tabella, int id, const QString &campo, const QString &chiave)
{
    QSqlQuery q(frmDatiStile->cnLookups());
    if (!q.exec(QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE \"%3\" = %4").arg(campo, tabella, chiave).arg(id))
        || !q.next())
        qFatal("%s %d: %s", qPrintable(tabella), id, qPrintable(q.lastError().text()));
    const QString testo = q.value(0).toString();
    if (testo.isEmpty())
        qFatal("%s %d vuoto", qPrintable(tabella), id);
    return testo;
}

void TestStampaCartella::elencoBit_data()
{
    QTest::addColumn<int>("valore");
    QTest::newRow("nessun bit") << 0;
    // 5 is binary 101, so bits 0 and 2 are set. Bit n stands for the list entry with ID n + 1,
    // which gives entries 1 and 3.
    QTest::newRow("bit 0 e 2") << 5;
}

void TestStampaCartella::elencoBit()
{
    QFETCH(int, valore);
    // The note on Alvo is stored in both cases, and IDSonno is 0, a check list with nothing
    // ticked. AIDO is not given a value at all and is expected as "No".
    esegui(QStringLiteral("INSERT INTO AnamnesiFisiologicaGenerale (IDPaziente, IDAlvo, NoteAlvo, IDSonno,"
                          " IDGruppoSanguigno, AssociatoAVIS) VALUES (1, %1, 'Regolare', 0, 1, 1)")
               .arg(valore));
    const QString t = semplice(solo({&SezioniCartella::FisiologicaGenerale}));
    QVERIFY2(t.contains(QStringLiteral("Anamnesi Fisiologica Generale")), qPrintable(t));
    // The blood group is always there; the empty check list never.
    QVERIFY2(t.contains(QStringLiteral("Gruppo Sanguigno: ") + lookup(QStringLiteral("ListaGruppoSanguigno"), 1)),
             qPrintable(t));
    QVERIFY(t.contains(QStringLiteral("Associato AVIS: Si")));
    QVERIFY(t.contains(QStringLiteral("Associato AIDO: No")));
    QVERIFY(!t.contains(QStringLiteral("Sonno")));
    // With no bit set the whole item disappears, and the stored note goes with it.
    if (valore == 0) {
        QVERIFY(!t.contains(QStringLiteral("Alvo")));
        QVERIFY(!t.contains(QStringLiteral("Regolare")));
        return;
    }
    // The ticked entries come in ID order, separated by a comma and a blank, with the note after
    // them.
    const QString atteso = QStringLiteral("Alvo Tipo: ") + lookup(QStringLiteral("ListaStatiAlvo"), 1)
                           + QStringLiteral(", ") + lookup(QStringLiteral("ListaStatiAlvo"), 3)
                           + QStringLiteral(" Note: Regolare");
    QVERIFY2(t.contains(atteso), qPrintable(atteso + "\n" + t));
}

void TestStampaCartella::abitudiniDiVita()
{
    // Tobacco smoked (code 2), no coffee (code 1) whatever the cups say.
    esegui("INSERT INTO AnamnesiAbitudiniDiVita (ID, IDPaziente, IDTipoConsumoTabacco, SigaretteGG,"
           " DataInizioConsumoTabacco, IDTipoConsumoCaffe, CaffeGG, IDTipoConsumoVino, BicchieriVinoGG,"
           " FlagEtilismo, pastiGG) VALUES (7, 1, 2, 10, '1999-01-01', 1, 3, 2, 2, 0, 3)");
    esegui("INSERT INTO AnamnesiAbitudinidiVitaStupefacenti (IDAnamnesi, IDStupefacente, DataInizio,"
           " NumeroTentatividiSmettere) VALUES (7, 1, '2001-05-01', 2)");
    const QString t = semplice(solo({&SezioniCartella::AbitudiniDiVita}));
    const QString consumo = QStringLiteral("ListaConsumoSostanzeNocive");
    // Labels are compared letter for letter with the printed ones, so a label changed in the
    // report has to be changed here too. In the coffee item the word "Alcol", the next group's
    // title, follows at once, which proves that the 3 cups stored are not printed between them.
    for (const QString &atteso :
         {QStringLiteral("Anamnesi Abitudini di Vita"), QStringLiteral("Tabacco"),
          QStringLiteral("Comsumo: ") + lookup(consumo, 2), QStringLiteral("Data Inizio: 01/01/1999"),
          QStringLiteral("Sigarette/g: 10"), QStringLiteral("Caffè Consumo Caffè: ") + lookup(consumo, 1) + " Alcol",
          QStringLiteral("Consumo di Vino: ") + lookup(consumo, 2), QStringLiteral("Bicc/g: 2"),
          QStringLiteral("Etilismo: No"), QStringLiteral("Pasti/g: 3"), QStringLiteral("Stupefacenti"),
          QStringLiteral("Stupefacente: ") + lookup(QStringLiteral("ListaStupefacenti"), 1),
          QStringLiteral("Data Inizio: 01/05/2001"), QStringLiteral("Tentativi di Smettere: 2")})
        QVERIFY2(t.contains(atteso), qPrintable(atteso + "\n" + t));
    QVERIFY(!t.contains(QStringLiteral("Caffe/g")));
}

void TestStampaCartella::sportHandicapLavoro()
{
    // The second sport has a code that is not in the list, and the whole entry is dropped, note
    // included. An unknown cause of handicap, inserted next, is treated differently: its age and
    // note are still printed.
    esegui("INSERT INTO AnamnesiSportiva (IDPaziente, IDSport, IDLivello, DataInizio, Note) VALUES"
           " (1, 1, 1, '2010-09-01', 'Agonistico'), (1, 99999, 1, '2011-01-01', 'Sparito')");
    esegui("INSERT INTO AnamnesiHandicap (IDPaziente, IDCausa, EtaInsorgenza, Note) VALUES"
           " (1, 1, 12, 'Lieve'), (1, 99999, 30, 'Causa ignota')");
    esegui("INSERT INTO AnamnesiLavorativa (IDPaziente, Professione, Azienda, OreSettimanali, IDTurno, DataInizio)"
           " VALUES (1, 'Saldatore', 'Officine Srl', 40, 1, '2005-02-01')");
    const QString t = semplice(solo({&SezioniCartella::Sportiva, &SezioniCartella::Handicap,
                                     &SezioniCartella::Lavorativa}));
    for (const QString &atteso :
         {QStringLiteral("Anamnesi Sportiva ") + lookup(QStringLiteral("ListaSport"), 1),
          QStringLiteral("Data Inizio: 01/09/2010"),
          QStringLiteral("Livello: ") + lookup(QStringLiteral("ListaLivelloSport"), 1), QStringLiteral("Note: Agonistico"),
          QStringLiteral("Anamnesi Handicap ") + lookup(QStringLiteral("ListaCauseHandicap"), 1),
          QStringLiteral("Età Insorgenza: 12"), QStringLiteral("Note: Lieve"),
          // The unknown cause: an empty title, then its items.
          QStringLiteral("Età Insorgenza: 30 Note: Causa ignota"),
          QStringLiteral("Anamnesi Lavorativa Saldatore Data Inizio: 01/02/2005"), QStringLiteral("Ore Sett.: 40"),
          QStringLiteral("Turni: ") + lookup(QStringLiteral("ListaTurni"), 1), QStringLiteral("Azienda: Officine Srl")})
        QVERIFY2(t.contains(atteso), qPrintable(atteso + "\n" + t));
    QVERIFY(!t.contains(QStringLiteral("Sparito")));
    // The order is that of the report. The list given to solo() only sets flags and cannot
    // influence it.
    QVERIFY(t.indexOf(QStringLiteral("Anamnesi Sportiva")) < t.indexOf(QStringLiteral("Anamnesi Handicap")));
    QVERIFY(t.indexOf(QStringLiteral("Anamnesi Handicap")) < t.indexOf(QStringLiteral("Anamnesi Lavorativa")));
}

void TestStampaCartella::ginecologica()
{
    esegui("UPDATE Anagrafica SET Maschio = 0");
    // The contraceptive code is 0, so that group must not appear, not even as a heading. There are
    // two notes, one for the cycle and one for the menopause, to check that each ends up in its
    // own group.
    esegui("INSERT INTO AnamnesiGinecologicaOstetrica (IDPaziente, EtaMenarca, durataciclo, IDCicloMestruale,"
           " NoteGinecologia, IDContraccettivo, IDTipoMenopausa, EtaMenopausa, NoteMenopausa, Gravidanzeatermine,"
           " NumeroFigliMaschi, Gemellarita) VALUES (1, 12, 28, 1, 'Ciclo regolare', 0, 1, 50, 'Senza disturbi', 2,"
           " 1, 0)");
    const QString t = semplice(solo({&SezioniCartella::Ginecologica}));
    for (const QString &atteso :
         {QStringLiteral("Anamnesi Ginecologica-Ostetrica Ciclo Mestruale Tipo: ")
              + lookup(QStringLiteral("ListaCicloMestruale"), 1),
          QStringLiteral("Età del Menarca: 12"), QStringLiteral("Durata del Ciclo: 28"),
          QStringLiteral("Menopausa Tipo: ") + lookup(QStringLiteral("ListaMenopausa"), 1),
          QStringLiteral("Età della Menopausa: 50"), QStringLiteral("Gravidanze Portate a termine: 2"),
          QStringLiteral("Figli Maschi: 1"), QStringLiteral("Gemellarita: No")})
        QVERIFY2(t.contains(atteso), qPrintable(atteso + "\n" + t));
    // Each note once, in its place.
    QCOMPARE(t.count(QStringLiteral("Ciclo regolare")), 1);
    QCOMPARE(t.count(QStringLiteral("Senza disturbi")), 1);
    QVERIFY(t.indexOf(QStringLiteral("Ciclo regolare")) < t.indexOf(QStringLiteral("Menopausa Tipo")));
    QVERIFY(t.indexOf(QStringLiteral("Senza disturbi")) > t.indexOf(QStringLiteral("Menopausa Tipo")));
    QVERIFY(!t.contains(QStringLiteral("Contraccettivi")));
}

void TestStampaCartella::patologicaRemota()
{
    QSqlQuery q(frmDatiStile->cnStandards());
    // Two codes are needed: one for the complete entry and one for the entry without an age.
    QVERIFY(q.exec("SELECT ID, Descrizione FROM PatologieCIM WHERE hafigli = 0 ORDER BY ID LIMIT 2"));
    QVERIFY(q.next());
    const int cim = q.value(0).toInt();
    const QString descrizione = q.value(1).toString();
    QVERIFY(q.next());
    const int cim2 = q.value(0).toInt();
    const QString descrizione2 = q.value(1).toString();
    const int bergamo = frmDatiStile->IDComuneDaNome(QStringLiteral("Bergamo"));
    // Three entries: a complete one, one whose code is missing from the classification and one
    // with no age. The second still prints its note, unlike a current problem with a lost code,
    // which problemi() expects to vanish altogether.
    esegui(QStringLiteral("INSERT INTO AnamnesiRemota (IDPaziente, Codice_CIM, Eta_insorgenza_AA, Eta_insorgenza_MM,"
                          " IDStato, Flag_Ricovero, Data_ingresso, Data_dimissioni, Ospedale, ID_Comune, Diagnosi,"
                          " Nome_medico_referente, Cognome_medico_referente, Telefono, Note) VALUES"
                          " (1, %1, 40, 3, 1, 1, '2020-01-02', '2020-01-09', 'Papa Giovanni', %2, 'Appendicite',"
                          " 'Anna', 'Neri', '035 1', 'Decorso regolare'),"
                          " (1, 99999999, 1, 1, 1, 0, NULL, NULL, NULL, 0, NULL, NULL, NULL, NULL, 'Codice perso'),"
                          " (1, %3, NULL, NULL, 1, 0, NULL, NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL)")
               .arg(cim)
               .arg(bergamo)
               .arg(cim2));
    // The general notes live in a table of their own and are printed under a separate heading, not
    // tied to any disease.
    esegui("INSERT INTO AnamnesiRemotaNote (IDPaziente, Nota) VALUES (1, 'Nessuna allergia nota')");
    const QString t = semplice(solo({&SezioniCartella::PatologicaRemota}));
    for (const QString &atteso :
         {QStringLiteral("Anamnesi Patologica Remota ") + descrizione, QStringLiteral("Età Insorgenza: 40 anni e 3 mesi"),
          QStringLiteral("Stato: ") + lookup(QStringLiteral("ListaStatoPatologia"), 1),
          QStringLiteral("Ricovero Data Ingresso: 02/01/2020"), QStringLiteral("Data Dimissioni: 09/01/2020"),
          QStringLiteral("Comune: Bergamo (BG)"), QStringLiteral("Opedale: Papa Giovanni"),
          QStringLiteral("Diagnosi: Appendicite"), QStringLiteral("Medico Referente Medico: Anna Neri"),
          QStringLiteral("Telefomo: 035 1"), QStringLiteral("Note: Decorso regolare"),
          // Lost from the classification: its notes all the same.
          QStringLiteral("Note: Codice perso"), descrizione2, QStringLiteral("Note Generali Note: Nessuna allergia nota")})
        QVERIFY2(t.contains(atteso), qPrintable(atteso + "\n" + t));
    // No age at all: no " anni e  mesi".
    QCOMPARE(t.count(QStringLiteral("Età Insorgenza")), 1);
    // The entry with the lost code has an age of 1 year and 1 month. Its note is printed but its
    // age is not, which is also why the count above is 1.
    QVERIFY(!t.contains(QStringLiteral("1 anni e 1 mesi")));
}

void TestStampaCartella::familiare()
{
    esegui("INSERT INTO AnamnesiFamiliare (IDPaziente, ViventeP, ViventeM, PesoP, ProfessioneM, Id_Gruppo_SanguignoP,"
           " Note) VALUES (1, 0, 1, 80, 'Insegnante', 1, 'Famiglia numerosa')");
    // Disease 3 is inserted before disease 1, but the father's list is expected in ID order. The
    // rows are turned round in print: one line for each relative, with the diseases marked for
    // that relative.
    esegui("INSERT INTO AnamnesiFamiliarePatologie (IDPaziente, IDPatologia, Padre, Madre, Figli) VALUES"
           " (1, 3, 1, 0, 1), (1, 1, 1, 1, 0)");
    const QString uno = lookup(QStringLiteral("ListaPatologieAnamnesiFamiliare"), 1);
    const QString tre = lookup(QStringLiteral("ListaPatologieAnamnesiFamiliare"), 3);
    const QString t = semplice(solo({&SezioniCartella::Familiare}));
    for (const QString &atteso :
         {QStringLiteral("Anamnesi Familiare Patologie Familiari Padre: ") + uno + QStringLiteral(", ") + tre,
          QStringLiteral("Madre: ") + uno, QStringLiteral("Figli: ") + tre,
          QStringLiteral("Padre Vivente: No Gruppo Sanguigno: ") + lookup(QStringLiteral("ListaGruppoSanguigno"), 1),
          QStringLiteral("Peso: 80"), QStringLiteral("Madre Vivente: Si Professione: Insegnante"),
          QStringLiteral("Note: Famiglia numerosa")})
        QVERIFY2(t.contains(atteso), qPrintable(atteso + "\n" + t));
    // A relative with no disease marked gets no line. "Figlie" is a different line from "Figli",
    // which is present.
    QVERIFY(!t.contains(QStringLiteral("Nonno")));
    QVERIFY(!t.contains(QStringLiteral("Figlie")));
}

void TestStampaCartella::esenzioni()
{
    // The exemptions belong to the general practice edition; the occupational one leaves the
    // section out, as ordineEdEdizione checks.
    m_amb->impostaVariante(false);
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    QVERIFY(q.exec("SELECT IDEsenzione, Descrizione FROM ListaEsenzioni ORDER BY IDEsenzione LIMIT 2"));
    QVERIFY(q.next());
    const int prima = q.value(0).toInt();
    const QString descrizione = q.value(1).toString();
    QVERIFY(q.next());
    const int seconda = q.value(0).toInt();
    const QString descrizione2 = q.value(1).toString();
    // The first exemption has a due date and a limit, the second has neither. The third points to
    // an entry that does not exist and must leave no trace, so its code "XX" is the text looked
    // for at the end.
    esegui(QStringLiteral("INSERT INTO Esenzioni (IDPaziente, IDEsenzione, CodiceAssegnato, Numero, Limitata,"
                          " DataScadenza) VALUES (1, %1, '048', 12, 1, '2025-12-31'), (1, %2, '007', 3, 0, NULL),"
                          " (1, 99999, 'XX', 4, 1, NULL)")
               .arg(prima)
               .arg(seconda));
    const QString t = semplice(solo({&SezioniCartella::Esenzioni}));
    for (const QString &atteso :
         {QStringLiteral("Esenzioni ") + descrizione + QStringLiteral(" (048) Numero: 12 Limitata: Si"),
          QStringLiteral("Data Scadenza: 31/12/2025"),
          descrizione2 + QStringLiteral(" (007) Numero: 3 Limitata: No")})
        QVERIFY2(t.contains(atteso), qPrintable(atteso + "\n" + t));
    QVERIFY(!t.contains(QStringLiteral("(XX)")));
}

void TestStampaCartella::riempiTutto()
{
    QSqlQuery q(frmDatiStile->cnStandards());
    QVERIFY(q.exec("SELECT ID FROM PatologieCIM WHERE hafigli = 0 ORDER BY ID LIMIT 1") && q.next());
    const int cim = q.value(0).toInt();
    const int esenzione = valoreLetto("SELECT MIN(IDEsenzione) FROM ListaEsenzioni").toInt();
    // One short row for each section is enough, because a section prints its title as soon as it
    // has something to show.
    esegui(QStringLiteral("INSERT INTO Esenzioni (IDPaziente, IDEsenzione, CodiceAssegnato) VALUES (1, %1, 'E1')")
               .arg(esenzione));
    esegui("INSERT INTO AnamnesiFisiologicaGenerale (IDPaziente, IDGruppoSanguigno) VALUES (1, 1)");
    esegui("INSERT INTO AnamnesiSportiva (IDPaziente, IDSport) VALUES (1, 1)");
    esegui("INSERT INTO AnamnesiAbitudiniDiVita (IDPaziente, IDTipoConsumoTabacco) VALUES (1, 1)");
    // The patient is still the man from init(), and ordineEdEdizione expects this section all the
    // same: it is the presence of data that brings it out, not the sex.
    esegui("INSERT INTO AnamnesiGinecologicaOstetrica (IDPaziente, EtaMenarca) VALUES (1, 12)");
    esegui("INSERT INTO AnamnesiHandicap (IDPaziente, IDCausa) VALUES (1, 1)");
    esegui("INSERT INTO AnamnesiLavorativa (IDPaziente, Professione) VALUES (1, 'Tornitore')");
    esegui("INSERT INTO AnamnesiAllergologica (IDPaziente, Allergia, IDCategoria, ClasseATC) VALUES (1, 1, 3, 'J01CA')");
    esegui(QStringLiteral("INSERT INTO AnamnesiRemota (IDPaziente, Codice_CIM) VALUES (1, %1)").arg(cim));
    esegui("INSERT INTO AnamnesiFamiliare (IDPaziente) VALUES (1)");
    esegui("INSERT INTO Vaccinazioni (IDPaziente, IDVaccino, Stato) VALUES (1, 1, 1)");
    esegui(QStringLiteral("INSERT INTO \"Problemi Correnti\" (IDPaziente, IDCodiceCIM) VALUES (1, %1)").arg(cim));
    esegui("INSERT INTO Visite (IDPaziente, DataVisita) VALUES (1, '2024-01-10')");
    // A continuous therapy is current whatever its duration, so it needs no number of days. The
    // drug is not added to the catalogue here; only the heading matters.
    esegui("INSERT INTO Terapie (IDPaziente, IDFarmaco, DataInizio, Continuativa) VALUES (1, 12345, '2024-01-01', 1)");
}

void TestStampaCartella::ordineEdEdizione_data()
{
    QTest::addColumn<bool>("occupazionale");
    QTest::addColumn<bool>("anamnesi");
    QTest::newRow("medicina generale") << false << true;
    QTest::newRow("medicina del lavoro") << true << true;
    QTest::newRow("senza anamnesi") << false << false;
}

void TestStampaCartella::ordineEdEdizione()
{
    QFETCH(bool, occupazionale);
    QFETCH(bool, anamnesi);
    m_amb->impostaVariante(occupazionale);
    riempiTutto();
    SezioniCartella s;
    s.Anamnesi = anamnesi;
    const QString t = semplice(s);
    qsizetype dopo = -1;
    for (const QString &titolo : kTitoliSezioni) {
        // The three sections that only the general practice edition prints. riempiTutto() gives
        // them data in either edition, so their absence comes from the edition alone.
        const bool soloGenerale = titolo == QLatin1String("Esenzioni") || titolo == QLatin1String("Terapie in Corso")
                                  || titolo == QLatin1String("Anamnesi Allergologica");
        // A title is expected unless the edition leaves it out, or it is a history section and the
        // history flag is off. "Anamnesi Allergologica" falls under both rules.
        const bool atteso = !(occupazionale && soloGenerale) && (anamnesi || !titolo.startsWith(QLatin1String("Anamnesi")));
        // dopo is -1 until the first title is found, and a negative start would make indexOf()
        // count from the end of the text, hence the lower limit of 0. After that the search begins
        // at the last title found, so a title out of order is not found.
        const qsizetype i = t.indexOf(titolo, std::max<qsizetype>(dopo, 0));
        QVERIFY2((i >= 0) == atteso, qPrintable(titolo + "\n" + t));
        if (atteso) {
            QVERIFY2(i > dopo, qPrintable(titolo));
            dopo = i;
        }
    }
}

// Runs the statements on the catalogue file and has the application open it again. A QVERIFY that
// fails in here marks the test as failed but returns only from this helper, so the calling test
// goes on.
void TestStampaCartella::farmaci(const QStringList &righe)
{
    {
        // A named connection leaves the default one and those of frmDatiStile alone. The block
        // around it makes db and the query go out of scope before removeDatabase(), which would
        // otherwise warn that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("catalogo"));
        db.setDatabaseName(PercorsoFarmaci(CartellaArchivi()));
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString &riga : righe)
            QVERIFY2(q.exec(riga), qPrintable(q.lastError().text() + "\n" + riga));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("catalogo"));
    // The catalogue was changed behind the back of frmDatiStile, so it has to open the file again
    // for the new drugs to be found.
    QVERIFY(frmDatiStile->RiapriFarmaci());
}

void TestStampaCartella::terapie_data()
{
    QTest::addColumn<QString>("inizio");
    QTest::addColumn<QVariant>("giorni");
    QTest::addColumn<int>("continuativa");
    QTest::addColumn<int>("daStampare");
    QTest::addColumn<int>("farmaco");
    QTest::addColumn<QStringList>("attesi");  // empty: not printed
    // Today is 15/03/2024.
    QTest::newRow("in corso")
        << "2024-03-01" << QVariant(30) << 0 << 0 << 12345
        << QStringList{"Terapie in Corso XYZ 500 MG Diagnosi: Cefalea", "Data Inizio: 01/03/2024",
                       "Continuativa: No", "Data Fine: 31/03/2024", "Posologia: 1 cp x 2", "Altro: Dopo i pasti"};
    // The last day still counts: 5 March + 10 is today, so the therapy is printed. One day
    // earlier, in the next case, it ended on 14 March and is not.
    QTest::newRow("finisce oggi") << "2024-03-05" << QVariant(10) << 0 << 0 << 12345
                                  << QStringList{"Data Fine: 15/03/2024"};
    QTest::newRow("finita ieri") << "2024-03-04" << QVariant(10) << 0 << 0 << 12345 << QStringList{};
    QTest::newRow("continuativa")
        << "2020-01-01" << QVariant() << 1 << 0 << 12345
        << QStringList{"XYZ 500 MG", "Data Inizio: 01/01/2020", "Continuativa: Si"};
    // Running and continuous, so only the DaStampare value can keep it out. Going by the expected
    // result, 1 excludes the therapy from the print and 0 lets it through.
    QTest::newRow("da non stampare") << "2024-03-01" << QVariant(30) << 1 << 1 << 12345 << QStringList{};
    QTest::newRow("farmaco fuori catalogo")
        << "2024-03-01" << QVariant(30) << 0 << 0 << 777
        << QStringList{"Terapie in Corso Farmaco cod. 000000777 Diagnosi: Cefalea", "Data Fine: 31/03/2024"};
    // The code is stored as a number and loses its leading zero: 34157067 has eight digits.
    // Padding to nine gives back 034157067, just as 777 becomes 000000777 in the case above.
    QTest::newRow("codice AIC che comincia con 0, fuori catalogo")
        << "2024-03-01" << QVariant(30) << 0 << 0 << 34157067
        << QStringList{"Terapie in Corso Farmaco cod. 034157067 Diagnosi: Cefalea"};
}

void TestStampaCartella::terapie()
{
    QFETCH(QString, inizio);
    QFETCH(QVariant, giorni);
    QFETCH(int, continuativa);
    QFETCH(int, daStampare);
    QFETCH(int, farmaco);
    QFETCH(QStringList, attesi);
    m_amb->impostaVariante(false);
    farmaci({QStringLiteral("INSERT INTO Farmaci (CodiceProdotto, Descrizione) VALUES (12345, 'XYZ500MG')")});
    QSqlQuery q(frmDatiStile->cnStandards());
    QVERIFY(q.exec("SELECT ID, Descrizione FROM PatologieCIM WHERE hafigli = 0 ORDER BY ID LIMIT 1") && q.next());
    const int cim = q.value(0).toInt();
    const QString problema = q.value(1).toString();
    QSqlQuery i(frmDatiStile->cnCartellaClinica());
    i.prepare("INSERT INTO Terapie (IDPaziente, IDFarmaco, DataInizio, nGiorni, Continuativa, DaStampare, Diagnosi,"
              " Posologia, IDCodiceCIM, TestoAggiuntivo) VALUES (1, ?, ?, ?, ?, ?, 'Cefalea', '1 cp x 2', ?,"
              " 'Dopo i pasti')");
    // The values follow the order of the question marks in the statement. The CIM code comes last
    // because its mark stands after the literal diagnosis and dosage.
    for (const QVariant &v : {QVariant(farmaco), QVariant(inizio), giorni, QVariant(continuativa),
                              QVariant(daStampare), QVariant(cim)})
        i.addBindValue(v);
    QVERIFY2(i.exec(), qPrintable(i.lastError().text()));
    const QString t = semplice(solo({&SezioniCartella::Terapie}));
    // Neither the heading nor the diagnosis may show when the only therapy is left out.
    if (attesi.isEmpty()) {
        QVERIFY2(!t.contains(QStringLiteral("Terapie in Corso")), qPrintable(t));
        QVERIFY(!t.contains(QStringLiteral("Cefalea")));
        return;
    }
    for (const QString &a : attesi)
        QVERIFY2(t.contains(a), qPrintable(a + "\n" + t));
    QVERIFY2(t.contains(QStringLiteral("Problema Associato: ") + problema), qPrintable(t));
    // A continuous therapy has no end date, even if a number of days were stored.
    QCOMPARE(t.contains(QStringLiteral("Data Fine")), continuativa == 0);
}

void TestStampaCartella::nessunaTerapiaInCorso()
{
    m_amb->impostaVariante(false);
    // Three ways of not being current for this patient: ended in 2020, without a start date, and
    // running but prescribed to patient 2.
    esegui("INSERT INTO Terapie (IDPaziente, IDFarmaco, DataInizio, nGiorni) VALUES (1, 1, '2020-01-01', 5),"
           " (1, 1, NULL, 5), (2, 1, '2024-03-01', 30)");
    const QString t = semplice(solo({&SezioniCartella::Terapie}));
    // An empty text would satisfy the check below, so a failed print has to be ruled out first.
    QVERIFY(!t.isEmpty());
    QVERIFY2(!t.contains(QStringLiteral("Terapie")), qPrintable(t));
}

void TestStampaCartella::allergie()
{
    m_amb->impostaVariante(false);
    farmaci({QStringLiteral("INSERT INTO Farmaci (CodiceProdotto, Descrizione) VALUES (12345, 'XYZ500MG')"),
             QStringLiteral("INSERT INTO \"Principi Attivi\" (Codice, Descrizione) VALUES (40, 'Amoxicillina')")});
    QSqlQuery q(frmDatiStile->cnLookups());
    QVERIFY(q.exec("SELECT ID, IDCategoria, Descrizione FROM ListaAllergeni ORDER BY ID LIMIT 1") && q.next());
    const int allergene = q.value(0).toInt();
    const QString nomeAllergene = q.value(2).toString();
    // IDAllergene points to a different list according to IDCategoria: a drug for 1, an active
    // ingredient for 2, an allergen for 4. Category 3 uses ClasseATC instead. Allergia tells an
    // allergy (1) from an intolerance (0). Drug 555 and ingredient 41 are not in the catalogue, so
    // their codes are printed: the drug's padded to nine digits, the ingredient's as it is.
    esegui(QStringLiteral("INSERT INTO AnamnesiAllergologica (ID, IDPaziente, Allergia, IDCategoria, IDAllergene,"
                          " ClasseATC, IDReazione, DataInsorgenza, Note) VALUES"
                          " (1, 1, 1, 1, 12345, NULL, 1, '2010-05-01', 'Orticaria'),"
                          " (2, 1, 0, 1, 555, NULL, NULL, NULL, NULL),"
                          " (3, 1, 1, 2, 40, NULL, NULL, NULL, NULL),"
                          " (4, 1, 1, 2, 41, NULL, NULL, NULL, NULL),"
                          " (5, 1, 0, 3, NULL, 'J01CA', NULL, NULL, NULL),"
                          " (6, 1, 1, 4, %1, NULL, NULL, NULL, NULL)")
               .arg(allergene));
    const QString t = semplice(solo({&SezioniCartella::Allergologica}));
    for (const QString &atteso :
         {QStringLiteral("Anamnesi Allergologica Allergia Categoria: ") + lookup(QStringLiteral("ListaCategorieAllergie"), 1)
              + QStringLiteral(" Farmaco: XYZ 500 MG"),
          QStringLiteral("Reazione: ") + lookup(QStringLiteral("ListaReazioniAllergie"), 1),
          QStringLiteral("Data Insorgenza: 01/05/2010"), QStringLiteral("Note: Orticaria"),
          QStringLiteral("Intolleranza Categoria: ") + lookup(QStringLiteral("ListaCategorieAllergie"), 1)
              + QStringLiteral(" Farmaco: cod. 000000555"),
          QStringLiteral("Principio Attivo: Amoxicillina"), QStringLiteral("Principio Attivo: cod. 41"),
          QStringLiteral("Classe ATC: J01CA"), QStringLiteral("Allergene: ") + nomeAllergene})
        QVERIFY2(t.contains(atteso), qPrintable(atteso + "\n" + t));
}

// Supplies main() and runs the private slots as tests. The moc output is included below because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestStampaCartella)
#include "tst_stampacartella.moc"
