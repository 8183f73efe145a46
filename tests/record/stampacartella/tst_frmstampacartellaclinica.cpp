// The record printout window: its boxes per edition, the anamnesis rule,
// the start-date check before every output, the three outputs and their
// failures, and the checks of the command that opens it.
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Config.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/pazienti/PazienteCorrente.h"
#include "core/stampa/FrmPreview.h"
#include "core/stampa/ReportDatiStile.h"
#include "platform/DialogoFile.h"
#include "platform/Messaggi.h"
#include "platform/Orologio.h"
#include "platform/Stampanti.h"
#include "record/CollegamentiCartella.h"
#include "record/stampacartella/FrmStampaCartellaClinica.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"
#include "ArchivioDiProva.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

namespace {

// Text of a PDF as pdftotext sees it. The "-" argument sends the result to standard output, and
// -layout keeps the arrangement of the page. The result is empty when the program cannot start or
// runs past 30 seconds, so callers look for the executable first and skip the test without it.
QString testoPdf(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Compared in full with the text of the warning box, so a change of wording in the window has to
// be made here too.
const QString kDataNonValida = QStringLiteral("La data immessa non è valida, inserire una data valida!");

} // namespace

// Qt Test runs init() before and cleanup() after every data row, not just once per slot, so each
// row starts from a new archive, new message and file scripts and the same fixed clock. Slots
// ending in _data supply the rows of the slot they are named after.
class TestFrmStampaCartellaClinica : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void casellePerEdizione_data();
    void casellePerEdizione();
    void regolaAnamnesi();
    void dataNonValida_data();
    void dataNonValida();
    void dataVuotaStampaTutto();
    void stampa();
    void salvaInPdf();
    void anteprima();
    void guasti_data();
    void guasti();
    void nessunaStampante();
    void pdfConIlNomeDelLavoratore_data();
    void pdfConIlNomeDelLavoratore();
    void pdfNonScrivibile_data();
    void pdfNonScrivibile();
    void comando_data();
    void comando();

private:
    std::unique_ptr<AmbienteTest> m_amb;
    // Stands in for the message boxes: accoda() queues the answer to give, mostrati() lists the
    // boxes shown so far.
    std::unique_ptr<MessaggiScriptati> m_msg;
    // Stands in for the file dialog: accoda() queues the path it will return, richieste() records
    // each request with its title and proposed name.
    std::unique_ptr<FileDialogScriptati> m_file;
    // Where the simulated printer writes. The factory reads it when a printer is asked for, not
    // when the factory is installed, so a test may still change it after init().
    QString m_pdfStampante;
    // Name the printer factory was last called with. Empty means that no printer was asked for
    // since init().
    QString m_stampanteChiesta;
};

// The archive has to be open before the inserts, and the patient's row is there before that
// patient becomes the current one. A check that fails here keeps the test function itself from
// running.
void TestFrmStampaCartellaClinica::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_msg = std::make_unique<MessaggiScriptati>();
    m_file = std::make_unique<FileDialogScriptati>();
    // Fixes today's date, from which the window derives its default start date. The expected
    // 16/03/2023 in casellePerEdizione() depends on it.
    ImpostaOrologio(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    esegui("INSERT INTO Anagrafica (IDPaziente, Nome, Cognome, Maschio, data_nascita, TDP) VALUES"
           " (1, 'Mario', 'Rossi', 1, '1980-05-20', 1)");
    // "Cefalea" appears in this visit and nowhere else in the data, so finding it in a PDF, or
    // not, tells whether the visits were printed.
    esegui("INSERT INTO Visite (IDPaziente, DataVisita, Sintomi) VALUES (1, '2024-01-10', 'Cefalea')");
    QVERIFY(ImpostaPazienteCorrente(1));
    TipoUtenteCorrente = tuMedico;
    // Two printers on purpose: "Ufficio" is current at the start, "Certificati" is the one
    // configured for this output. A test can tell from StampanteCorrente() whether an output
    // switched printers.
    SimulaStampanti({QStringLiteral("Ufficio"), QStringLiteral("Certificati")});
    gConfig->StampanteCertificati = QStringLiteral("Certificati");
    m_pdfStampante = m_amb->radice() + QStringLiteral("/stampante.pdf");
    m_stampanteChiesta.clear();
    // The printer handed out is a real QPrinter in PDF mode, so the normal printing path runs to
    // the end and leaves a file that can be read back.
    ImpostaFabbricaStampante([this](const QString &nome) {
        m_stampanteChiesta = nome;
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(m_pdfStampante);
        return p;
    });
}

// Puts back the process-wide state that init() and the tests change: printer factory, printer
// list, user type and clock. Left in place, it would leak into the next test.
void TestFrmStampaCartellaClinica::cleanup()
{
    // An empty function replaces the lambda, which holds a pointer to this object.
    ImpostaFabbricaStampante({});
    RipristinaStampantiDiSistema();
    AnnullaRegistrazioni();
    TipoUtenteCorrente = tuAmministratore;
    ImpostaOrologio(QDateTime());
    m_file.reset();
    m_msg.reset();
    // Goes before the environment that opened the archive, because it holds the connection the
    // tests query. The pointer is cleared so that the next init() does not meet a deleted object.
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestFrmStampaCartellaClinica::casellePerEdizione_data()
{
    QTest::addColumn<bool>("occupazionale");
    QTest::newRow("medicina del lavoro") << true;
    QTest::newRow("medicina generale") << false;
}

// Checks the boxes in both editions: one list that is the same in both, and three boxes that
// belong to general medicine alone.
void TestFrmStampaCartellaClinica::casellePerEdizione()
{
    QFETCH(bool, occupazionale);
    // Set before the window is built, so that the window is created for the edition under test.
    m_amb->impostaVariante(occupazionale);
    TfrmStampaCartellaClinica f;
    // Needed for the visibility checks: isVisible() is false for a child widget as long as its
    // window has not been shown.
    f.show();
    QCOMPARE(f.windowTitle(), QStringLiteral("Stampa Cartella Clinica"));
    QCOMPARE(f.gbSelezione->title(), QStringLiteral("Seleziona gli elementi da stampare"));
    // The labels are compared character by character, spacing included, and must match the
    // window's text exactly.
    const QList<QPair<QCheckBox *, const char *>> sempre{
        {f.cbAnagrafica, "Anagrafica"},
        {f.cbProblemi, "Problemi"},
        {f.cbVaccinazioni, "Vaccinazioni"},
        {f.cbEsiti, "Esiti degli Esami a partire dal"},
        {f.cbVisite, "Visite"},
        {f.cbAnamnesi, "Anamnesi"},
        {f.cbAnamnesiFisiologicaGenerale, "Anamnesi Fisiologica Generale"},
        {f.cbAnamnesiAbitudinidivita, "Anamnesi Abitudinidi vita"},
        {f.cbAnamnesiLavorativa, "Anamnesi Lavorativa"},
        {f.cbAnamnesiHandicap, "Anamnesi Handicap"},
        {f.cbAnamnesiGinecologica, "Anamnesi Ginecologica-Ostetrica"},
        {f.cbAnamnesiPatologica, "Anamnesi Patologica Remota"},
        {f.cbAnamnesiFamiliare, "Anamnesi Familiare"},
        {f.cbAnamnesiSportiva, "Anamnesi Sportiva"}};
    for (const auto &[casella, testo] : sempre) {
        QCOMPARE(casella->text(), QString::fromUtf8(testo));
        QVERIFY(casella->isVisible());
        QVERIFY(casella->isChecked());
    }
    // In the occupational edition these must be unticked as well as hidden, so that no section
    // stays selected that the user cannot see.
    const QList<QPair<QCheckBox *, const char *>> generale{
        {f.cbAnamnesiAllergologica, "Anamnesi Allergologica"},
        {f.cbEsenzioni, "Esenzioni"},
        {f.cbTerapie, "Terapie in Corso"}};
    for (const auto &[casella, testo] : generale) {
        QCOMPARE(casella->text(), QString::fromUtf8(testo));
        QCOMPARE(casella->isVisible(), !occupazionale);
        QCOMPARE(casella->isChecked(), !occupazionale);
    }
    // 365 days back from today (2024 is a leap year).
    QCOMPARE(f.meDataInizio->text(), QStringLiteral("16/03/2023"));
    for (QPushButton *b : {f.btnAnteprima, f.btnStampa, f.btnSalvaPDF, f.btnChiudi})
        QVERIFY(b->isVisible());
    QCOMPARE(f.btnSalvaPDF->text(), QStringLiteral("Salva in PDF"));
    QCOMPARE(f.property("contestoAiuto").toInt(), 53);
}

// The Anamnesi box switches its whole group on and off without touching the single choices. One
// box is unticked beforehand, so the test sees both a tick and a missing tick survive the round
// trip.
void TestFrmStampaCartellaClinica::regolaAnamnesi()
{
    TfrmStampaCartellaClinica f;
    f.show();
    f.cbAnamnesiLavorativa->setChecked(false);
    // findChildren() also returns hidden boxes, so the count of nine does not depend on what the
    // edition shows. cbAnamnesi is not among them: it stays usable when the group is disabled.
    const QList<QCheckBox *> nove = f.gbAnamnesi->findChildren<QCheckBox *>();
    QCOMPARE(nove.size(), 9);
    // The click is aimed 5 pixels from the left at mid height, on the tick square. The default
    // target is the centre of the widget, which on a wide box may lie beyond the label and miss.
    QTest::mouseClick(f.cbAnamnesi, Qt::LeftButton, {}, QPoint(5, f.cbAnamnesi->height() / 2));
    QVERIFY(!f.cbAnamnesi->isChecked());
    QVERIFY(!f.gbAnamnesi->isEnabled());
    for (QCheckBox *c : nove)
        QVERIFY(!c->isEnabled());
    // Their ticks stay as they were.
    QVERIFY(f.cbAnamnesiFamiliare->isChecked());
    QVERIFY(!f.cbAnamnesiLavorativa->isChecked());
    // The section counts as off although most boxes below it are still ticked: the main box
    // decides.
    QVERIFY(!f.Sezioni().Anamnesi);
    QTest::mouseClick(f.cbAnamnesi, Qt::LeftButton, {}, QPoint(5, f.cbAnamnesi->height() / 2));
    for (QCheckBox *c : nove)
        QVERIFY(c->isEnabled());
    QVERIFY(f.cbAnamnesiFamiliare->isChecked());
    QVERIFY(!f.cbAnamnesiLavorativa->isChecked());
}

void TestFrmStampaCartellaClinica::dataNonValida_data()
{
    QTest::addColumn<int>("uscita");  // 0 preview, 1 printer, 2 PDF
    QTest::addColumn<bool>("esiti");
    QTest::newRow("anteprima") << 0 << true;
    QTest::newRow("stampa") << 1 << true;
    QTest::newRow("salva in PDF") << 2 << true;
    // Without the outcomes the date does not matter.
    QTest::newRow("stampa senza esiti") << 1 << false;
}

// An impossible date stops each of the three outputs before it does anything, but only while the
// outcomes, the section that uses the date, are selected.
void TestFrmStampaCartellaClinica::dataNonValida()
{
    QFETCH(int, uscita);
    QFETCH(bool, esiti);
    TfrmStampaCartellaClinica f;
    f.show();
    // QApplication::focusWidget() returns null without an active window, so the focus check
    // further down would fail for the wrong reason.
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.cbEsiti->setChecked(esiti);
    // Well formed but not in the calendar: February 2024 has 29 days. The check must look at the
    // date itself and not just at its shape.
    f.meDataInizio->setText(QStringLiteral("31/02/2024"));
    // Moves the focus away from the date field, so that finding it there afterwards proves the
    // window put it back.
    f.btnChiudi->setFocus();
    const QString pdf = m_amb->radice() + QStringLiteral("/scelto.pdf");
    // Queued although no request is expected: an output that slipped past the check would write
    // this file and be noticed below.
    m_file->accoda(pdf);
    bool anteprima = false;
    if (uscita == 0 && !esiti)
        QuandoModale([&](QWidget *d) {
            anteprima = true;
            d->close();
        });
    // The order of the list gives uscita its meaning: 0 preview, 1 printer, 2 PDF. The same list
    // is used in guasti() and pdfConIlNomeDelLavoratore().
    QPushButton *pulsante = QList<QPushButton *>{f.btnAnteprima, f.btnStampa, f.btnSalvaPDF}.at(uscita);
    pulsante->click();
    if (esiti) {
        QCOMPARE(m_msg->mostrati().size(), 1);
        QCOMPARE(m_msg->mostrati().first().testo, kDataNonValida);
        QCOMPARE(m_msg->mostrati().first().tipo, mtWarning);
        QCOMPARE(m_msg->mostrati().first().pulsanti, Pulsanti(mbOK));
        QCOMPARE(QApplication::focusWidget(), f.meDataInizio);
        // Nothing output, no file asked for, the printer left alone.
        QVERIFY(!QFile::exists(m_pdfStampante));
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(m_file->richieste().size(), 0);
        QCOMPARE(StampanteCorrente(), QStringLiteral("Ufficio"));
    } else {
        // The same impossible date is still in the field, yet with the outcomes unticked the print
        // goes through without a word.
        QVERIFY(m_msg->mostrati().isEmpty());
        QVERIFY(QFile::exists(m_pdfStampante));
    }
}

// An empty start date means no lower limit. The outcome of 2001 is far older than the default
// start of 16/03/2023, so it reaches the paper only if the limit is really gone.
void TestFrmStampaCartellaClinica::dataVuotaStampaTutto()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext non installato");
    // The outcome inserted next refers to this service through code 90010.
    esegui("INSERT INTO Prestazioni (CodicePrestazione, Descrizione, TipoPrestazione, IDCategoria, TipoValore)"
           " VALUES (90010, 'Elettrocardiogramma', 'S', 2, 'A')");
    esegui("INSERT INTO \"Esiti Generici\" (CodicePrestazione, DataEsito, IDPaziente) VALUES (90010, '2001-01-01', 1)");
    TfrmStampaCartellaClinica f;
    // Slashes with blanks for digits are an empty date, which is accepted, unlike the impossible
    // one in dataNonValida().
    f.meDataInizio->setText(QStringLiteral("  /  /    "));
    f.btnStampa->click();
    QVERIFY(m_msg->mostrati().isEmpty());
    // simplified() turns runs of blanks and line ends into one space, so the phrase is found
    // however -layout spreads it.
    const QString t = testoPdf(m_pdfStampante).simplified();
    QVERIFY2(t.contains(QStringLiteral("Data Esito: 01/01/2001")), qPrintable(t));
}

void TestFrmStampaCartellaClinica::stampa()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext non installato");
    TfrmStampaCartellaClinica f;
    f.btnStampa->click();
    QVERIFY(m_msg->mostrati().isEmpty());
    // On the certificate printer, which becomes the current one.
    QCOMPARE(m_stampanteChiesta, QStringLiteral("Certificati"));
    QCOMPARE(StampanteCorrente(), QStringLiteral("Certificati"));
    const QString t = testoPdf(m_pdfStampante);
    // pdftotext closes every page with a form feed, so two of them mean two pages, the same number
    // anteprima() expects. The count needs the raw text: simplified() treats form feeds as blanks
    // and would remove them.
    QCOMPARE(t.count(QLatin1Char('\f')), 2);
    QVERIFY(t.simplified().contains(QStringLiteral("Cartella Clinica del Paziente Mario Rossi")));
    QVERIFY(t.simplified().contains(QStringLiteral("Sintomi: Cefalea")));
}

void TestFrmStampaCartellaClinica::salvaInPdf()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext non installato");
    const QString pdf = m_amb->radice() + QStringLiteral("/Rossi.pdf");
    // Queued before the click, because the dialog is asked for and answered while click() is still
    // running.
    m_file->accoda(pdf);
    TfrmStampaCartellaClinica f;
    // With the visits left out, "Cefalea" must be missing from the file while the personal data
    // are still there.
    f.cbVisite->setChecked(false);
    f.btnSalvaPDF->click();
    QVERIFY(m_msg->mostrati().isEmpty());
    QCOMPARE(m_file->richieste().size(), 1);
    QCOMPARE(m_file->richieste().first().titolo, QStringLiteral("Salva in PDF"));
    // The printer is not involved.
    QVERIFY(m_stampanteChiesta.isEmpty());
    QCOMPARE(StampanteCorrente(), QStringLiteral("Ufficio"));
    const QString t = testoPdf(pdf).simplified();
    QVERIFY2(t.contains(QStringLiteral("Dati Anagrafici")), qPrintable(t));
    QVERIFY(!t.contains(QStringLiteral("Cefalea")));
}

void TestFrmStampaCartellaClinica::anteprima()
{
    TfrmStampaCartellaClinica f;
    int pagine = 0;
    // Registered before the click: the preview is modal, so click() returns only once this
    // callback has closed it.
    QuandoModale([&](QWidget *d) {
        auto *anteprima = qobject_cast<TfrmPreview *>(d);
        QVERIFY(anteprima);
        pagine = anteprima->numeroPagine();
        QCOMPARE(anteprima->pagina(), 1);
        anteprima->close();
    });
    f.btnAnteprima->click();
    // pagine starts at 0, so this also fails if the preview never opened.
    QCOMPARE(pagine, 2);
    QVERIFY(m_msg->mostrati().isEmpty());
    // The preview, like printing and unlike saving to PDF, makes the certificate printer the
    // current one.
    QCOMPARE(StampanteCorrente(), QStringLiteral("Certificati"));
}

void TestFrmStampaCartellaClinica::guasti_data()
{
    QTest::addColumn<int>("uscita");
    QTest::addColumn<bool>("stampanteGuasta");
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("anteprima, archivio illeggibile") << 0 << false << "Impossibile effettuare l'anteprima.";
    QTest::newRow("stampa, archivio illeggibile") << 1 << false << "Impossibile effettuare la stampa.";
    QTest::newRow("PDF, archivio illeggibile") << 2 << false << "Impossibile salvare il report in PDF";
    // The printer's failure under the window's own sentence, its cause below.
    QTest::newRow("stampante che non si apre") << 1 << true << "Impossibile effettuare la stampa.";
}

// Breaks either the data or the printer, then expects a single message whose first line is the
// sentence for the button pressed.
void TestFrmStampaCartellaClinica::guasti()
{
    QFETCH(int, uscita);
    QFETCH(bool, stampanteGuasta);
    QFETCH(QString, messaggio);
    if (stampanteGuasta) {
        // The folder "manca" does not exist, so the PDF behind the simulated printer cannot be
        // opened.
        m_pdfStampante = m_amb->radice() + QStringLiteral("/manca/stampante.pdf");
        // Qt gives this warning when painting cannot begin. Announcing it keeps the log quiet and
        // also makes the test fail if the warning does not come.
        QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    } else {
        // Without the table the report's reading of the visits fails, and the message has to name
        // Visite as the cause.
        esegui("DROP TABLE Visite");
    }
    const QString pdf = m_amb->radice() + QStringLiteral("/scelto.pdf");
    m_file->accoda(pdf);
    TfrmStampaCartellaClinica f;
    QList<QPushButton *>{f.btnAnteprima, f.btnStampa, f.btnSalvaPDF}.at(uscita)->click();
    QCOMPARE(m_msg->mostrati().size(), 1);
    // The sentence first; the cause, if any, on a line of its own.
    QCOMPARE(m_msg->mostrati().first().testo.section(QLatin1Char('\n'), 0, 0), messaggio);
    if (!stampanteGuasta)
        QVERIFY(m_msg->mostrati().first().testo.contains(QStringLiteral("Visite")));
    else
        QCOMPARE(m_msg->mostrati().first().testo.section(QLatin1Char('\n'), 1),
                 QStringLiteral("Impossibile stampare sulla stampante \"Certificati\"."));
    // A failed output leaves no file behind, neither the one chosen by the user nor the printer's.
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(!QFile::exists(m_pdfStampante));
}

// With no printer installed, the print button falls back to saving a PDF under a name the user
// picks.
void TestFrmStampaCartellaClinica::nessunaStampante()
{
    SimulaStampanti({});
    const QString pdf = m_amb->radice() + QStringLiteral("/Cartella Clinica.pdf");
    m_file->accoda(pdf);
    TfrmStampaCartellaClinica f;
    f.btnStampa->click();
    // The pages go to the PDF file the user names instead, and the user
    // is told where it is.
    QCOMPARE(m_file->richieste().size(), 1);
    // The proposed name puts the surname first, while the heading of the record, checked in
    // stampa(), reads "Mario Rossi".
    QCOMPARE(m_file->richieste().constFirst().nomeIniziale, QStringLiteral("Cartella Clinica Rossi Mario.pdf"));
    QCOMPARE(m_msg->mostrati().size(), 1);
    QCOMPARE(m_msg->mostrati().first().tipo, mtInformation);
    QVERIFY(m_msg->mostrati().first().testo.contains(QDir::toNativeSeparators(pdf)));
    QVERIFY(QFileInfo(pdf).size() > 0);
    QVERIFY(m_stampanteChiesta.isEmpty());
    QVERIFY(!QFile::exists(m_pdfStampante));
    // Declining the file is no error.
    m_msg->svuota();
    // The one queued path was used up by the first click, so this request gets no name, as when
    // the user cancels.
    f.btnStampa->click();
    QCOMPARE(m_file->richieste().size(), 2);
    QVERIFY(m_msg->mostrati().isEmpty());
}

void TestFrmStampaCartellaClinica::pdfConIlNomeDelLavoratore_data()
{
    QTest::addColumn<int>("uscita");  // 0 the preview's PDF button, 1 printing with no printer, 2 PDF
    QTest::addColumn<QString>("cognome");  // of the second worker
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("file");     // proposed for the second worker
    QTest::newRow("salva in PDF") << 2 << "Bianchi" << "Anna" << "Cartella Clinica Bianchi Anna.pdf";
    QTest::newRow("stampa senza stampanti") << 1 << "Bianchi" << "Anna" << "Cartella Clinica Bianchi Anna.pdf";
    QTest::newRow("PDF dall'anteprima") << 0 << "Bianchi" << "Anna" << "Cartella Clinica Bianchi Anna.pdf";
    // Slash, colon and double quote each become a hyphen, one for one: De/Santis gives De-Santis,
    // and the three signs in Anna: "Lia" give Anna- -Lia-.
    QTest::newRow("caratteri che un nome di file non ammette")
        << 2 << "De/Santis" << "Anna: \"Lia\"" << "Cartella Clinica De-Santis Anna- -Lia-.pdf";
    // Blanks around the surname and the name are dropped so that one space separates them. The
    // apostrophe stays, as it is allowed in a file name.
    QTest::newRow("nome con spazi in più") << 2 << " D'Amico " << " Lucia  " << "Cartella Clinica D'Amico Lucia.pdf";
}

// Each worker's record is proposed under the worker's name: the second one,
// saved with the name proposed, sits beside the first instead of replacing it.
void TestFrmStampaCartellaClinica::pdfConIlNomeDelLavoratore()
{
    QFETCH(int, uscita);
    QFETCH(QString, cognome);
    QFETCH(QString, nome);
    QFETCH(QString, file);
    if (uscita == 1)
        SimulaStampanti({});
    {
        // The names are bound as values because the rows contain apostrophes and quotes that would
        // break a literal statement. The block ends the query before the windows are opened.
        QSqlQuery q(frmDatiStile->cnCartellaClinica());
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO Anagrafica (IDPaziente, Nome, Cognome, Maschio, data_nascita, TDP)"
                                         " VALUES (2, :nome, :cognome, 0, '1985-02-11', 1)")));
        q.bindValue(QStringLiteral(":nome"), nome);
        q.bindValue(QStringLiteral(":cognome"), cognome);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    const QStringList proposti{QStringLiteral("Cartella Clinica Rossi Mario.pdf"), file};
    // The patient number serves twice more: less one it is the index of the expected name, and it
    // equals the number of requests so far, since each pass asks for one file.
    for (int paziente : {1, 2}) {
        QVERIFY(ImpostaPazienteCorrente(paziente));
        // The user presses Return: the name proposed, in the folder proposed.
        m_file->accoda(m_amb->radice() + QLatin1Char('/') + proposti.at(paziente - 1));
        TfrmStampaCartellaClinica f;
        if (uscita == 0) {
            // Set again on every pass, as each window opens a preview of its own. Here the file is
            // requested by the preview's PDF button and not by the window.
            QuandoModale([](QWidget *d) {
                auto *anteprima = qobject_cast<TfrmPreview *>(d);
                QVERIFY(anteprima);
                anteprima->sbPdf->click();
                anteprima->close();
            });
        }
        QList<QPushButton *>{f.btnAnteprima, f.btnStampa, f.btnSalvaPDF}.at(uscita)->click();
        QCOMPARE(m_file->richieste().size(), paziente);
        QCOMPARE(m_file->richieste().last().nomeIniziale, proposti.at(paziente - 1));
    }
    // Both files must exist and begin with the PDF signature, which shows that the second save did
    // not take the place of the first.
    for (const QString &proposto : proposti)
        QVERIFY2(LeggiFile(m_amb->radice() + QLatin1Char('/') + proposto).startsWith("%PDF"), qPrintable(proposto));
    // Only printing with no printer says where the file went.
    QCOMPARE(m_msg->mostrati().size(), uscita == 1 ? 2 : 0);
}

void TestFrmStampaCartellaClinica::pdfNonScrivibile_data()
{
    QTest::addColumn<bool>("annullato");
    QTest::newRow("cartella inesistente") << false;
    QTest::newRow("scelta annullata") << true;
}

void TestFrmStampaCartellaClinica::pdfNonScrivibile()
{
    QFETCH(bool, annullato);
    const QString pdf = m_amb->radice() + QStringLiteral("/manca/scelto.pdf");
    // An empty path stands for a cancelled dialog, which must end in silence. A path in a missing
    // folder must end in an error.
    m_file->accoda(annullato ? QString() : pdf);
    TfrmStampaCartellaClinica f;
    f.btnSalvaPDF->click();
    QVERIFY(!QFile::exists(pdf));
    if (annullato) {
        QVERIFY(m_msg->mostrati().isEmpty());
        return;
    }
    QCOMPARE(m_msg->mostrati().size(), 1);
    const QString testo = m_msg->mostrati().first().testo;
    QCOMPARE(testo.section(QLatin1Char('\n'), 0, 0), QStringLiteral("Impossibile salvare il report in PDF"));
    // From the second line on comes the cause. Only its beginning is compared.
    QVERIFY2(testo.section(QLatin1Char('\n'), 1).startsWith(QStringLiteral("Impossibile salvare il report nel file")),
             qPrintable(testo));
}

// Doctors and administrators get the window. A missing patient or a secretary gets a message in
// its place.
void TestFrmStampaCartellaClinica::comando_data()
{
    QTest::addColumn<bool>("paziente");
    QTest::addColumn<int>("utente");
    QTest::addColumn<QString>("messaggio");  // '' the window opens
    QTest::newRow("medico") << true << int(tuMedico) << "";
    QTest::newRow("amministratore") << true << int(tuAmministratore) << "";
    QTest::newRow("nessun paziente") << false << int(tuMedico)
                                     << "Nessun Paziente Selezionato!\nvuoi selezionarne uno?";
    QTest::newRow("segretaria") << true << int(tuSegretaria)
                                << "L'accesso ai dati della cartella clinica è riservato ai soli medici.";
}

void TestFrmStampaCartellaClinica::comando()
{
    QFETCH(bool, paziente);
    QFETCH(int, utente);
    QFETCH(QString, messaggio);
    if (!paziente) {
        // Patient 0 means that none is selected; the next line confirms it, undoing what init()
        // set up.
        ImpostaPazienteCorrente(0);
        QCOMPARE(IDPazienteCorrente(), 0);
    }
    TipoUtenteCorrente = utente;
    auto principale = std::make_unique<TfrmPrincipale>();
    // The global pointer is set before the commands are connected, so the connection finds this
    // main window.
    frmPrincipale = principale.get();
    CollegaCartellaClinica();
    bool aperta = false;
    // An allowed user gets the modal window, closed from the callback. Otherwise the answer No is
    // queued, so that the question about choosing a patient does not lead on to another window.
    if (messaggio.isEmpty())
        QuandoModale([&](QWidget *d) {
            auto *f = qobject_cast<TfrmStampaCartellaClinica *>(d);
            QVERIFY(f);
            aperta = true;
            f->btnChiudi->click();
        });
    else
        m_msg->accoda(mrNo);
    principale->acStampaCartellaClinica->trigger();
    if (messaggio.isEmpty()) {
        QVERIFY(aperta);
        QVERIFY(m_msg->mostrati().isEmpty());
    } else {
        QCOMPARE(m_msg->mostrati().size(), 1);
        QCOMPARE(m_msg->mostrati().first().testo, messaggio);
    }
    // The main window is destroyed here, while the archive and the scripted dialogs still exist,
    // and the global pointer is cleared so that it does not dangle.
    principale.reset();
    frmPrincipale = nullptr;
}

// Creates the application object that widgets need and runs the slots. The .moc file is included
// below because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestFrmStampaCartellaClinica)
#include "tst_frmstampacartellaclinica.moc"
