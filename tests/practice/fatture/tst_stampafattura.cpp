// The invoice's printout: drawn pages and what reaches the certificate
// printer (a PDF file here), read back with pdftotext.
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Config.h"
#include "core/stampa/ReportDatiStile.h"
#include "core/stampa/ReportWriter.h"
#include "core/tabelle/PersTabelle.h"
#include "platform/DialogoFile.h"
#include "platform/Stampanti.h"
#include "practice/fatture/Fatture.h"
#include "practice/fatture/StampaFattura.h"
#include "AmbienteTest.h"
#include "ArchivioDiProva.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using PagineRighe = QList<int>;

namespace {

// Builds a free line with the same text and price in both pairs of fields, the free ones and the
// general ones, so they cannot disagree. The price has four decimals: 500000 is 50,00.
VoceFattura voce(const QString &descrizione, qint64 prezzo, int quantita)
{
    VoceFattura v;
    v.tipo = tvVoceLibera;
    v.descrizioneLibera = descrizione;
    v.importoLibero = prezzo;
    v.quantita = quantita;
    v.descrizione = descrizione;
    v.prezzo = prezzo;
    return v;
}

// Line i costs i euro, so a line can be recognised by its amount and the total is easy to derive:
// 20 lines give 20 × 21 / 2 = 210,00.
QList<VoceFattura> vociNumerate(int quante)
{
    QList<VoceFattura> voci;
    for (int i = 1; i <= quante; ++i)
        voci.append(voce(QStringLiteral("Prestazione numero %1").arg(i), 10000 * i, 1));
    return voci;
}

// Builds complete print data for invoice 37 of 4 May 2026. It looks up Milano through
// frmDatiStile, so it can be called only once init has opened the archive. The defaults use 20 %
// for both VAT and withholding, which cancel out and leave the amount due equal to the total.
StampaDatiFattura dati(int idMedico, const QList<VoceFattura> &voci, bool esente = false, bool bollo = false,
                       int iva = 20, int ritenuta = 20, qint64 importoBollo = 0)
{
    StampaDatiFattura d;
    d.fattura.id = 1;
    d.fattura.numero = 37;
    d.fattura.data = QDate(2026, 5, 4);
    d.fattura.idMedico = idMedico;
    d.fattura.ragioneSociale = QStringLiteral("Officine Rossi S.r.l.");
    d.fattura.indirizzo = QStringLiteral("Via dei Mille");
    d.fattura.numeroCivico = QStringLiteral("15");
    d.fattura.cap = QStringLiteral("20121");
    d.fattura.idComune = frmDatiStile->IDComuneDaNome(QStringLiteral("Milano"));
    d.fattura.codiceFiscale = QStringLiteral("RSSFBR80A01F205X");
    d.fattura.partitaIvaCf = QStringLiteral("09876543210");
    d.fattura.esenteIva = esente;
    d.fattura.bolloEsenteIva = bollo;
    d.fattura.importoBollo = importoBollo;
    // An exempt invoice gets both rates at 0 whatever the caller passes; righeDeiTotali passes 22
    // in its exempt rows too.
    d.fattura.iva = esente ? 0 : iva;
    d.fattura.ritenuta = esente ? 0 : ritenuta;
    d.voci = voci;
    // Must stay last: the totals are computed from the rates and stamp fields set above, and later
    // changes to d.fattura would not reach them.
    d.totali = TotaliFattura::DaVoci(voci, d.fattura.iva, d.fattura.ritenuta, BolloFattura(d.fattura));
    return d;
}

// The boxes of the lines' table on each page: 0.7 cm high, as wide as the
// printable area.
QList<int> righeTabellaPerPagina(const TReportWriter &w)
{
    QList<int> righe;
    for (int p = 0; p < w.numeroPagine(); ++p) {
        // A rectangle counts as a table row when it is 0.7 high and starts at 1.5 from the left.
        // The comparison allows 1e-6 because the coordinates are floating point.
        int n = 0;
        for (const OperazioneReport &op : w.operazioni(p))
            if (const auto *r = std::get_if<OpReport::Rettangolo>(&op))
                if (qAbs(r->rettangolo.height() - 0.7) < 1e-6 && qAbs(r->rettangolo.left() - 1.5) < 1e-6)
                    ++n;
        righe.append(n);
    }
    return righe;
}

// Copies the text operations of one page in drawing order. Tests rely on that order when they take
// the first match or check that lines follow one another.
QList<OpReport::Testo> testi(const TReportWriter &w, int pagina)
{
    QList<OpReport::Testo> t;
    for (const OperazioneReport &op : w.operazioni(pagina))
        if (const auto *testo = std::get_if<OpReport::Testo>(&op))
            t.append(*testo);
    return t;
}

} // namespace

// Each test gets a fresh archive with two physicians: one who issues the invoice and another who
// is logged in. Some tests inspect the operations recorded by DisegnaFattura, others go through
// StampaFattura and read the resulting PDF.
class TestStampaFattura : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void impaginazione_data();
    void impaginazione();
    void treVoci();
    void ventiVoci();
    void dueCopie();
    void emittenteMedicoDellaFattura();
    void emittenteFatturazioneCentralizzata();
    void righeDeiTotali_data();
    void righeDeiTotali();
    void timesNewRomansConGrazie();
    void stampanteNonDisponibile();
    void descrizioniLunghe_data();
    void descrizioniLunghe();

private:
    // Prints through StampaFattura into a PDF and gives its text, pages
    // separated by form feeds.
    QString stampaInPdf(const StampaDatiFattura &d, int copie = 1);
    // pdftotext ends each page with a form feed, the last one included, so the count of form feeds
    // is the number of pages.
    static int pagine(const QString &testo) { return int(testo.count(QLatin1Char('\f'))); }

    std::unique_ptr<AmbienteTest> m_amb;
    int m_medicoFattura = 0;
    int m_medicoCollegato = 0;
    // Name the code under test passed to the printer factory, kept to check that the configured
    // certificate printer was requested.
    QString m_stampanteChiesta;
    // Output path, read by the factory at the moment a printer is created. Changing it during a
    // test therefore redirects the next print.
    QString m_pdf;
};

void TestStampaFattura::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    // Possible only after apriArchivio, since the municipality is looked up in the archive.
    const int bergamo = frmDatiStile->IDComuneDaNome(QStringLiteral("Bergamo"));
    QVERIFY(bergamo > 0);
    // This physician has each field the heading can show, municipality and tax code included.
    esegui(QStringLiteral("INSERT INTO Medici (UserName, Titolo, Nome, Cognome, CodiceFiscale, PartitaIVA, Indirizzo,"
                          " Numero, CAP, IDCitta, Telefono) VALUES ('verdi', 'Dott.', 'Luca', 'Verdi',"
                          " 'VRDLCU60A01A794K', '01234567890', 'Corso Italia', '3', '24121', %1, '035 123456')")
               .arg(bergamo));
    {
        // The inner scope ends the query, and so its hold on the result set, before the next
        // insert.
        QSqlQuery q(frmDatiStile->cnCartellaClinica());
        QVERIFY(q.exec(QStringLiteral("SELECT IDMedico FROM Medici WHERE UserName = 'verdi'")) && q.next());
        m_medicoFattura = q.value(0).toInt();
    }
    // Inserted without tax code and municipality, to see how the heading copes with the gaps.
    esegui(QStringLiteral("INSERT INTO Medici (UserName, Titolo, Nome, Cognome, PartitaIVA, Indirizzo, Numero, CAP,"
                          " Telefono) VALUES ('neri', 'Dott.ssa', 'Anna', 'Neri', '05555555555', 'Via Garibaldi',"
                          " '9', '10100', '011 999999')"));
    {
        QSqlQuery q(frmDatiStile->cnCartellaClinica());
        QVERIFY(q.exec(QStringLiteral("SELECT IDMedico FROM Medici WHERE UserName = 'neri'")) && q.next());
        m_medicoCollegato = q.value(0).toInt();
    }
    // The logged-in physician is deliberately not the one on the invoice. If the heading followed
    // the session instead of the invoice, "Neri" would show up where "Verdi" is expected.
    IDMedicoCorrente = m_medicoCollegato;
    QVERIFY(frmDatiStile->SelezionaMedico(m_medicoCollegato));

    // Two printers are simulated so that picking the configured one differs from taking the first
    // in the list.
    SimulaStampanti({QStringLiteral("Ufficio"), QStringLiteral("Certificati")});
    gConfig->StampanteCertificati = QStringLiteral("Certificati");
    m_pdf = m_amb->radice() + QStringLiteral("/fattura.pdf");
    m_stampanteChiesta.clear();
    // Replaces the real device with a PDF writer. The lambda captures this, so it must not outlive
    // the fixture; cleanup removes it.
    ImpostaFabbricaStampante([this](const QString &nome) {
        m_stampanteChiesta = nome;
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(m_pdf);
        return p;
    });
}

void TestStampaFattura::cleanup()
{
    // An empty function drops the lambda that points to this object. The factory and the printer
    // list are set outside the fixture, so both are reset explicitly.
    ImpostaFabbricaStampante({});
    RipristinaStampantiDiSistema();
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

// Prints, then converts the PDF to text. An empty result can mean that pdftotext is absent, that
// printing failed or that the conversion timed out, so callers look for the tool again and skip
// only in the first case.
QString TestStampaFattura::stampaInPdf(const StampaDatiFattura &d, int copie)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return QString();
    // Removes the PDF of a previous print, so a run that writes nothing cannot be mistaken for a
    // good one.
    QFile::remove(m_pdf);
    QString errore;
    if (!StampaFattura(d, copie, &errore)) {
        qWarning("%s", qPrintable(errore));
        return QString();
    }
    QProcess p;
    // The layout option keeps the cells of a table row on one text line, and the final dash sends
    // the text to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), m_pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// "righe" lists the table boxes expected on each page, empty ones included, so 3 lines still give
// 18 boxes.
void TestStampaFattura::impaginazione_data()
{
    QTest::addColumn<int>("voci");
    QTest::addColumn<PagineRighe>("righe");
    // The first page keeps its grid of 18 rows, filled or not.
    QTest::newRow("nessuna") << 0 << PagineRighe{18};
    QTest::newRow("3") << 3 << PagineRighe{18};
    QTest::newRow("18") << 18 << PagineRighe{18};
    // One line over the first page's 18 is enough to open a second page, which draws only the rows
    // it needs.
    QTest::newRow("19") << 19 << PagineRighe{18, 1};
    QTest::newRow("20") << 20 << PagineRighe{18, 2};
    // A page that cannot hold its lines and the totals too leaves the last
    // line for the next page, so that the totals follow it.
    QTest::newRow("55") << 55 << PagineRighe{18, 36, 1};
    // A continuation page holds 37 rows when no totals follow: 18 + 37 + 5 = 60. With 55 lines, 18
    // + 37 would fill the second page and leave no room for the totals, so one row moves on: 18 +
    // 36 + 1.
    QTest::newRow("60") << 60 << PagineRighe{18, 37, 5};
}

void TestStampaFattura::impaginazione()
{
    QFETCH(int, voci);
    QFETCH(PagineRighe, righe);
    TReportWriter w;
    QString errore;
    // Draws into the writer without a printer, so this test needs neither a PDF nor pdftotext.
    QVERIFY2(DisegnaFattura(w, dati(m_medicoFattura, vociNumerate(voci)), &errore), qPrintable(errore));
    QCOMPARE(righeTabellaPerPagina(w), righe);

    // Every page carries the table's heading; filled rows show their line
    // in order; the totals come under the last row of the last page.
    int numero = 0;
    for (int p = 0; p < w.numeroPagine(); ++p) {
        // Lowest edge of the table rows on this page, gathered in the loop below before the totals
        // are compared with it. It restarts at 0 for each page.
        qreal fondoRighe = 0;
        for (const OperazioneReport &op : w.operazioni(p)) {
            if (const auto *r = std::get_if<OpReport::Rettangolo>(&op); r && qAbs(r->rettangolo.height() - 0.7) < 1e-6)
                fondoRighe = std::max(fondoRighe, r->rettangolo.bottom());
            // Nothing passes the bottom of the layout drawn for one page.
            if (const auto *r = std::get_if<OpReport::Rettangolo>(&op))
                QVERIFY(r->rettangolo.bottom() <= 27.7 + 1e-6);
        }
        const QList<OpReport::Testo> t = testi(w, p);
        // Exactly one heading per page: none would leave the columns unnamed, two would mean the
        // table was started twice.
        QCOMPARE(std::count_if(t.begin(), t.end(), [](const auto &x) { return x.testo == QStringLiteral("Quantità"); }), 1);
        for (const OpReport::Testo &x : t)
            if (x.testo.startsWith(QStringLiteral("Prestazione numero ")))
                QCOMPARE(x.testo, QStringLiteral("Prestazione numero %1").arg(++numero));
        const auto daPagare = std::find_if(t.begin(), t.end(), [](const auto &x) { return x.testo == QStringLiteral("Da pagare"); });
        // The totals must be on the last page and on no other, so finding them and being on the
        // last page have to coincide.
        QCOMPARE(daPagare != t.end(), p == w.numeroPagine() - 1);
        if (daPagare != t.end())
            QVERIFY(daPagare->punto.y() > fondoRighe);
    }
    // The counter runs on across pages, so together with the check in the loop this proves that no
    // line was lost, repeated or moved at a page break.
    QCOMPARE(numero, voci);
}

void TestStampaFattura::treVoci()
{
    // The third price has more than two decimals: 1234567 is 123,4567 and has to appear as 123,46.
    // The first has quantity 2, so its unit price and amount differ.
    const QList<VoceFattura> voci{voce(QStringLiteral("Visita medica preventiva"), 500000, 2),
                                  voce(QStringLiteral("Spirometria"), 300000, 1),
                                  voce(QStringLiteral("Relazione sanitaria annuale"), 1234567, 1)};
    const QString testo = stampaInPdf(dati(m_medicoFattura, voci));
    // Checked after the call because stampaInPdf returns the same empty string for a missing tool
    // and for a failed print; only the missing tool justifies a skip.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext non installato");
    QVERIFY(!testo.isEmpty());
    QCOMPARE(m_stampanteChiesta, QStringLiteral("Certificati"));
    QCOMPARE(pagine(testo), 1);
    // Collapses the runs of blanks that the layout option produces, so a whole table row can be
    // searched as one string with single spaces.
    const QString semplice = testo.simplified();
    // 100,00 + 30,00 + 123,46 (the line at 123,4567 to the cent) = 253,46;
    // 20 % of it 50,69 both ways.
    for (const char *atteso :
         {"Fattura N.", "37", "Data", "04/05/2026", "Spett.le", "Officine Rossi S.r.l.", "Via dei Mille 15",
          "20121 Milano (MI)", "Codice Fiscale", "RSSFBR80A01F205X", "Partita IVA", "09876543210", "Quantità",
          "Prestazione", "Prezzo Euro", "Importo Euro", "2 Visita medica preventiva € 50,00 € 100,00",
          "1 Spirometria € 30,00 € 30,00", "1 Relazione sanitaria annuale € 123,46 € 123,46", "Totale € 253,46",
          "IVA 20 % € 50,69", "Rit. Acc. 20 % € 50,69", "Da pagare € 253,46"})
        QVERIFY2(semplice.contains(QString::fromUtf8(atteso)), qPrintable(QString::fromUtf8(atteso) + "\n" + testo));
    // Every amount is shown with the euro sign.
    static const QRegularExpression senzaEuro(QStringLiteral("(?<!€ )(?<![\\d.,])\\d{1,3}(\\.\\d{3})*,\\d{2}\\b"));
    // The pattern finds an amount not preceded by the euro sign. Its second condition stops a
    // match from starting inside a number: in "€ 123,46" the first digit is refused because of the
    // sign, and "23,46" because a digit comes before it.
    QVERIFY2(!senzaEuro.match(semplice).hasMatch(), qPrintable(senzaEuro.match(semplice).captured()));
    QVERIFY(!semplice.contains(QStringLiteral("Esente IVA")));

    // The job is named after the invoice.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {m_pdf});
    QVERIFY(info.waitForFinished(30000));
    // pdfinfo prints the document title, and the line break in the pattern makes sure nothing
    // follows the number 37.
    QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Title: +Fattura N. 37\n"))));
}

void TestStampaFattura::stampanteNonDisponibile()
{
    QString errore;
    // A printer that cannot be opened: the reason, not a success.
    m_pdf = m_amb->radice() + QStringLiteral("/cartella che non esiste/fattura.pdf");
    // Has to be registered before the print that triggers it. The test also fails if the warning
    // does not appear, which confirms that opening the printer is what went wrong.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    QVERIFY(!StampaFattura(dati(m_medicoFattura, vociNumerate(3)), 1, &errore));
    // The message names the printer from the configuration, not the PDF path behind it.
    QCOMPARE(errore, QStringLiteral("Impossibile stampare sulla stampante \"Certificati\"."));
    // No printer at all: a PDF file is offered instead; declining it is no
    // failure to report.
    SimulaStampanti({});
    // No answer is queued, so the request for a file name is recorded and counts as declined.
    FileDialogScriptati dialoghi;
    // Starts with a non-empty text, so the empty result below proves that StampaFattura cleared it
    // and did not merely leave it alone.
    errore = QStringLiteral("x");
    QVERIFY(!StampaFattura(dati(m_medicoFattura, vociNumerate(3)), 1, &errore));
    QCOMPARE(errore, QString());
    QCOMPARE(dialoghi.richieste().size(), 1);
    // The date in the suggested name uses dashes, because slashes would be taken as folder
    // separators.
    QCOMPARE(dialoghi.richieste().constFirst().nomeIniziale, QStringLiteral("Fattura 37 del 04-05-2026.pdf"));
}

void TestStampaFattura::ventiVoci()
{
    const QString testo = stampaInPdf(dati(m_medicoFattura, vociNumerate(20)));
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext non installato");
    // 18 rows on the first page and 2 on the second, the same split as in impaginazione.
    QCOMPARE(pagine(testo), 2);
    const QStringList fogli = testo.split(QLatin1Char('\f'));
    const QString prima = fogli.at(0).simplified();
    const QString seconda = fogli.at(1).simplified();
    // Ends at the first 18,00, the unit price; with quantity 1 the amount in the next column is
    // identical.
    QVERIFY(prima.contains(QStringLiteral("Prestazione numero 18 € 18,00")));
    QVERIFY(!prima.contains(QStringLiteral("Prestazione numero 19")));
    QVERIFY(!prima.contains(QStringLiteral("Da pagare")));
    // The second page: whose invoice it is, the heading again, the last
    // lines, then the totals.
    QVERIFY2(seconda.contains(QStringLiteral("Fattura N. 37 del 04/05/2026")), qPrintable(seconda));
    QVERIFY(seconda.contains(QStringLiteral("Quantità Prestazione Prezzo Euro Importo Euro")));
    // Position of the last line on the second page, used below to show that the totals come after
    // it. A missing total gives -1 and fails the same comparison.
    const qsizetype ultima = seconda.indexOf(QStringLiteral("1 Prestazione numero 20 € 20,00 € 20,00"));
    QVERIFY(seconda.contains(QStringLiteral("1 Prestazione numero 19 € 19,00 € 19,00")));
    QVERIFY(ultima > 0);
    // The sum 1 + 2 + … + 20 is 210,00, so the total covers the lines of both pages and not just
    // those on the second.
    QVERIFY(seconda.indexOf(QStringLiteral("Totale € 210,00")) > ultima);
    QVERIFY(seconda.indexOf(QStringLiteral("Da pagare € 210,00")) > ultima);
    // The recipient's block belongs to the first page and is not repeated.
    QVERIFY(!seconda.contains(QStringLiteral("Spett.le")));
}

void TestStampaFattura::dueCopie()
{
    const QString testo = stampaInPdf(dati(m_medicoFattura, vociNumerate(20)), 2);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext non installato");
    // Two copies of two pages each.
    QCOMPARE(pagine(testo), 4);
    const QStringList fogli = testo.split(QLatin1Char('\f'));
    // Copies come out collated, as pages 1, 2, 1, 2: the third sheet equals the first and the
    // fourth the second. Two copies of each page in turn would fail here.
    QCOMPARE(fogli.at(2), fogli.at(0));
    QCOMPARE(fogli.at(3), fogli.at(1));
    QVERIFY(fogli.at(3).contains(QStringLiteral("Da pagare")));

    // Once is once.
    QCOMPARE(pagine(stampaInPdf(dati(m_medicoFattura, vociNumerate(3)), 1)), 1);
}

void TestStampaFattura::emittenteMedicoDellaFattura()
{
    const QString testo = stampaInPdf(dati(m_medicoFattura, vociNumerate(3)));
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext non installato");
    const QString semplice = testo.simplified();
    // Surname comes before first name, and the province in brackets is derived from the
    // municipality.
    for (const char *atteso : {"Dott. Verdi Luca", "Corso Italia, 3", "24121 Bergamo (BG)",
                               "P.Iva 01234567890 - C.F. VRDLCU60A01A794K", "Tel. 035 123456"})
        QVERIFY2(semplice.contains(QString::fromUtf8(atteso)), qPrintable(QString::fromUtf8(atteso) + "\n" + testo));
    // Neri is the logged-in physician, whose name must not reach an invoice issued by Verdi.
    QVERIFY(!semplice.contains(QStringLiteral("Neri")));
    // The logged-in physician is still the current one.
    QCOMPARE(IDMedicoCorrente, m_medicoCollegato);
    // The current physician is checked both in the global and in the data module, since printing
    // another physician's invoice could have moved either one.
    QCOMPARE(frmDatiStile->Medico().value(QStringLiteral("IDMedico")).toInt(), m_medicoCollegato);

    // Without a municipality and a tax code: the lines the layout gives all
    // the same, the tax line with the VAT number alone.
    const QString neri = stampaInPdf(dati(m_medicoCollegato, vociNumerate(1))).simplified();
    QVERIFY2(neri.contains(QStringLiteral("Dott.ssa Neri Anna Via Garibaldi, 9 10100 () P.Iva 05555555555 Tel. 011 999999")),
             qPrintable(neri));

    // A physician no longer in the archive: nothing printed, the reason given.
    StampaDatiFattura orfana = dati(999, vociNumerate(1));
    // The earlier prints left a file at this path, so without removing it the final check that
    // nothing was printed could not hold.
    QFile::remove(m_pdf);
    QString errore;
    QVERIFY(!StampaFattura(orfana, 1, &errore));
    QCOMPARE(errore, QStringLiteral("Il medico della fattura non è presente in archivio."));
    QVERIFY(!QFile::exists(m_pdf));
}

void TestStampaFattura::emittenteFatturazioneCentralizzata()
{
    // With centralised invoicing on, the heading comes from the global configuration. The invoice
    // below carries physician 0, and neither physician of the archive may appear.
    gGlobalConfig->FatturazioneCentralizzata = true;
    gGlobalConfig->RagioneSociale = QStringLiteral("Studio Medico Associato Salus");
    gGlobalConfig->Indirizzo = QStringLiteral("Piazza Duomo");
    gGlobalConfig->NumeroCivico = QStringLiteral("1");
    gGlobalConfig->Cap = QStringLiteral("20122");
    gGlobalConfig->IDComune = frmDatiStile->IDComuneDaNome(QStringLiteral("Milano"));
    gGlobalConfig->PIVA = QStringLiteral("11122233344");
    gGlobalConfig->CF = QString();
    gGlobalConfig->Telefono = QStringLiteral("02 8888");
    const QString testo = stampaInPdf(dati(0, vociNumerate(2)));
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext non installato");
    const QString semplice = testo.simplified();
    // Address, postcode with town, VAT number and telephone follow the name in the same order as
    // in a physician's heading.
    QVERIFY2(semplice.contains(QStringLiteral("Studio Medico Associato Salus Piazza Duomo, 1 20122 Milano (MI)"
                                              " P.Iva 11122233344 Tel. 02 8888")),
             qPrintable(testo));
    QVERIFY(!semplice.contains(QStringLiteral("Verdi")));
    QVERIFY(!semplice.contains(QStringLiteral("Neri")));
    QVERIFY(!semplice.contains(QStringLiteral("C.F.")));
}

// Each row prints one item of 100,00 and lists the totals block in full, from "Totale" to the last
// line.
void TestStampaFattura::righeDeiTotali_data()
{
    QTest::addColumn<bool>("esente");
    QTest::addColumn<bool>("bollo");
    QTest::addColumn<qint64>("importoBollo");  // as stored; 0: never charged
    QTest::addColumn<int>("ritenuta");
    QTest::addColumn<QStringList>("righe");
    const QString esenzione = QStringLiteral("Esente IVA ai sensi Art. 10 N.18 del D.P.R. 633 e succ. mod.");
    QTest::newRow("esente senza bollo") << true << false << qint64(0) << 0
                                        << QStringList{QStringLiteral("Totale € 100,00"), QStringLiteral("Da pagare € 100,00")};
    // Stamp due but no amount stored: 2,00 is charged, giving 102,00.
    QTest::newRow("esente con bollo") << true << true << qint64(0) << 0
                                      << QStringList{QStringLiteral("Totale € 100,00"), esenzione + QStringLiteral(" € 2,00"),
                                                     QStringLiteral("Da pagare € 102,00")};
    // An amount stored with the invoice wins over the 2,00 of the row above: 18100 is 1,81, so
    // 101,81 is due.
    QTest::newRow("esente con il bollo di allora")
        << true << true << qint64(18100) << 0
        << QStringList{QStringLiteral("Totale € 100,00"), esenzione + QStringLiteral(" € 1,81"),
                       QStringLiteral("Da pagare € 101,81")};
    // With a withholding rate of 0 the line is still printed, at 0,00: 100,00 + 22,00 = 122,00.
    // Exempt invoices have neither the VAT nor the withholding line.
    QTest::newRow("IVA senza ritenuta") << false << false << qint64(0) << 0
                                        << QStringList{QStringLiteral("Totale € 100,00"), QStringLiteral("IVA 22 % € 22,00"),
                                                       QStringLiteral("Rit. Acc. 0 % € 0,00"),
                                                       QStringLiteral("Da pagare € 122,00")};
}

void TestStampaFattura::righeDeiTotali()
{
    QFETCH(bool, esente);
    QFETCH(bool, bollo);
    QFETCH(qint64, importoBollo);
    QFETCH(int, ritenuta);
    QFETCH(QStringList, righe);
    // One item at 1000000, that is 100,00, makes each percentage readable as an amount.
    const QString testo = stampaInPdf(dati(m_medicoFattura, {voce(QStringLiteral("Sopralluogo"), 1000000, 1)}, esente,
                                           bollo, 22, ritenuta, importoBollo));
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext non installato");
    // The totals are the last lines of the page, in this order and no other.
    QStringList ultime;
    // Keeps the lines that have text, with blanks collapsed, so the expected strings can be
    // compared whole.
    for (const QString &riga : testo.split(QLatin1Char('\n')))
        if (!riga.simplified().isEmpty() && riga != QStringLiteral("\f"))
            ultime.append(riga.simplified());
    // Looks for an entire line, so the item's own row, which also contains "€ 100,00", is not
    // taken for the total.
    const qsizetype inizio = ultime.indexOf(QStringLiteral("Totale € 100,00"));
    QVERIFY2(inizio > 0, qPrintable(testo));
    // Takes everything from the total to the end of the page, so an extra, missing or misplaced
    // line makes the lists differ.
    QCOMPARE(ultime.mid(inizio), righe);
}

void TestStampaFattura::timesNewRomansConGrazie()
{
    // The layout's own spelling of the family is drawn with the serif one.
    QCOMPARE(TReportWriter::FamigliaEffettiva(QStringLiteral("Times New Romans")), QStringLiteral("Liberation Serif"));
    TReportWriter w;
    QString errore;
    QVERIFY(DisegnaFattura(w, dati(m_medicoFattura, vociNumerate(1)), &errore));
    // A set, so it does not matter how often a family is used, but a third one anywhere on the
    // page would fail the comparison.
    QSet<QString> famiglie;
    for (const OpReport::Testo &t : testi(w, 0))
        famiglie.insert(TReportWriter::FontQt(t.carattere).family());
    // The extra parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the comma inside the braces.
    QCOMPARE(famiglie, (QSet<QString>{QStringLiteral("Liberation Serif"), QStringLiteral("Liberation Mono")}));
}

// "intera" says whether the whole description is drawn, "ridotta" whether its font goes below the
// table's 10 points. The rows cover the three outcomes: unchanged, shrunk to fit, and shrunk and
// still cut.
void TestStampaFattura::descrizioniLunghe_data()
{
    QTest::addColumn<QString>("descrizione");
    QTest::addColumn<bool>("intera");
    QTest::addColumn<bool>("ridotta");
    const QString frase = QStringLiteral("Visita medica periodica con esame obiettivo ");
    QTest::newRow("breve") << QStringLiteral("Spirometria") << true << false;
    QTest::newRow("un po' lunga") << frase + QStringLiteral("e anamnesi lavorativa completa") << true << true;
    // Four repetitions are too long even at the smallest size, so the text has to be cut.
    QTest::newRow("lunghissima") << frase.repeated(4) << false << true;
}

void TestStampaFattura::descrizioniLunghe()
{
    QFETCH(QString, descrizione);
    QFETCH(bool, intera);
    QFETCH(bool, ridotta);
    TReportWriter w;
    QString errore;
    QVERIFY(DisegnaFattura(w, dati(m_medicoFattura, {voce(descrizione, 350000, 1)}), &errore));
    const QList<OpReport::Testo> t = testi(w, 0);
    // The description is the text drawn from its column's left edge.
    const auto it = std::find_if(t.begin(), t.end(), [](const auto &x) { return qAbs(x.punto.x() - 3.8) < 1e-6; });
    // Stops the test before the iterator is used; a missing description would otherwise be
    // dereferenced.
    QVERIFY(it != t.end());
    QCOMPARE(it->testo == descrizione, intera);
    if (!intera) {
        // A cut text ends with a single ellipsis character. Removing that one character must leave
        // an exact beginning of the description, so nothing else was altered.
        QVERIFY(it->testo.endsWith(QStringLiteral("…")));
        QVERIFY(descrizione.startsWith(it->testo.chopped(1)));
    }
    QCOMPARE(it->carattere.punti < 10, ridotta);
    // Shrinking stops at 7 points; beyond that the text is shortened instead.
    QVERIFY(it->carattere.punti >= 7);
    // It never runs into the price's column.
    TReportWriter misura;
    // The width depends on the font, so the measuring writer must first take the one the
    // description was drawn with.
    misura.ImpostaCarattere(it->carattere);
    // From the left edge at 3.8 up to 14.0 the text has 10.2 of width, whatever its size.
    QVERIFY(it->punto.x() + misura.LarghezzaTesto(it->testo) <= 14.0);
    // The price that follows is back at the table's size.
    const auto prezzo = std::find_if(t.begin(), t.end(), [](const auto &x) { return x.testo == QStringLiteral("€ 35,00"); });
    // With quantity 1 the price and the amount read the same, 350000 being 35,00; the first one
    // drawn is examined.
    QVERIFY(prezzo != t.end());
    // The reduced size must not leak into the cells drawn after the description.
    QCOMPARE(prezzo->carattere.punti, 10.0);
}

// Starts a QApplication, which printing and font metrics depend on; the moc include below belongs
// to the class declared in this source.
QTEST_MAIN(TestStampaFattura)
#include "tst_stampafattura.moc"
