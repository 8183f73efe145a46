/*
 * Tests a report from drawing to output: on file, on a printer and in the preview window.
 * disegna() records two or more known pages in a TReportWriter, and SalvaReportPDF(),
 * StampaReport() or TfrmPreview then render them. The files that come out are read back with
 * pdfinfo and pdftotext, which must be installed. Message boxes, file dialogs and printers are
 * mostly replaced by scripted ones, whose answers are queued before the call and whose requests
 * are examined after it. The printers are state shared by the whole run, so init() sets them up
 * and cleanup() puts them back.
 */
#include "core/avvio/Globali.h"
#include "core/avvio/Localizzazione.h"
#include "core/stampa/FrmPreview.h"
#include "core/stampa/ReportDatiStile.h"
#include "core/stampa/ReportWriter.h"
#include "platform/DialogoFile.h"
#include "platform/Messaggi.h"
#include "platform/Stampanti.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"
#include "platform/CartelleSpeciali.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// Drawn on the first page only. Finding it in the extracted text shows that the accents survive in
// the PDF and that the pages do not mix.
const QString kAccentato = QStringLiteral("Città di Forlì, perché");

// A small report whose every page says which one it is; the first carries a
// red box and a blue image at known places, the second texts aligned on
// known edges.
void disegna(TReportWriter &w, int pagine = 2)
{
    // Opens the first page, which is why the loop below starts at page 2.
    w.Inizia();
    // The third value is the top margin, as cursoreETesto() shows.
    w.ImpostaMargini(2, 2, 1.5, 2);
    // The misspelt family name is deliberate here: it must be drawn like the proper one, see
    // caratteriWindowsSuFamiglieLiberation().
    w.ImpostaCarattere(CarattereReport{QStringLiteral("Times New Romans"), 12, true});
    w.Testo(2, 3, QStringLiteral("Cartella Clinica"));
    w.ImpostaGrassetto(false);
    w.Testo(2, 4, kAccentato);
    w.ImpostaPenna(Qt::black, 10);
    w.ImpostaRiempimento(QColor(255, 0, 0));
    // Two opposite corners, from (2, 6) to (6, 8), whereas the image below takes a position and a
    // size and so covers (10, 6) to (14, 8). anteprimaDisegnaLaPagina() looks for the colours at
    // their centres, (4, 7) and (12, 7).
    w.Rettangolo(2, 6, 6, 8);
    w.ImpostaRiempimento(QColor());
    QImage blu(20, 10, QImage::Format_RGB32);
    blu.fill(QColor(0, 0, 255));
    w.Immagine(QRectF(10, 6, 4, 2), blu);
    w.ImpostaPenna(QColor(0, 255, 0), 20);
    w.Linea(2, 9, 19, 9);
    // Names for pages 2 to 4. On a fifth page value() would return an empty string and the text
    // would be just " pagina".
    const QStringList nomi{QStringLiteral("Seconda"), QStringLiteral("Terza"), QStringLiteral("Quarta")};
    for (int i = 2; i <= pagine; ++i) {
        w.NuovaPagina();
        w.Testo(2, 3, nomi.value(i - 2) + QStringLiteral(" pagina"));
        // With right alignment x is the edge where the text ends, and with centring it is the
        // middle. allineamentiNelPdf() measures both, so its table has to follow these numbers.
        w.Testo(19, 5, QStringLiteral("Totale"), AllineamentoTesto::Destra);
        w.Testo(10.5, 7, QStringLiteral("Centrato"), AllineamentoTesto::Centro);
    }
    w.Termina();
}

// Runs a command-line tool and returns what it printed. A tool that is missing, fails or takes
// more than 30 seconds gives a null string, so the caller's comparison fails.
QString esegui(const QString &programma, const QStringList &argomenti)
{
    QProcess p;
    p.start(programma, argomenti);
    // waitForFinished() is also false when the program could not be started.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Picks one value out of pdfinfo's "Name: value" lines, for example "2" from the line "Pages: 2".
// An entry that is missing gives an empty string, which toInt() turns into 0.
QString infoPdf(const QString &pdf, const QString &voce)
{
    // With the multiline option ^ and $ match at each line. voce enters the pattern as it is, so
    // it must contain no special characters.
    const QRegularExpression re(QStringLiteral("^%1:\\s*(.*)$").arg(voce), QRegularExpression::MultilineOption);
    return re.match(esegui(QStringLiteral("pdfinfo"), {pdf})).captured(1).trimmed();
}

QString testoPagina(const QString &pdf, int pagina)
{
    // The same number as first and last page limits the text to that page; the final "-" sends it
    // to standard output.
    const QString n = QString::number(pagina);
    return esegui(QStringLiteral("pdftotext"),
                  {QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-f"), n, QStringLiteral("-l"), n,
                   pdf, QStringLiteral("-")});
}

// Checks a PDF made from disegna(): pages, producer, paper and the text of
// each page, each on its own page only.
void verificaPdf(const QString &pdf, int pagine = 2)
{
    // A check that fails here returns to the calling test, which goes on; the failure is still
    // recorded.
    QCOMPARE(infoPdf(pdf, QStringLiteral("Pages")).toInt(), pagine);
    // The creator is the name of the program's edition, see nomeDelProdotto().
    QCOMPARE(infoPdf(pdf, QStringLiteral("Creator")), NomeVariante());
    // The wording is pdfinfo's. The 21 cm of the width are 21 / 2.54 * 72 = 595 points.
    QCOMPARE(infoPdf(pdf, QStringLiteral("Page size")), QStringLiteral("595 x 842 pts (A4)"));
    const QString prima = testoPagina(pdf, 1);
    QVERIFY2(prima.contains(QStringLiteral("Cartella Clinica")), qPrintable(prima));
    QVERIFY2(prima.contains(kAccentato), qPrintable(prima));
    QVERIFY(!prima.contains(QStringLiteral("Seconda pagina")));
    // The second page is read in any case, so the report must have at least two.
    const QString seconda = testoPagina(pdf, 2);
    QVERIFY2(seconda.contains(QStringLiteral("Seconda pagina")), qPrintable(seconda));
    QVERIFY(!seconda.contains(kAccentato));
}

// The colour at a point given in centimetres. At 96 dots per inch, 4 cm is 4 / 2.54 * 96 = 151.2,
// which is pixel 151.
QColor coloreA(const QImage &immagine, qreal xCm, qreal yCm, qreal dpi)
{
    return immagine.pixelColor(qRound(xCm / 2.54 * dpi), qRound(yCm / 2.54 * dpi));
}

} // namespace

// init() and cleanup() enclose each test and each row of its table, so a test may change the
// printers freely. The groups below cover the writer, the PDF, the printer and the preview.
class TestReport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void cursoreETesto();
    void caratteriWindowsSuFamiglieLiberation();
    void spezzaInRighe_data();
    void spezzaInRighe();
    void testoInRiquadroSiFermaAlFondo();

    void salvaPdfDalDialogo();
    void sovrascrittura_data();
    void sovrascrittura();
    void dialogoAnnullato();
    void dialogoVero();
    void nomeDatoSenzaDialogo();
    void percorsoNonScrivibile();
    void allineamentiNelPdf_data();
    void allineamentiNelPdf();

    void stampa_data();
    void stampa();
    void senzaStampante_data();
    void senzaStampante();
    void senzaStampantePredefinita_data();
    void senzaStampantePredefinita();
    void nomeDelProdotto_data();
    void nomeDelProdotto();

    void anteprimaStatoIniziale();
    void anteprimaSenzaPagine();
    void anteprimaZoom_data();
    void anteprimaZoom();
    void anteprimaDisegnaLaPagina();
    void anteprimaPulsanti_data();
    void anteprimaPulsanti();
    void anteprimaTasti_data();
    void anteprimaTasti();
    void anteprimaScorrimentoOrizzontale();
    void anteprimaModaleSiChiude_data();
    void anteprimaModaleSiChiude();
    void anteprimaStampa_data();
    void anteprimaStampa();
    void anteprimaStatoEZoom();
    void anteprimaSalvaInPdf_data();
    void anteprimaSalvaInPdf();

private:
    // Owned by hand: made in init() and deleted in cleanup(), so it is valid only while a test is
    // running.
    QTemporaryDir *m_dir = nullptr;
    // Builds a path and creates nothing. Names such as "manca/referto.pdf" use this to point into
    // a folder that does not exist.
    QString percorso(const QString &nome) const { return m_dir->filePath(nome); }
};

void TestReport::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    // Two printers with "Ufficio" first. Tests that need none, or no default one, call this again
    // with their own list.
    SimulaStampanti({QStringLiteral("Ufficio"), QStringLiteral("Laser Ambulatorio")});
}

void TestReport::cleanup()
{
    // The factories set by the tests refer to local variables that are gone by now, so the factory
    // must be dropped before another test prints.
    ImpostaFabbricaStampante({});
    RipristinaStampantiDiSistema();
    // Deletes the folder along with the files that the test left in it.
    delete m_dir;
    m_dir = nullptr;
}

// ---- The writer ------------------------------------------------------------------

void TestReport::cursoreETesto()
{
    TReportWriter w;
    w.ImpostaMargini(0.8, 0.8, 1, 2);
    w.Inizia();
    QCOMPARE(w.numeroPagine(), 1);
    QCOMPARE(w.X(), 0.8);
    // Y is a baseline, not the top of the text: the first line lies the font's ascent below the
    // top margin of 1.
    QVERIFY(qFuzzyCompare(w.Y(), 1 + w.Ascendente()));

    // From here on lines and pages begin at 2 and no longer at the left margin of 0.8, as the
    // checks after NuovaRiga() and NuovaPagina() show.
    w.ImpostaBordoTesto(2);
    w.VaiA(2, 2.5);
    const qreal larghezza = w.LarghezzaTesto(QStringLiteral("Dott. Rossi"));
    // A wide range, because the exact width depends on the font in use.
    QVERIFY(larghezza > 1 && larghezza < 4);
    // Writes at the cursor and moves it right by the width of the text, leaving it on the same
    // line.
    w.Stampa(QStringLiteral("Dott. Rossi"));
    QVERIFY(qFuzzyCompare(w.X(), 2 + larghezza));
    QCOMPARE(w.Y(), 2.5);
    w.NuovaRiga();
    QCOMPARE(w.X(), 2.0);
    QVERIFY(qFuzzyCompare(w.Y(), 2.5 + w.AltezzaRiga()));
    // A bigger font has taller lines.
    const qreal riga10 = w.AltezzaRiga();
    w.ImpostaDimensione(20);
    // The factor is a loose lower limit, to leave room for rounding in the font's measures.
    QVERIFY(w.AltezzaRiga() > 1.8 * riga10);

    // Operations are looked up by a page index from 0, while numeroPagine() counts from 1. There
    // is one entry: moving the cursor, starting a line and changing the size record nothing.
    const auto &ops = w.operazioni(0);
    QCOMPARE(ops.size(), size_t(1));
    // std::get throws if the operation is of another kind, so the type is checked too.
    const auto &t = std::get<OpReport::Testo>(ops[0]);
    QCOMPARE(t.punto, QPointF(2, 2.5));
    QCOMPARE(t.testo, QStringLiteral("Dott. Rossi"));

    w.NuovaPagina();
    QCOMPARE(w.numeroPagine(), 2);
    QCOMPARE(w.X(), 2.0);
    QVERIFY(w.operazioni(1).empty());
    w.Rettangolo(5, 5, 1, 1);
    // The corners were given in reverse, (5, 5) and (1, 1). They are stored in order, as a
    // rectangle at (1, 1) that is 4 wide and 4 high.
    QCOMPARE(std::get<OpReport::Rettangolo>(w.operazioni(1)[0]).rettangolo, QRectF(1, 1, 4, 4));

    // Starting over drops what was drawn.
    w.Inizia();
    QCOMPARE(w.numeroPagine(), 1);
    QVERIFY(w.operazioni(0).empty());

    TReportWriter orizzontale;
    QCOMPARE(orizzontale.LarghezzaPagina(), 21.0);
    QCOMPARE(orizzontale.AltezzaPagina(), 29.7);
    // Turning the sheet swaps its sides, so the usable bottom is counted from a height of 21.
    orizzontale.ImpostaOrientamento(QPageLayout::Landscape);
    QCOMPARE(orizzontale.LarghezzaPagina(), 29.7);
    QCOMPARE(orizzontale.Fondo(), 21.0 - orizzontale.MargineBasso());
}

void TestReport::caratteriWindowsSuFamiglieLiberation()
{
    QCOMPARE(TReportWriter::FamigliaEffettiva(QStringLiteral("Times New Romans")), QStringLiteral("Liberation Serif"));
    QCOMPARE(TReportWriter::FamigliaEffettiva(QStringLiteral("Arial")), QStringLiteral("Liberation Sans"));
    QCOMPARE(TReportWriter::FamigliaEffettiva(QStringLiteral("Courier New")), QStringLiteral("Liberation Mono"));
    // A family that is not among the Windows ones keeps its own name.
    QCOMPARE(TReportWriter::FamigliaEffettiva(QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVu Sans"));

    // The misspelt name measures as the real one, and monospace is monospace.
    TReportWriter w;
    const QString testo = QStringLiteral("Esiti degli Esami a partire dal");
    w.ImpostaNomeCarattere(QStringLiteral("Times New Roman"));
    // Measuring needs no open page: Inizia() has not been called on this writer.
    const qreal times = w.LarghezzaTesto(testo);
    w.ImpostaNomeCarattere(QStringLiteral("Times New Romans"));
    QCOMPARE(w.LarghezzaTesto(testo), times);
    w.ImpostaCarattere(CarattereReport{QStringLiteral("Courier New"), 14});
    // Four narrow and four wide letters take the same room only in a monospaced font, so a wrong
    // substitute would show.
    QVERIFY(qAbs(w.LarghezzaTesto(QStringLiteral("iiii")) - w.LarghezzaTesto(QStringLiteral("MMMM"))) < 1e-6);
}

// primaRiga is the room on the first line, and -1 means the same as on the others. The number of
// lines is a minimum, because the exact count depends on the font's measures.
void TestReport::spezzaInRighe_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<qreal>("larghezza");
    QTest::addColumn<qreal>("primaRiga");
    QTest::addColumn<int>("minimoRighe");

    const QString lungo = QStringLiteral(
        "Il lavoratore riferisce dolori lombari ricorrenti da circa due anni, peggiorati dopo la movimentazione "
        "manuale dei carichi; non assume farmaci e non ha eseguito accertamenti.");
    QTest::newRow("breve") << QStringLiteral("Nessuna allergia nota") << 10.0 << -1.0 << 1;
    QTest::newRow("lungo") << lungo << 6.0 << -1.0 << 4;
    // The case of a text that starts beside something else: 3 cm on the first line and 12 on the
    // rest.
    QTest::newRow("prima riga più corta") << lungo << 12.0 << 3.0 << 3;
    // Both kinds of line end count as one break. The doubled one leaves an empty line, so the
    // lines are "Prima riga", "Seconda riga", an empty one and "Quarta".
    QTest::newRow("a capo del testo") << QStringLiteral("Prima riga\nSeconda riga\r\n\r\nQuarta") << 15.0 << -1.0 << 4;
    // One word with no place to break: it has to be split inside to stay within 2 cm.
    QTest::newRow("parola più larga") << QStringLiteral("Pneumoultramicroscopicosilicovulcanoconiosi") << 2.0 << -1.0 << 3;
}

void TestReport::spezzaInRighe()
{
    QFETCH(QString, testo);
    QFETCH(qreal, larghezza);
    QFETCH(qreal, primaRiga);
    QFETCH(int, minimoRighe);

    TReportWriter w;
    const QStringList righe = w.SpezzaInRighe(testo, larghezza, primaRiga);
    QVERIFY2(righe.size() >= minimoRighe, qPrintable(righe.join(QLatin1Char('|'))));
    for (int i = 0; i < righe.size(); ++i) {
        // The same rule as in the table: a negative first width falls back to the general one.
        const qreal limite = (i == 0 && primaRiga >= 0) ? primaRiga : larghezza;
        QVERIFY2(w.LarghezzaTesto(righe[i]) <= limite + 1e-6, qPrintable(righe[i]));
    }
    // Nothing is lost or added but the breaks.
    const auto senzaSpazi = [](QString s) { return s.remove(QRegularExpression(QStringLiteral("\\s"))); };
    // Spaces are removed on both sides because the one at a break may disappear with it; the
    // letters and their order must be intact.
    QCOMPARE(senzaSpazi(righe.join(QString())), senzaSpazi(testo));
    if (testo.contains(QLatin1Char('\n'))) {
        QCOMPARE(righe.value(0), QStringLiteral("Prima riga"));
        // The empty line between the two paragraphs must survive as a line of its own.
        QCOMPARE(righe.value(2), QString());
    }
}

void TestReport::testoInRiquadroSiFermaAlFondo()
{
    TReportWriter w;
    w.Inizia();
    const QString testo = QStringLiteral("uno due tre quattro cinque sei sette otto nove dieci undici dodici");
    // Counted at width 3, the width of the boxes below, so it tells how many lines the whole text
    // needs there.
    const int righe = int(w.SpezzaInRighe(testo, 3).size());
    QVERIFY(righe >= 4);
    // Room for two lines only.
    const qreal alto = w.AltezzaRiga() + w.Ascendente() + w.Discendente() + 0.01;
    // The height holds one full line step plus the ascent and descent of a second line; a third
    // would need one more step. What fits is drawn, the rest is left out, and the height used is
    // returned.
    const qreal occupata = w.TestoInRiquadro(QRectF(5, 5, 3, alto), testo, AllineamentoTesto::Destra);
    QCOMPARE(int(w.operazioni(0).size()), 2);
    QVERIFY(occupata <= alto);
    for (const auto &op : w.operazioni(0)) {
        const auto &t = std::get<OpReport::Testo>(op);
        // Right alignment puts the reference point on the right side of the box, at 5 + 3 = 8.
        QCOMPARE(t.punto.x(), 8.0);
        QCOMPARE(t.allineamento, AllineamentoTesto::Destra);
    }
    // Without a height the box takes all of it.
    w.TestoInRiquadro(QRectF(5, 10, 3, 0), testo);
    // The two lines of the first box are still on the page, so the whole text adds to them.
    QCOMPARE(int(w.operazioni(0).size()), 2 + righe);
}

// ---- PDF ---------------------------------------------------------------------------

void TestReport::salvaPdfDalDialogo()
{
    AmbienteTest ambiente;
    // The dialog starts in this folder, so it has to exist first.
    QVERIFY(QDir().mkpath(CartellaMieiDocumenti()));
    // The folder used last is remembered from one save to the next; without this an earlier test
    // could change the folder proposed here.
    DimenticaCartellaUsata();
    MessaggiScriptati messaggi;
    FileDialogScriptati dialoghi;
    const QString pdf = percorso(QStringLiteral("Cartella Rossi.pdf"));
    // Answers are queued before the call, because SalvaReportPDF() asks for the file while it
    // runs.
    dialoghi.accoda(pdf);
    TReportWriter w;
    disegna(w);
    // The title may still be set after the report is finished; it gives the proposed file name and
    // the document's title.
    w.ImpostaTitolo(QStringLiteral("Cartella Clinica"));

    QVERIFY(SalvaReportPDF(w));
    QCOMPARE(dialoghi.richieste().size(), 1);
    const RichiestaFile &r = dialoghi.richieste().constFirst();
    QCOMPARE(r.modo, RichiestaFile::Salva);
    QCOMPARE(r.titolo, QStringLiteral("Salva in PDF"));
    QCOMPARE(r.suffissoPredefinito, QStringLiteral("pdf"));
    QCOMPARE(r.filtro, QStringLiteral("Pdf file (*.pdf *.Pdf)"));
    QVERIFY(r.cartellaDeveEsistere);
    // The user's documents folder, and the report's title as the name.
    QCOMPARE(r.cartellaIniziale, CartellaMieiDocumenti());
    QCOMPARE(r.nomeIniziale, QStringLiteral("Cartella Clinica.pdf"));
    QVERIFY(messaggi.mostrati().isEmpty());
    verificaPdf(pdf);
    // The title goes into the document as well, without the ".pdf" that was added for the file
    // name.
    QCOMPARE(infoPdf(pdf, QStringLiteral("Title")), QStringLiteral("Cartella Clinica"));
    // Written in place, with no scratch file left beside it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("Cartella Rossi.pdf")});

    // The next one proposes the folder used last; a name typed without an
    // extension gets ".pdf".
    dialoghi.accoda(percorso(QStringLiteral("Seconda")));
    QVERIFY(SalvaReportPDF(w));
    QCOMPARE(dialoghi.richieste().size(), 2);
    // The folder proposed now is the one of the first save, not the documents folder.
    QCOMPARE(dialoghi.richieste().at(1).cartellaIniziale, m_dir->path());
    verificaPdf(percorso(QStringLiteral("Seconda.pdf")));
}

// Only an explicit yes overwrites the file; closing the question counts as a no.
void TestReport::sovrascrittura_data()
{
    QTest::addColumn<int>("risposta");
    QTest::addColumn<bool>("salvato");

    QTest::newRow("no") << int(mrNo) << false;
    QTest::newRow("si") << int(mrYes) << true;
    QTest::newRow("chiusa senza risposta") << int(mrCancel) << false;
}

void TestReport::sovrascrittura()
{
    QFETCH(int, risposta);
    QFETCH(bool, salvato);

    const QString pdf = percorso(QStringLiteral("referto.pdf"));
    // Known content, so that a refused save can be shown to have left the old file untouched, byte
    // by byte.
    const QByteArray prima("referto precedente");
    {
        // The inner scope closes the file, which flushes its content before the save looks at it.
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(prima);
    }
    MessaggiScriptati messaggi;
    messaggi.accoda(risposta);
    FileDialogScriptati dialoghi;
    dialoghi.accoda(pdf);
    TReportWriter w;
    disegna(w);

    QCOMPARE(SalvaReportPDF(w), salvato);
    QCOMPARE(messaggi.mostrati().size(), 1);
    // The question comes from the program and not from the file dialog: the scripted dialog just
    // returns the name.
    const auto &domanda = messaggi.mostrati().constFirst();
    QCOMPARE(domanda.testo, QStringLiteral("Il file esiste già. Vuoi sovrascriverlo ? "));
    QCOMPARE(domanda.tipo, mtConfirmation);
    QCOMPARE(domanda.pulsanti, Pulsanti(mbYes | mbNo));
    QCOMPARE(domanda.contestoAiuto, 0);
    if (salvato) {
        verificaPdf(pdf);
    } else {
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), prima);
    }
    // Still one file, whichever the answer: no partial or temporary one remains.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 1);
}

void TestReport::dialogoAnnullato()
{
    MessaggiScriptati messaggi;
    FileDialogScriptati dialoghi;  // an empty queue cancels
    TReportWriter w;
    disegna(w);
    // A cancelled dialog gives false without a message, since the user knows what they chose.
    QVERIFY(!SalvaReportPDF(w));
    QCOMPARE(dialoghi.richieste().size(), 1);
    QVERIFY(messaggi.mostrati().isEmpty());
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).isEmpty());
}

// The program's own dialog, not the scripted one: Qt's, with the title, the
// filter and the extension asked for, and a folder that must exist.
void TestReport::dialogoVero()
{
    AmbienteTest ambiente;
    QVERIFY(QDir().mkpath(CartellaMieiDocumenti()));
    DimenticaCartellaUsata();
    MessaggiScriptati messaggi;
    TReportWriter w;
    disegna(w);
    w.ImpostaTitolo(QStringLiteral("Prova"));
    const QString cartella = m_dir->path();
    // As the user would: the name typed in the dialog's name box.
    const auto scriviNome = [](QFileDialog *fd, const QString &nome) {
        // The object name of the name box in Qt's own dialog; a native dialog has no such child.
        auto *casella = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(casella);
        casella->setText(nome);
    };
    // The checks in the callback do not run if no dialog opens, so this flag proves that they did.
    bool visto = false;
    // Must be registered before the save: that call blocks while the dialog is open, and the
    // callback then works it from inside.
    QuandoModale([&](QWidget *dialogo) {
        auto *fd = qobject_cast<QFileDialog *>(dialogo);
        QVERIFY(fd);
        visto = true;
        QCOMPARE(fd->windowTitle(), QStringLiteral("Salva in PDF"));
        QCOMPARE(fd->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(fd->defaultSuffix(), QStringLiteral("pdf"));
        QCOMPARE(fd->nameFilters(), QStringList{QStringLiteral("Pdf file (*.pdf *.Pdf)")});
        // The user's documents folder, not the program's.
        QCOMPARE(fd->directory().absolutePath(), CartellaMieiDocumenti());
        QCOMPARE(fd->selectedFiles().value(0), CartellaMieiDocumenti() + QStringLiteral("/Prova.pdf"));
        // The steps below reach into the dialog's widgets, which works only with Qt's own.
        QVERIFY(fd->testOption(QFileDialog::DontUseNativeDialog));
        // A folder that is not there: the dialog comes back after a warning.
        QuandoModale([&](QWidget *ancora) {
            // The second callback is set before the first dialog is accepted, because that
            // acceptance is what brings the dialog back.
            auto *fd2 = qobject_cast<QFileDialog *>(ancora);
            QVERIFY(fd2);
            scriviNome(fd2, cartella + QStringLiteral("/referto"));
            // accept() is protected in QFileDialog but public in QDialog. Being virtual, the call
            // still runs the file dialog's version with its checks.
            static_cast<QDialog *>(fd2)->accept();  // the dialog's own OK
        });
        // The folder "manca" does not exist, so the first attempt is turned down with a warning.
        scriviNome(fd, cartella + QStringLiteral("/manca/referto"));
        static_cast<QDialog *>(fd)->accept();
    });
    // Takes away the scripted provider, so that the program's own dialog opens.
    ImpostaFornitoreFileDialog(nullptr);
    QVERIFY(SalvaReportPDF(w));
    QVERIFY(visto);
    // One warning, for the first name; the second attempt goes through without a word.
    QCOMPARE(messaggi.mostrati().size(), 1);
    QCOMPARE(messaggi.mostrati().constFirst().tipo, mtWarning);
    QVERIFY(messaggi.mostrati().constFirst().testo.contains(QStringLiteral("non esiste")));
    // The name typed without an extension gets the default one, in lower case.
    verificaPdf(cartella + QStringLiteral("/referto.pdf"));
}

void TestReport::nomeDatoSenzaDialogo()
{
    MessaggiScriptati messaggi;
    FileDialogScriptati dialoghi;
    const QString pdf = percorso(QStringLiteral("fattura.pdf"));
    {
        // A file of that name already exists, so a question about overwriting would be due if the
        // name had come from the dialog.
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("vecchia");
    }
    TReportWriter w;
    disegna(w);
    // The caller chose the name: no dialog, no question.
    QVERIFY(SalvaReportPDF(w, pdf));
    QVERIFY(dialoghi.richieste().isEmpty());
    QVERIFY(messaggi.mostrati().isEmpty());
    verificaPdf(pdf);
    // A second output from the same writer gives the same document.
    const QString copia = percorso(QStringLiteral("copia.pdf"));
    // Saving replays the recorded pages and does not use them up.
    QVERIFY(SalvaReportPDF(w, copia));
    verificaPdf(copia);
}

void TestReport::percorsoNonScrivibile()
{
    MessaggiScriptati messaggi;
    // The file cannot be created because its folder is missing.
    const QString pdf = percorso(QStringLiteral("manca/referto.pdf"));
    TReportWriter w;
    disegna(w);
    QVERIFY(!SalvaReportPDF(w, pdf));
    QCOMPARE(messaggi.mostrati().size(), 1);
    const auto &errore = messaggi.mostrati().constFirst();
    QCOMPARE(errore.tipo, mtError);
    QCOMPARE(errore.pulsanti, Pulsanti(mbOK));
    // The start and the path are checked; the rest of the message is left open.
    QVERIFY2(errore.testo.startsWith(QStringLiteral("Impossibile salvare il report nel file")), qPrintable(errore.testo));
    QVERIFY(errore.testo.contains(QDir::toNativeSeparators(pdf)));
    // A failed save leaves no file behind.
    QVERIFY(!QFileInfo::exists(pdf));
}

// cm is the x given to disegna() for the second page, and bordo says which part of the word must
// lie there.
void TestReport::allineamentiNelPdf_data()
{
    QTest::addColumn<QString>("parola");
    QTest::addColumn<QString>("bordo");
    QTest::addColumn<qreal>("cm");

    QTest::newRow("a sinistra") << "Seconda" << "sinistro" << 2.0;
    QTest::newRow("a destra") << "Totale" << "destro" << 19.0;
    QTest::newRow("centrato") << "Centrato" << "centro" << 10.5;
}

void TestReport::allineamentiNelPdf()
{
    QFETCH(QString, parola);
    QFETCH(QString, bordo);
    QFETCH(qreal, cm);

    const QString pdf = percorso(QStringLiteral("allineamenti.pdf"));
    TReportWriter w;
    disegna(w);
    QVERIFY(SalvaReportPDF(w, pdf));
    // With -bbox pdftotext lists each word with the box around it, in points. Only page 2 is asked
    // for, the one with the aligned texts.
    const QString html = esegui(QStringLiteral("pdftotext"),
                                {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("2"),
                                 QStringLiteral("-l"), QStringLiteral("2"), pdf, QStringLiteral("-")});
    // Captures the left and the right edge of the word. Words are listed one by one, so "Seconda"
    // is found apart from "pagina".
    const QRegularExpression re(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\" yMax=\"[\\d.]+\">%1</word>").arg(parola));
    const auto m = re.match(html);
    QVERIFY2(m.hasMatch(), qPrintable(html));
    const qreal xMin = m.captured(1).toDouble();
    const qreal xMax = m.captured(2).toDouble();
    // Centimetres to points: 2 becomes 56.7, 19 becomes 538.6 and 10.5 becomes 297.6.
    const qreal atteso = cm / 2.54 * 72;
    const qreal misurato = bordo == QLatin1String("sinistro") ? xMin
                         : bordo == QLatin1String("destro")   ? xMax
                                                              : (xMin + xMax) / 2;
    // Within a point: what a glyph's side bearing may add.
    QVERIFY2(qAbs(misurato - atteso) < 1.0, qPrintable(QStringLiteral("%1 invece di %2").arg(misurato).arg(atteso)));
}

// ---- Printer -----------------------------------------------------------------------

void TestReport::stampa_data()
{
    QTest::addColumn<QStringList>("stampanti");
    QTest::addColumn<bool>("stampa");
    QTest::addColumn<bool>("uscitaScrivibile");
    QTest::addColumn<bool>("stampato");
    QTest::addColumn<int>("tipoMessaggio");  // -1: none

    const QStringList due{QStringLiteral("Ufficio"), QStringLiteral("Laser Ambulatorio")};
    QTest::newRow("stampa sulla stampante corrente") << due << true << true << true << -1;
    // With printing switched off nothing is opened and the result is false, yet this is no error
    // and no message appears.
    QTest::newRow("stampa spenta") << due << false << true << false << -1;
    // The PDF file offered instead is declined here (see senzaStampante).
    QTest::newRow("nessuna stampante") << QStringList() << true << true << false << -1;
    // The printer is given an output path in a missing folder, which makes it fail when it is
    // opened.
    QTest::newRow("stampante che non si apre") << due << true << false << false << int(mtError);
}

void TestReport::stampa()
{
    QFETCH(QStringList, stampanti);
    QFETCH(bool, stampa);
    QFETCH(bool, uscitaScrivibile);
    QFETCH(bool, stampato);
    QFETCH(int, tipoMessaggio);

    SimulaStampanti(stampanti);
    // The last printer is chosen, not the first, so that a report sent simply to the first one
    // would be noticed.
    if (!stampanti.isEmpty())
        ImpostaStampanteCorrente(stampanti.last());
    const QString pdf = percorso(uscitaScrivibile ? QStringLiteral("stampa.pdf") : QStringLiteral("manca/stampa.pdf"));
    QStringList aperte;
    // Stands in for opening a printer: it notes the name asked for and returns a QPrinter that
    // writes a PDF, which can then be examined.
    ImpostaFabbricaStampante([&](const QString &nome) {
        aperte.append(nome);
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return p;
    });
    MessaggiScriptati messaggi;
    // Nothing is queued, so a dialog that opens is cancelled.
    FileDialogScriptati dialoghi;
    TReportWriter w;
    disegna(w);

    QCOMPARE(StampaReport(w, stampa), stampato);
    if (tipoMessaggio < 0) {
        QVERIFY(messaggi.mostrati().isEmpty());
    } else {
        QCOMPARE(messaggi.mostrati().size(), 1);
        QCOMPARE(int(messaggi.mostrati().constFirst().tipo), tipoMessaggio);
    }
    // The printer that fails is still asked for once, so this depends on the request and not on
    // the outcome.
    const bool aperta = stampa && !stampanti.isEmpty();
    // Exactly one request, with the current printer's name; none if printing is off or no printer
    // is installed.
    QCOMPARE(aperte, aperta ? QStringList{stampanti.last()} : QStringList());
    QCOMPARE(QFileInfo::exists(pdf), stampato);
    if (stampato)
        verificaPdf(pdf);
}

// No printer installed: the same pages are offered as a PDF file, named
// after the report, in the documents folder or the folder used last.
void TestReport::senzaStampante_data()
{
    QTest::addColumn<QString>("risposta");  // file chosen, relative to the test folder; '' cancels
    QTest::addColumn<bool>("esito");
    QTest::addColumn<int>("tipoMessaggio");  // -1: none
    // A message tells the user where the file went, because they had asked for paper.
    QTest::newRow("file scelto") << QStringLiteral("Elenco.pdf") << true << int(mtInformation);
    QTest::newRow("nome senza estensione") << QStringLiteral("Elenco") << true << int(mtInformation);
    QTest::newRow("dialogo annullato") << QString() << false << -1;
    QTest::newRow("cartella non scrivibile") << QStringLiteral("manca/Elenco.pdf") << false << int(mtError);
}

void TestReport::senzaStampante()
{
    QFETCH(QString, risposta);
    QFETCH(bool, esito);
    QFETCH(int, tipoMessaggio);

    AmbienteTest ambiente;
    QVERIFY(QDir().mkpath(CartellaMieiDocumenti()));
    DimenticaCartellaUsata();
    SimulaStampanti({});
    MessaggiScriptati messaggi;
    FileDialogScriptati dialoghi;
    // An empty string queued as the answer stands for a cancelled dialog.
    const QString scelto = risposta.isEmpty() ? QString() : percorso(risposta);
    dialoghi.accoda(scelto);
    TReportWriter w;
    disegna(w);
    w.ImpostaTitolo(QStringLiteral("Elenco Pazienti"));

    QCOMPARE(StampaReport(w, true), esito);
    QCOMPARE(dialoghi.richieste().size(), 1);
    const RichiestaFile &r = dialoghi.richieste().constFirst();
    QCOMPARE(r.modo, RichiestaFile::Salva);
    // The dialog's title says why a file is being asked for; apart from that it resembles the one
    // for saving.
    QVERIFY2(r.titolo.startsWith(QStringLiteral("Nessuna stampante installata")), qPrintable(r.titolo));
    QCOMPARE(r.cartellaIniziale, CartellaMieiDocumenti());
    QCOMPARE(r.nomeIniziale, QStringLiteral("Elenco Pazienti.pdf"));
    QCOMPARE(r.suffissoPredefinito, QStringLiteral("pdf"));
    QCOMPARE(messaggi.mostrati().size(), tipoMessaggio < 0 ? 0 : 1);
    // The name expected on disk, with the extension added when the answer had none: "Elenco"
    // becomes "Elenco.pdf".
    const QString pdf = scelto.endsWith(QLatin1String(".pdf")) ? scelto : scelto + QStringLiteral(".pdf");
    if (tipoMessaggio >= 0) {
        const auto &m = messaggi.mostrati().constFirst();
        QCOMPARE(int(m.tipo), tipoMessaggio);
        // Where the pages went, or where they could not go.
        QVERIFY2(m.testo.contains(QDir::toNativeSeparators(pdf)), qPrintable(m.testo));
    }
    QCOMPARE(QFileInfo::exists(pdf), esito);
    // Nothing may reach the simulated printers on this path.
    QVERIFY(StampeRicevute().isEmpty());
    if (!esito)
        return;
    verificaPdf(pdf);
    QCOMPARE(infoPdf(pdf, QStringLiteral("Title")), QStringLiteral("Elenco Pazienti"));
    // The next print proposes the folder used last.
    dialoghi.accoda(QString());
    // The second dialog is cancelled, so the result is false; it is opened just to see the folder
    // it proposes.
    QVERIFY(!StampaReport(w, true));
    QCOMPARE(dialoghi.richieste().at(1).cartellaIniziale, m_dir->path());
}

// A printer installed but none made the default: the first installed one
// prints, or the one the program was told to use; nothing is asked.
void TestReport::senzaStampantePredefinita_data()
{
    QTest::addColumn<QString>("scelta");  // ImpostaStampanteCorrente; '' for none
    QTest::addColumn<QString>("ricevente");
    QTest::newRow("la prima installata") << QString() << QStringLiteral("Ufficio");
    QTest::newRow("quella scelta") << QStringLiteral("Laser Ambulatorio") << QStringLiteral("Laser Ambulatorio");
    // A chosen printer that is no longer installed is passed over, and the first installed one
    // takes the report.
    QTest::newRow("scelta non più installata") << QStringLiteral("Rimossa") << QStringLiteral("Ufficio");
}

void TestReport::senzaStampantePredefinita()
{
    QFETCH(QString, scelta);
    QFETCH(QString, ricevente);

    // The empty second argument leaves the system without a default printer; the next line
    // confirms it before the test relies on it.
    SimulaStampanti({QStringLiteral("Ufficio"), QStringLiteral("Laser Ambulatorio")}, QString());
    QCOMPARE(StampantePredefinita(), QString());
    if (!scelta.isEmpty())
        ImpostaStampanteCorrente(scelta);
    MessaggiScriptati messaggi;
    FileDialogScriptati dialoghi;
    TReportWriter w;
    disegna(w);
    w.ImpostaTitolo(QStringLiteral("Report Rischi"));

    QVERIFY(StampaReport(w, true));
    QVERIFY(messaggi.mostrati().isEmpty());
    QVERIFY(dialoghi.richieste().isEmpty());
    // No factory is set here, so the simulated printers themselves keep what they receive: the
    // printer's name, the title and the pages as a PDF.
    const QList<StampaRicevuta> ricevute = StampeRicevute();
    QCOMPARE(ricevute.size(), 1);
    QCOMPARE(ricevute.constFirst().stampante, ricevente);
    QCOMPARE(ricevute.constFirst().titolo, QStringLiteral("Report Rischi"));
    verificaPdf(ricevute.constFirst().filePdf);
}

// A report without a title is named after the edition, on the printer and
// in the PDF file.
void TestReport::nomeDelProdotto_data()
{
    QTest::addColumn<bool>("occupazionale");
    QTest::addColumn<QString>("prodotto");
    QTest::newRow("occupazionale") << true << QStringLiteral("Ocupra");
    QTest::newRow("medicina generale") << false << QStringLiteral("Clinora");
}

void TestReport::nomeDelProdotto()
{
    QFETCH(bool, occupazionale);
    QFETCH(QString, prodotto);
    // The argument picks the edition, and the name expected below depends on it.
    AmbienteTest ambiente(occupazionale);
    SimulaStampanti({QStringLiteral("Ufficio")});
    MessaggiScriptati messaggi;
    TReportWriter w;
    // disegna() sets no title, which is the case to be tested.
    disegna(w);
    QVERIFY(StampaReport(w, true));
    QCOMPARE(StampeRicevute().size(), 1);
    QCOMPARE(StampeRicevute().constFirst().titolo, prodotto);
    const QString pdf = percorso(QStringLiteral("senza titolo.pdf"));
    QVERIFY(SalvaReportPDF(w, pdf));
    // Title and creator are equal here: the edition's name fills in for the title that is missing.
    QCOMPARE(infoPdf(pdf, QStringLiteral("Title")), prodotto);
    QCOMPARE(infoPdf(pdf, QStringLiteral("Creator")), prodotto);
    QVERIFY(messaggi.mostrati().isEmpty());
}

// ---- Preview --------------------------------------------------------------------------

void TestReport::anteprimaSenzaPagine()
{
    // Inizia() is not called, so the writer has no page at all, not even an empty one.
    TReportWriter w;
    QCOMPARE(w.numeroPagine(), 0);
    TfrmPreview dlg(w);
    dlg.show();
    // Visibility and sizes of the child widgets can be relied on only once the window is on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Page numbers start at 1, so 0 means that there is none.
    QCOMPARE(dlg.pagina(), 0);
    QVERIFY(dlg.lblNessunaPagina->isVisible());
    QCOMPARE(dlg.lblNessunaPagina->text(), QStringLiteral("Non ci sono pagine da visualizzare"));
    QVERIFY(!dlg.ScrollBox1->isVisible());
    // Paging keys on an empty report leave it empty.
    QTest::keyClick(&dlg, Qt::Key_N);
    QTest::keyClick(&dlg, Qt::Key_E);
    QCOMPARE(dlg.pagina(), 0);
    QVERIFY(dlg.lblNessunaPagina->isVisible());

    // A report with pages shows them, not the text.
    TReportWriter piena;
    disegna(piena);
    TfrmPreview altra(piena);
    altra.show();
    QVERIFY(QTest::qWaitForWindowExposed(&altra));
    QVERIFY(!altra.lblNessunaPagina->isVisible());
    QVERIFY(altra.ScrollBox1->isVisible());
}

void TestReport::anteprimaStatoIniziale()
{
    TReportWriter w;
    disegna(w);
    TfrmPreview dlg(w);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Anteprima di stampa"));
    // This is the zoom before the window is shown. Showing it selects 75 %, as the end of this
    // test checks.
    QCOMPARE(dlg.zoom(), 100);
    QCOMPARE(dlg.pagina(), 1);
    QCOMPARE(dlg.lblPageNo->text(), QStringLiteral("1"));
    QCOMPARE(dlg.lblPagina->text(), QStringLiteral("Pagina"));
    QCOMPARE(dlg.lblZoom->text(), QStringLiteral("Zoom"));
    QStringList voci;
    for (int i = 0; i < dlg.cbZoom->count(); ++i)
        voci << dlg.cbZoom->itemText(i);
    // The second entry ends in a space, which the conversion to a number must put up with;
    // anteprimaZoom() has a row for it.
    QCOMPARE(voci, (QStringList{"25 %", "50 % ", "75 %", "100 %", "150 %", "200 %"}));
    const QRect schermo = QGuiApplication::primaryScreen()->geometry();
    // The height leaves 80 pixels free, and the window starts 40 below the top, so the same space
    // remains at the bottom.
    QCOMPARE(dlg.size(), QSize(schermo.width() - 50, schermo.height() - 80));
    QCOMPARE(dlg.pos().y(), schermo.top() + 40);
    QVERIFY(dlg.ScrollBox1->frameShape() == QFrame::NoFrame);

    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // The total is read after the window is shown, together with the starting zoom.
    QCOMPARE(dlg.lbTotPag->text(), QStringLiteral("di 2"));
    QCOMPARE(dlg.cbZoom->currentIndex(), 2);
    QCOMPARE(dlg.zoom(), 75);
    QCOMPARE(dlg.pagina(), 1);
}

// indice is the position in the zoom list, in the order that anteprimaStatoIniziale() checks.
void TestReport::anteprimaZoom_data()
{
    QTest::addColumn<int>("indice");
    QTest::addColumn<int>("zoom");
    QTest::newRow("25") << 0 << 25;
    QTest::newRow("50 con lo spazio in fondo") << 1 << 50;
    QTest::newRow("75") << 2 << 75;
    QTest::newRow("100") << 3 << 100;
    QTest::newRow("150") << 4 << 150;
    QTest::newRow("200") << 5 << 200;
}

void TestReport::anteprimaZoom()
{
    QFETCH(int, indice);
    QFETCH(int, zoom);
    TReportWriter w;
    disegna(w);
    TfrmPreview dlg(w);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.cbZoom->setCurrentIndex(indice);
    QCOMPARE(dlg.zoom(), zoom);
    // At 100 % a centimetre of paper is a centimetre of screen.
    const qreal dpi = dlg.logicalDpiX() * zoom / 100.0;
    // The zoom acts as a resolution: on a 96 dpi screen 150 % draws the page at 144 dpi, and the
    // writer says how many pixels that takes.
    QCOMPARE(dlg.immaginePagina().size(), w.DimensioneInPixel(dpi));

    dlg.cbZoom->setCurrentIndex(3);
    const QSize cento = dlg.immaginePagina().size();
    dlg.cbZoom->setCurrentIndex(5);
    const QSize duecento = dlg.immaginePagina().size();
    // Each size is rounded to whole pixels, so twice the rounded size may be one off from the
    // rounded double.
    QVERIFY(qAbs(duecento.width() - 2 * cento.width()) <= 1);
    QVERIFY(qAbs(duecento.height() - 2 * cento.height()) <= 1);
    // The scroll box holds the whole page, shadow included.
    QVERIFY(dlg.ScrollBox1->widget()->width() > duecento.width());
    // At 200 % the page is taller than the window, so there must be something to scroll.
    QVERIFY(dlg.ScrollBox1->verticalScrollBar()->maximum() > 0);
}

void TestReport::anteprimaDisegnaLaPagina()
{
    TReportWriter w;
    disegna(w);
    TfrmPreview dlg(w);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.cbZoom->setCurrentIndex(3);
    // At 100 % the page is drawn at the screen's own resolution, so this value turns centimetres
    // into pixels.
    const qreal dpi = dlg.logicalDpiX();
    // Kept as a copy, to be compared with the next page once the window has moved on.
    const QImage prima = dlg.immaginePagina();
    QCOMPARE(coloreA(prima, 4, 7, dpi), QColor(255, 0, 0));
    QCOMPARE(coloreA(prima, 12, 7, dpi), QColor(0, 0, 255));
    // Between the red box, which ends at 6, and the image, which starts at 10, the paper must stay
    // white.
    QCOMPARE(coloreA(prima, 8, 7, dpi), QColor(Qt::white));
    dlg.sbSuccClick();
    const QImage seconda = dlg.immaginePagina();
    // The place of the red box is blank on page 2, so the new page is drawn on a clean sheet and
    // not over the old one.
    QCOMPARE(coloreA(seconda, 4, 7, dpi), QColor(Qt::white));
    QVERIFY(seconda != prima);
}

// One letter per click and one expected page per letter, so both columns of a row have the same
// length.
void TestReport::anteprimaPulsanti_data()
{
    QTest::addColumn<QString>("pulsanti");  // I prima, P precedente, S successiva, U ultima
    QTest::addColumn<QList<int>>("pagine");

    // Three pages: the first two clicks reach page 3 and the third changes nothing.
    QTest::newRow("avanti fino in fondo e oltre") << "SSS" << QList<int>{2, 3, 3};
    QTest::newRow("indietro dalla prima") << "PI" << QList<int>{1, 1};
    QTest::newRow("ultima, indietro, prima") << "UPPPI" << QList<int>{3, 2, 1, 1, 1};
    QTest::newRow("prima dall'ultima") << "UI" << QList<int>{3, 1};
}

void TestReport::anteprimaPulsanti()
{
    QFETCH(QString, pulsanti);
    QFETCH(QList<int>, pagine);
    TReportWriter w;
    disegna(w, 3);
    TfrmPreview dlg(w);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.lbTotPag->text(), QStringLiteral("di 3"));
    for (int i = 0; i < pulsanti.size(); ++i) {
        QToolButton *b = pulsanti[i] == QLatin1Char('I') ? dlg.sbPrima
                       : pulsanti[i] == QLatin1Char('P') ? dlg.sbPrec
                       : pulsanti[i] == QLatin1Char('S') ? dlg.sbSucc
                                                        : dlg.sbUltima;
        // Clicks also go to buttons that lead nowhere, such as the next page on the last one; the
        // page must then stay the same.
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(dlg.pagina(), pagine[i]);
        QCOMPARE(dlg.lblPageNo->text(), QString::number(pagine[i]));
    }
}

namespace {
// Scroll positions by meaning. Their values depend on the size of the window, which is not known
// when the table is filled, so anteprimaTasti() works them out later.
enum class Pos { Zero, Fondo, Meta, Visibile, FondoMenoVisibile, Passo };
}
// Lets the test table hold this type. The macro has to stand at global scope, which is why the
// namespace is closed before it.
Q_DECLARE_METATYPE(Pos)

void TestReport::anteprimaTasti_data()
{
    QTest::addColumn<bool>("sullaListaZoom");
    QTest::addColumn<int>("paginaIniziale");
    QTest::addColumn<Pos>("posizioneIniziale");
    QTest::addColumn<int>("tasto");
    QTest::addColumn<int>("modificatori");
    QTest::addColumn<int>("pagina");
    QTest::addColumn<Pos>("posizione");

    const int nessuno = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    // Room is left below, so the key moves down by the visible height and the page stays.
    QTest::newRow("PagGiù scorre") << false << 1 << Pos::Zero << int(Qt::Key_PageDown) << nessuno << 1 << Pos::Visibile;
    QTest::newRow("Ctrl+PagGiù scorre") << false << 1 << Pos::Zero << int(Qt::Key_PageDown) << ctrl << 1 << Pos::Visibile;
    // At the bottom the same key turns the page and starts at its top; on the last page, in the
    // next row, it does nothing.
    QTest::newRow("PagGiù in fondo: pagina dopo") << false << 1 << Pos::Fondo << int(Qt::Key_PageDown) << nessuno << 2 << Pos::Zero;
    QTest::newRow("PagGiù in fondo all'ultima") << false << 3 << Pos::Fondo << int(Qt::Key_PageDown) << nessuno << 3 << Pos::Fondo;
    // Shift switches off the page turning, whereas Ctrl makes no difference, as the row above with
    // Ctrl shows.
    QTest::newRow("Maiusc+PagGiù non sfoglia") << false << 1 << Pos::Fondo << int(Qt::Key_PageDown) << int(Qt::ShiftModifier) << 1 << Pos::Fondo;
    QTest::newRow("PagSu scorre") << false << 2 << Pos::Fondo << int(Qt::Key_PageUp) << nessuno << 2 << Pos::FondoMenoVisibile;
    // Going back lands at the bottom of the previous page, so that reading upwards continues where
    // it should.
    QTest::newRow("PagSu in cima: pagina prima, in fondo") << false << 2 << Pos::Zero << int(Qt::Key_PageUp) << ctrl << 1 << Pos::Fondo;
    QTest::newRow("PagSu in cima alla prima") << false << 1 << Pos::Zero << int(Qt::Key_PageUp) << nessuno << 1 << Pos::Zero;
    QTest::newRow("Fine") << false << 2 << Pos::Meta << int(Qt::Key_End) << nessuno << 2 << Pos::Fondo;
    QTest::newRow("Inizio") << false << 2 << Pos::Meta << int(Qt::Key_Home) << ctrl << 2 << Pos::Zero;
    QTest::newRow("Giù scorre di una riga") << false << 1 << Pos::Zero << int(Qt::Key_Down) << nessuno << 1 << Pos::Passo;
    QTest::newRow("Giù in fondo: pagina dopo") << false << 1 << Pos::Fondo << int(Qt::Key_Down) << nessuno << 2 << Pos::Zero;
    QTest::newRow("Giù in fondo all'ultima") << false << 3 << Pos::Fondo << int(Qt::Key_Down) << nessuno << 3 << Pos::Fondo;
    QTest::newRow("Su in cima: pagina prima, in fondo") << false << 3 << Pos::Zero << int(Qt::Key_Up) << nessuno << 2 << Pos::Fondo;
    QTest::newRow("Su in cima alla prima") << false << 1 << Pos::Zero << int(Qt::Key_Up) << ctrl << 1 << Pos::Zero;
    // The letters change page from any position and go to the top. When there is no page to go to,
    // the position stays as well.
    QTest::newRow("n") << false << 1 << Pos::Meta << int(Qt::Key_N) << nessuno << 2 << Pos::Zero;
    QTest::newRow("N all'ultima") << false << 3 << Pos::Meta << int(Qt::Key_N) << int(Qt::ShiftModifier) << 3 << Pos::Meta;
    QTest::newRow("p") << false << 3 << Pos::Meta << int(Qt::Key_P) << nessuno << 2 << Pos::Zero;
    QTest::newRow("p alla prima") << false << 1 << Pos::Meta << int(Qt::Key_P) << nessuno << 1 << Pos::Meta;
    // Goes to the last page, here the third.
    QTest::newRow("E") << false << 1 << Pos::Meta << int(Qt::Key_E) << int(Qt::ShiftModifier) << 3 << Pos::Zero;
    QTest::newRow("a non fa nulla") << false << 2 << Pos::Meta << int(Qt::Key_A) << nessuno << 2 << Pos::Meta;
    // The window sees the keys before the control with the focus does.
    QTest::newRow("Giù sulla lista dello zoom") << true << 1 << Pos::Fondo << int(Qt::Key_Down) << nessuno << 2 << Pos::Zero;
    QTest::newRow("n sulla lista dello zoom") << true << 1 << Pos::Zero << int(Qt::Key_N) << nessuno << 2 << Pos::Zero;
    QTest::newRow("a sulla lista dello zoom") << true << 1 << Pos::Zero << int(Qt::Key_A) << nessuno << 1 << Pos::Zero;
}

void TestReport::anteprimaTasti()
{
    QFETCH(bool, sullaListaZoom);
    QFETCH(int, paginaIniziale);
    QFETCH(Pos, posizioneIniziale);
    QFETCH(int, tasto);
    QFETCH(int, modificatori);
    QFETCH(int, pagina);
    QFETCH(Pos, posizione);

    TReportWriter w;
    disegna(w, 3);
    TfrmPreview dlg(w);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // At 150 % the page needs more than two screenfuls, so that paging
    // within it and paging past its bottom differ.
    dlg.cbZoom->setCurrentIndex(4);
    QScrollBar *v = dlg.ScrollBox1->verticalScrollBar();
    // The height of the visible part, which is also how far a page key scrolls.
    const int visibile = dlg.ScrollBox1->viewport()->height();
    // The maximum is the page's height less the visible part. A maximum above the visible height
    // therefore means more than two screenfuls.
    QVERIFY(v->maximum() > visibile);
    // Turns a symbolic position into a value for the page now shown; it reads the scroll bar at
    // each call and so must be used after the zoom is set.
    const auto valore = [&](Pos p) {
        switch (p) {
        case Pos::Zero: return 0;
        case Pos::Fondo: return v->maximum();
        case Pos::Meta: return v->maximum() / 2;
        case Pos::Visibile: return visibile;
        case Pos::FondoMenoVisibile: return v->maximum() - visibile;
        case Pos::Passo: return v->singleStep();
        }
        // Not reached for the listed positions; it is there because the function must return
        // something on every path.
        return -1;
    };
    // The page comes first: changing it moves the view, which would undo a position set earlier.
    dlg.VaiAPagina(paginaIniziale);
    v->setValue(valore(posizioneIniziale));

    // The key is sent to the widget that would have the focus, not to the window, so the test also
    // covers the window getting it first.
    QWidget *bersaglio = sullaListaZoom ? static_cast<QWidget *>(dlg.cbZoom) : dlg.ScrollBox1;
    QTest::keyClick(bersaglio, Qt::Key(tasto), Qt::KeyboardModifiers(modificatori));
    QCOMPARE(dlg.pagina(), pagina);
    QCOMPARE(dlg.lblPageNo->text(), QString::number(pagina));
    QCOMPARE(v->value(), valore(posizione));
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.zoom(), 150);
    // If the list had received the Down key it would have moved on to the next zoom.
    QCOMPARE(dlg.cbZoom->currentIndex(), 4);
}

void TestReport::anteprimaScorrimentoOrizzontale()
{
    TReportWriter w;
    disegna(w);
    TfrmPreview dlg(w);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.cbZoom->setCurrentIndex(5);
    QScrollBar *h = dlg.ScrollBox1->horizontalScrollBar();
    // Ensures that a step of a whole width is not cut short by the end of the bar, which the sums
    // below rely on.
    QVERIFY(h->maximum() > dlg.ScrollBox1->viewport()->width());

    QTest::keyClick(dlg.ScrollBox1, Qt::Key_Right, Qt::ControlModifier);
    // Ctrl with an arrow moves by a small step; with Shift added, below, by the whole visible
    // width.
    QCOMPARE(h->value(), h->singleStep());
    QTest::keyClick(dlg.ScrollBox1, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(h->value(), h->singleStep() + dlg.ScrollBox1->viewport()->width());
    QTest::keyClick(dlg.ScrollBox1, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(dlg.ScrollBox1, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    // The first step back leaves one small step, and the second would go past the edge and stops
    // at 0.
    QCOMPARE(h->value(), 0);
    h->setValue(h->maximum());
    QTest::keyClick(dlg.ScrollBox1, Qt::Key_Right, Qt::ControlModifier);
    // At the right edge the key has no effect and, unlike the vertical keys, does not turn the
    // page.
    QCOMPARE(h->value(), h->maximum());
    QCOMPARE(dlg.pagina(), 1);
}

void TestReport::anteprimaModaleSiChiude_data()
{
    QTest::addColumn<int>("tasto");
    QTest::newRow("Esc") << int(Qt::Key_Escape);
    QTest::newRow("x") << int(Qt::Key_X);
}

void TestReport::anteprimaModaleSiChiude()
{
    QFETCH(int, tasto);
    TReportWriter w;
    disegna(w);
    bool vista = false;
    // Registered before the preview is opened, because AnteprimaReport() returns only after the
    // window is closed.
    QuandoModale([&](QWidget *dialogo) {
        auto *anteprima = qobject_cast<TfrmPreview *>(dialogo);
        QVERIFY(anteprima);
        vista = true;
        QCOMPARE(anteprima->lbTotPag->text(), QStringLiteral("di 2"));
        QCOMPARE(anteprima->zoom(), 75);
        // This key has to close the window; otherwise the call below would not return.
        QTest::keyClick(anteprima->ScrollBox1, Qt::Key(tasto));
    });
    AnteprimaReport(w);
    QVERIFY(vista);
    // Confirms that the window is really gone and does not block the rest of the program.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestReport::anteprimaStampa_data()
{
    QTest::addColumn<QStringList>("stampanti");
    QTest::addColumn<bool>("stampato");
    QTest::newRow("sulla stampante corrente") << QStringList{QStringLiteral("Ufficio"), QStringLiteral("Laser Ambulatorio")}
                                              << true;
    QTest::newRow("nessuna stampante") << QStringList() << false;
}

void TestReport::anteprimaStampa()
{
    QFETCH(QStringList, stampanti);
    QFETCH(bool, stampato);
    SimulaStampanti(stampanti);
    if (!stampanti.isEmpty())
        ImpostaStampanteCorrente(stampanti.last());
    const QString pdf = percorso(QStringLiteral("dall_anteprima.pdf"));
    QStringList aperte;
    ImpostaFabbricaStampante([&](const QString &nome) {
        aperte.append(nome);
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return p;
    });
    MessaggiScriptati messaggi;
    TReportWriter w;
    disegna(w, 3);
    TfrmPreview dlg(w);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Moves to page 2, so that the end of the test can tell whether printing changed the page
    // shown.
    dlg.sbSuccClick();
    QCOMPARE(dlg.sbStampa->text(), QStringLiteral("Stampa"));
    QCOMPARE(dlg.lblStato->text(), QStringLiteral("Pronto"));
    QStringList stati;
    // Collects the messages in order, since the final state alone would not show the progress.
    // Clearing the bar also sends the signal, with an empty text.
    connect(dlg.StatusBar, &QStatusBar::messageChanged, &dlg, [&stati](const QString &t) { stati << t; });
    // With no answer queued, the file offered when no printer is installed is declined.
    FileDialogScriptati dialoghi;
    QTest::mouseClick(dlg.sbStampa, Qt::LeftButton);
    // While the pages go, the bar counts them; then it is ready again.
    if (stampato)
        QCOMPARE(stati, (QStringList{"Stampa in corso. Completato 0 pagina(e)", "Stampa in corso. Completato 1 pagina(e)",
                                     "Stampa in corso. Completato 2 pagina(e)", "Stampa in corso. Completato 3 pagina(e)",
                                     QString()}));
    QCOMPARE(dlg.StatusBar->currentMessage(), QString());
    // The fixed "Pronto" label must be back in view once the temporary message is gone.
    QVERIFY(dlg.lblStato->isVisible());
    QCOMPARE(dlg.lblStato->text(), QStringLiteral("Pronto"));
    QCOMPARE(aperte, stampato ? QStringList{stampanti.last()} : QStringList());
    QCOMPARE(QFileInfo::exists(pdf), stampato);
    // Without a printer a PDF file is offered (declined here).
    QCOMPARE(dialoghi.richieste().size(), stampato ? 0 : 1);
    QVERIFY(messaggi.mostrati().isEmpty());
    // Every page goes, not only the one shown; the preview stays as it was.
    if (stampato)
        verificaPdf(pdf, 3);
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.pagina(), 2);
}

void TestReport::anteprimaSalvaInPdf_data()
{
    QTest::addColumn<bool>("annullato");
    QTest::newRow("file scelto") << false;
    QTest::newRow("dialogo annullato") << true;
}

void TestReport::anteprimaSalvaInPdf()
{
    QFETCH(bool, annullato);
    MessaggiScriptati messaggi;
    FileDialogScriptati dialoghi;
    const QString pdf = percorso(QStringLiteral("Anteprima.pdf"));
    // An empty answer cancels the dialog; then no file may appear.
    dialoghi.accoda(annullato ? QString() : pdf);
    TReportWriter w;
    disegna(w);
    TfrmPreview dlg(w);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.sbPdf->text(), QStringLiteral("Salva in PDF"));
    QTest::mouseClick(dlg.sbPdf, Qt::LeftButton);
    QCOMPARE(dialoghi.richieste().size(), 1);
    QCOMPARE(dialoghi.richieste().constFirst().titolo, QStringLiteral("Salva in PDF"));
    QVERIFY(messaggi.mostrati().isEmpty());
    QCOMPARE(QFileInfo::exists(pdf), !annullato);
    if (!annullato)
        verificaPdf(pdf);
    // Saving must leave the preview open, whether a file was written or not.
    QVERIFY(dlg.isVisible());
}

// The status bar after the user's zoom choices: the buttons fit the page
// to the window, the list gives a factor.
void TestReport::anteprimaStatoEZoom()
{
    TReportWriter w;
    disegna(w);
    TfrmPreview dlg(w);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY(dlg.StatusBar->isVisible());
    QCOMPARE(dlg.lblStato->text(), QStringLiteral("Pronto"));
    QCOMPARE(dlg.lblZoomStato->text(), QStringLiteral("Zoom 75 %"));
    QCOMPARE(dlg.lblGrandezzaPagina->text(), QStringLiteral("Grandezza della pagine: A4"));
    // Pixels needed around the page on top of its own size: 10 on each side and 2 more, 22 in all.
    // The checks below add them before comparing with the window.
    const int bordi = 2 * 10 + 2;

    QCOMPARE(dlg.sbPaginaIntera->toolTip(), TestoPaginaIntera());
    QTest::mouseClick(dlg.sbPaginaIntera, Qt::LeftButton);
    QCOMPARE(dlg.lblZoomStato->text(), QStringLiteral("Pagina intera"));
    // A fitted zoom is not one of the listed factors, so no entry is selected.
    QCOMPARE(dlg.cbZoom->currentIndex(), -1);
    // The room available without scroll bars, which is the right measure here because the whole
    // page needs none.
    QSize vista = dlg.ScrollBox1->maximumViewportSize();
    QSize pagina = dlg.immaginePagina().size();
    // The whole sheet in the window, touching two of its sides.
    QVERIFY2(pagina.width() + bordi <= vista.width() && pagina.height() + bordi <= vista.height(),
             qPrintable(QStringLiteral("%1x%2 in %3x%4").arg(pagina.width()).arg(pagina.height()).arg(vista.width()).arg(vista.height())));
    // The shape of the window decides which side is the limit, so it is enough that one of the two
    // is filled to 97 %.
    QVERIFY(pagina.height() + bordi > vista.height() * 0.97 || pagina.width() + bordi > vista.width() * 0.97);
    QCOMPARE(dlg.ScrollBox1->verticalScrollBar()->maximum(), 0);
    // A resized window keeps the whole page.
    dlg.resize(dlg.width() / 2, dlg.height() / 2);
    // Lets the resize reach the window before the sizes are read again.
    QCoreApplication::processEvents();
    vista = dlg.ScrollBox1->maximumViewportSize();
    pagina = dlg.immaginePagina().size();
    QVERIFY(pagina.width() + bordi <= vista.width() && pagina.height() + bordi <= vista.height());
    QCOMPARE(dlg.lblZoomStato->text(), QStringLiteral("Pagina intera"));

    QCOMPARE(dlg.sbLarghezzaPagina->toolTip(), TestoLarghezzaPagina());
    QTest::mouseClick(dlg.sbLarghezzaPagina, Qt::LeftButton);
    QCOMPARE(dlg.lblZoomStato->text(), QStringLiteral("Larghezza pagina"));
    // The visible width is used this time, not the maximum: a page fitted by width may need a
    // vertical scroll bar, which takes up some of the room.
    const int larghezzaVista = dlg.ScrollBox1->viewport()->width();
    pagina = dlg.immaginePagina().size();
    // Both limits matter: the page must fit within the width and also use more than 95 % of it.
    QVERIFY2(pagina.width() + bordi <= larghezzaVista && pagina.width() + bordi > larghezzaVista * 0.95,
             qPrintable(QStringLiteral("%1 in %2").arg(pagina.width()).arg(larghezzaVista)));
    QCOMPARE(dlg.ScrollBox1->horizontalScrollBar()->maximum(), 0);

    // Back to a factor of the list.
    dlg.cbZoom->setCurrentIndex(4);
    // Choosing an entry ends the fitting: the zoom is again the entry's own number, and the status
    // bar shows it.
    QCOMPARE(dlg.zoom(), 150);
    QCOMPARE(dlg.lblZoomStato->text(), QStringLiteral("Zoom 150 %"));
    QCOMPARE(dlg.lblStato->text(), QStringLiteral("Pronto"));
}

// The generated moc code follows because the Q_OBJECT class is defined in this source; it must
// come after the class.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
