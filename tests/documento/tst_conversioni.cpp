// Opening and saving by extension, PDF and printing at the document's page
// layout, and a document inserted into another.
#include "documento/CampoDocumento.h"
#include "documento/Documento.h"
#include "documento/fuzz/Mutazioni.h"
#include "LetturaZip.h"

#include <QBuffer>
#include <QLoggingCategory>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <zip.h>

namespace {

// An unreadable or missing file gives an empty array, the same as an empty file. Callers therefore
// need no separate check: a signature or size test on the result fails by itself when nothing was
// written.
QByteArray Leggi(const QString &percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates, so tests can reuse one name over and over. The file is closed when the
// helper returns, which puts the bytes on disk before the next line of the caller opens it.
void Scrivi(const QString &percorso, const QByteArray &dati)
{
    QFile f(percorso);
    // QVERIFY leaves the function it stands in with a plain return, which is why this helper is
    // void. A failure here marks the test as failed but does not stop the caller.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(dati);
}

// Counts page objects by searching the raw bytes, so it works only while the PDF keeps those
// dictionaries uncompressed. Latin-1 turns each byte into one character, so binary streams in
// between do no harm.
int Pagine(const QByteArray &pdf)
{
    // The lookahead tells a page from the page tree: "/Type /Page" followed by a line break
    // counts, "/Type /Pages" does not. Static, so the pattern is compiled once.
    static const QRegularExpression pagina(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    return int(QString::fromLatin1(pdf).count(pagina));
}

// The first page's size in points, as the PDF declares it.
QSize Formato(const QByteArray &pdf)
{
    // Takes boxes that start at 0 0, with width and height as the two captures. Only the first
    // match is used. Sizes are rounded to whole points: A4 is 210 × 297 mm, about 595.3 × 841.9
    // pt, and gives 595 × 842. Without a match the size is invalid and equals no expected one.
    static const QRegularExpression box(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)\\s*\\]"));
    const auto m = box.match(QString::fromLatin1(pdf));
    return m.hasMatch() ? QSize(qRound(m.captured(1).toDouble()), qRound(m.captured(2).toDouble())) : QSize();
}

// Builds the letter most tests save: one paragraph with an unfilled field, then one paragraph for
// each further page. With pagine = 2 the plain text is "Gentile «Nome paziente»", a line break and
// "pagina 2"; with 1 the loop does not run.
void Lettera(QTextDocument *doc, int pagine)
{
    PreparaDocumento(doc);
    QTextCursor c(doc);
    c.insertText(QStringLiteral("Gentile "));
    InserisciCampo(c, QStringLiteral("Nome paziente"));
    for (int i = 1; i < pagine; ++i) {
        // The forced break before each added paragraph makes the page count equal to pagine
        // whatever the font or paper, so tests can compare it exactly.
        QTextBlockFormat rottura;
        rottura.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        c.insertBlock(rottura);
        c.insertText(QStringLiteral("pagina %1").arg(i + 1));
    }
}

}  // namespace

// All test functions and all their data rows share one temporary folder, which goes away with the
// object. A file stays there until something writes the same name again, so each test writes its
// file before reading it, and a name meant to be missing must not be used elsewhere.
class TestConversioni : public QObject
{
    Q_OBJECT

    QTemporaryDir cartella;
    // Only joins the names; nothing is created. That lets the error tests ask for files and
    // folders that do not exist.
    QString Percorso(const QString &nome) const { return cartella.filePath(nome); }

private slots:
    // Each row pairs a file name, whose extension picks the format, with the bytes the saved file
    // has to begin with.
    void salvatiNeiFormati_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QByteArray>("inizio");
        // The hex escape ends at the "O", which is no hex digit, so the signature is the byte 0x89
        // followed by plain letters.
        QTest::newRow("rvf") << "lettera.rvf" << QByteArray("\x89OCUPRA-DOC");
        // The same signature as the row above: the extension has to be recognised in capitals too.
        QTest::newRow("rvf maiuscolo") << "LETTERA.RVF" << QByteArray("\x89OCUPRA-DOC");
        // Any zip archive begins with these two letters, so the test body looks further into the
        // file to tell that it is an OpenDocument one.
        QTest::newRow("odt") << "lettera.odt" << QByteArray("PK");
        QTest::newRow("pdf") << "lettera.pdf" << QByteArray("%PDF");
        QTest::newRow("html") << "lettera.html" << QByteArray("<!DOCTYPE HTML");
        // An unfilled field goes into a text file as its tag, guillemets included.
        QTest::newRow("txt") << "lettera.txt" << QByteArray("Gentile «Nome paziente»");
    }
    // Saves the two-page letter under the row's name and checks the first bytes, then makes one
    // more check that depends on the extension. At the end the document in memory is looked at
    // again, because writing some formats could have changed its fields.
    void salvatiNeiFormati()
    {
        QFETCH(QString, nome);
        QFETCH(QByteArray, inizio);
        QTextDocument doc;
        Lettera(&doc, 2);
        QString errore;
        QVERIFY2(SalvaDocumento(&doc, Percorso(nome), &errore), qPrintable(errore));
        const QByteArray dati = Leggi(Percorso(nome));
        QVERIFY2(dati.startsWith(inizio), dati.left(40).constData());
        // These comparisons are case-sensitive; the row in capitals is an ".rvf" and has no
        // further check to miss.
        if (nome.endsWith(QLatin1String(".html")))
            QVERIFY(QString::fromUtf8(dati).contains(QStringLiteral("«Nome paziente»")));
        // Compared whole, not just at the start: paragraphs are joined by one line break, the page
        // break leaves no character of its own, and nothing follows the last word.
        if (nome.endsWith(QLatin1String(".txt")))
            QCOMPARE(QString::fromUtf8(dati), QStringLiteral("Gentile «Nome paziente»\npagina 2"));
        // In a zip an entry's name stands right before its data. The two run together like this
        // only when the entry is stored uncompressed and has no extra field between them.
        if (nome.endsWith(QLatin1String(".odt")))
            QVERIFY(dati.contains("mimetypeapplication/vnd.oasis.opendocument.text"));
        if (nome.endsWith(QLatin1String(".pdf")))
            QCOMPARE(Pagine(dati), 2);
        // The document itself is left as it was.
        QCOMPARE(TrovaCampi(&doc).size(), 1);
        // The field is still waiting for its value, so the tags seen in the html and txt files
        // were written without filling anything. The size check above makes first() valid.
        QVERIFY(!TrovaCampi(&doc).first().riempito);
    }

    // One document is opened into again and again without being cleared in between, so the exact
    // comparisons also show that each opening replaces all of the previous content.
    void apertiNeiFormati()
    {
        QTextDocument doc;
        QString errore;
        Scrivi(Percorso("a.html"), "<html><body><p><b>Grassetto</b> e testo</p><table><tr><td>x</td></tr></table></body></html>");
        QVERIFY2(ApriDocumento(&doc, Percorso("a.html"), &errore), qPrintable(errore));
        // Only the beginning is compared, because the table's cell follows in the plain text.
        QVERIFY(doc.toPlainText().startsWith(QStringLiteral("Grassetto e testo")));
        // The page names no font, so the document falls back on the default font of a new one.
        QCOMPARE(doc.defaultFont().family(), QStringLiteral("Times New Roman"));
        // A document just opened must not look as if it had unsaved changes.
        QVERIFY(!doc.isModified());
        Scrivi(Percorso("b.txt"), "prima riga\nseconda riga àè");
        QVERIFY2(ApriDocumento(&doc, Percorso("b.txt"), &errore), qPrintable(errore));
        QCOMPARE(doc.toPlainText(), QStringLiteral("prima riga\nseconda riga àè"));
        // The plain text alone would not settle this: toPlainText() gives the same line break for
        // a new paragraph and for a soft break inside one. Two blocks prove that each line became
        // a paragraph.
        QCOMPARE(doc.blockCount(), 2);
        // Old text files in the Windows code page.
        Scrivi(Percorso("c.TXT"), "citt\xe0 \x80");
        // The byte 0xE0 followed by a space is not valid UTF-8, so the reader has to fall back on
        // the Windows code page. The euro sign tells that page from Latin-1, where 0x80 is a
        // control character. The extension in capitals is accepted here as well.
        QVERIFY2(ApriDocumento(&doc, Percorso("c.TXT"), &errore), qPrintable(errore));
        QCOMPARE(doc.toPlainText(), QStringLiteral("città €"));
        // The length is given because the constructor would otherwise stop at the null byte: 5
        // letters, the null and 3 letters make 9. The null is expected back as a blank.
        Scrivi(Percorso("e.txt"), QByteArray("nullo\0qui", 9));
        QVERIFY2(ApriDocumento(&doc, Percorso("e.txt"), &errore), qPrintable(errore));
        QCOMPARE(doc.toPlainText(), QStringLiteral("nullo qui"));

        // Going through our own format the field comes back as a field that can still be filled,
        // not as the words of its tag.
        QTextDocument rvf;
        Lettera(&rvf, 1);
        QVERIFY(SalvaDocumento(&rvf, Percorso("d.rvf"), &errore));
        QVERIFY2(ApriDocumento(&doc, Percorso("d.rvf"), &errore), qPrintable(errore));
        QCOMPARE(TrovaCampi(&doc).size(), 1);
    }

    // What a text file can hold: words in the document's font, and nothing
    // else a user would miss.
    void testoSemplice_data()
    {
        QTest::addColumn<QString>("aggiunta");
        QTest::addColumn<bool>("semplice");
        QTest::newRow("parole") << "parole" << true;
        // This text carries an explicit normal weight. It is a property the rest of the document
        // does not have, yet it looks no different, so it must not count as formatting.
        QTest::newRow("grassetto tolto di nuovo") << "normale" << true;
        QTest::newRow("grassetto") << "grassetto" << false;
        QTest::newRow("elenco") << "elenco" << false;
        QTest::newRow("campo") << "campo" << false;
        QTest::newRow("immagine") << "immagine" << false;
        QTest::newRow("tabella") << "tabella" << false;
        // This name has no branch of its own in the test; it is the one that reaches the final
        // else.
        QTest::newRow("interruzione di pagina") << "interruzione" << false;
    }
    // Starts from a file opened as text and confirms that it counts as plain before touching it.
    // The answer at the end can then only come from the one addition the row asks for.
    void testoSemplice()
    {
        QFETCH(QString, aggiunta);
        QFETCH(bool, semplice);
        Scrivi(Percorso("appunti.txt"), "Prima riga\nseconda");
        QTextDocument doc;
        QString errore;
        QVERIFY2(ApriDocumento(&doc, Percorso("appunti.txt"), &errore), qPrintable(errore));
        QVERIFY(TestoSemplice(&doc));
        QTextCursor c(&doc);
        // Additions go after the last word, so the list row turns the second line, already typed,
        // into a list item.
        c.movePosition(QTextCursor::End);
        QTextCharFormat f;
        if (aggiunta == QLatin1String("parole")) {
            c.insertText(QStringLiteral(" altre"));
        } else if (aggiunta == QLatin1String("normale") || aggiunta == QLatin1String("grassetto")) {
            // Both rows set the weight explicitly, so what decides the answer is its value and not
            // the mere presence of the property.
            f.setFontWeight(aggiunta == QLatin1String("normale") ? QFont::Normal : QFont::Bold);
            c.insertText(QStringLiteral(" parola"), f);
        } else if (aggiunta == QLatin1String("elenco")) {
            // The current paragraph becomes the first item. No character is added, so the list has
            // to be noticed from the paragraph and not from the text.
            c.createList(QTextListFormat::ListDisc);
        } else if (aggiunta == QLatin1String("campo")) {
            InserisciCampo(c, QStringLiteral("Data"));
        } else if (aggiunta == QLatin1String("immagine")) {
            QImage img(4, 4, QImage::Format_RGB32);
            img.fill(Qt::red);
            // The picture in the text holds only a name; the pixels are looked up in the
            // document's resources under that name.
            doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("foto")), img);
            QTextImageFormat immagine;
            immagine.setName(QStringLiteral("foto"));
            c.insertImage(immagine);
        } else if (aggiunta == QLatin1String("tabella")) {
            c.insertTable(1, 2);
        } else {
            // The break is a property of the new paragraph and leaves no mark in the words, yet a
            // text file would lose it, so the document no longer counts as plain.
            QTextBlockFormat rottura;
            rottura.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            c.insertBlock(rottura);
            c.insertText(QStringLiteral("dopo"));
        }
        QCOMPARE(TestoSemplice(&doc), semplice);
    }

    // A text file keeps the words around a picture and leaves the picture out.
    void testoSenzaImmagini()
    {
        QTextDocument doc;
        PreparaDocumento(&doc);
        QTextCursor c(&doc);
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::blue);
        doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("firma")), img);
        QTextImageFormat immagine;
        immagine.setName(QStringLiteral("firma"));
        c.insertText(QStringLiteral("Firma: "));
        c.insertImage(immagine);
        // The same picture twice in a row: neighbours with equal formats can stand in one fragment
        // of two object characters, and both have to be left out.
        c.insertImage(immagine);
        c.insertText(QStringLiteral(" il "));
        InserisciCampo(c, QStringLiteral("Data"));
        QString errore;
        QVERIFY2(SalvaDocumento(&doc, Percorso("firma.txt"), &errore), qPrintable(errore));
        // The two blanks are the one after "Firma:" and the one before "il", which meet once the
        // pictures between them are gone. The field is again written as its tag.
        QCOMPARE(QString::fromUtf8(Leggi(Percorso("firma.txt"))), QStringLiteral("Firma:  il «Data»"));
    }

    // An OpenDocument file carries the document's page: paper, orientation
    // and margins, as the default page style a word processor applies; and
    // Scrivela, which only writes that format, says so when asked to open one.
    void odtConLaPagina_data()
    {
        QTest::addColumn<int>("formato");
        QTest::addColumn<bool>("orizzontale");
        QTest::addColumn<QString>("proprieta");
        // The margins expected here, 10 mm on the left and 20 on the other sides, are the defaults
        // of the page settings: the test sets only the paper for an upright page.
        QTest::newRow("A4 verticale") << int(QPageSize::A4) << false
                                      << "fo:page-width=\"210.00mm\" fo:page-height=\"297.00mm\" "
                                         "style:print-orientation=\"portrait\" fo:margin-left=\"10.00mm\" "
                                         "fo:margin-right=\"20.00mm\" fo:margin-top=\"20.00mm\" "
                                         "fo:margin-bottom=\"20.00mm\"";
        // Turning the page swaps width and height, so A4 becomes 297 × 210. The margins are those
        // the test sets for every landscape row, 15 mm at the sides and 12.5 above and below,
        // always written with two decimals.
        QTest::newRow("A4 orizzontale") << int(QPageSize::A4) << true
                                        << "fo:page-width=\"297.00mm\" fo:page-height=\"210.00mm\" "
                                           "style:print-orientation=\"landscape\" fo:margin-left=\"15.00mm\" "
                                           "fo:margin-right=\"15.00mm\" fo:margin-top=\"12.50mm\" "
                                           "fo:margin-bottom=\"12.50mm\"";
        // A5 is 148 × 210 mm upright and so 210 × 148 on its side. Only size and orientation are
        // compared in this row.
        QTest::newRow("A5 orizzontale") << int(QPageSize::A5) << true
                                        << "fo:page-width=\"210.00mm\" fo:page-height=\"148.00mm\" "
                                           "style:print-orientation=\"landscape\"";
    }
    // Saves the letter with the row's page settings, opens the archive entry by entry to check
    // them, then tries to open the same file and expects a refusal that explains itself.
    void odtConLaPagina()
    {
        QFETCH(int, formato);
        QFETCH(bool, orizzontale);
        QFETCH(QString, proprieta);
        QTextDocument doc;
        Lettera(&doc, 2);
        ImpostazionePagina pagina;
        pagina.formato = QPageSize::PageSizeId(formato);
        if (orizzontale) {
            pagina.orientamento = QPageLayout::Landscape;
            pagina.sinistro = pagina.destro = 15;
            pagina.superiore = pagina.inferiore = 12.5;
        }
        // The settings are kept in the document itself. SalvaDocumento receives nothing else, so
        // they have to be stored before it is called.
        ScriviImpostazionePagina(&doc, pagina);
        const QString file = Percorso("pagina.odt");
        QString errore;
        QVERIFY2(SalvaDocumento(&doc, file, &errore), qPrintable(errore));
        bool zip = false;
        // The list keeps the order of the archive, which the check on the first entry relies on.
        // The flag tells a file that is no zip from an empty list; value(0) gives an empty string
        // if there is no entry.
        const QStringList voci = VociZip(file, &zip);
        QVERIFY(zip);
        // The type of file first and uncompressed, as the format asks.
        QCOMPARE(voci.value(0), QStringLiteral("mimetype"));
        QCOMPARE(CompressioneVoceZip(file, QStringLiteral("mimetype")), int(ZIP_CM_STORE));
        QVERIFY(LeggiVoceZip(file, QStringLiteral("content.xml")).contains("Gentile"));
        // The manifest names the parts of the package, so the styles have to be listed there for a
        // word processor to take them up.
        QVERIFY(LeggiVoceZip(file, QStringLiteral("META-INF/manifest.xml")).contains("manifest:full-path=\"styles.xml\""));
        const QString stili = QString::fromUtf8(LeggiVoceZip(file, QStringLiteral("styles.xml")));
        // The expected attributes are searched as one piece, so their order and the blanks between
        // them count too. The whole part is printed when they are not found.
        QVERIFY2(stili.contains(proprieta), qPrintable(stili));
        // This link is what puts the page layout to use: the default master page refers to it by
        // name, and without it the sizes above would apply to no page.
        QVERIFY(stili.contains(QStringLiteral("<style:master-page style:name=\"Standard\" style:page-layout-name=\"Pagina\"/>")));

        QVERIFY(!ApriDocumento(&doc, file, &errore));
        // Messages have two parts: a fixed sentence on the first line and the details after the
        // line break. Splitting there lets the sentence be compared exactly while the folder,
        // different on each run, is left to a looser check.
        QCOMPARE(errore.section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("Il formato OpenDocument (.odt) si può solo salvare: Scrivela non apre i file .odt. "
                                "Apritelo con un programma di videoscrittura (per esempio LibreOffice Writer), "
                                "oppure aprite il documento salvato in formato .rvf."));
        QVERIFY(errore.section(QLatin1Char('\n'), 1).endsWith(QStringLiteral("pagina.odt")));
    }

    // Covers the three ways to fail: a file that is not there, a file with the right extension but
    // foreign content, and a place that cannot be written. Each has to return false and give a
    // first line meant for the user.
    void errori()
    {
        QTextDocument doc;
        QString errore;
        QVERIFY(!ApriDocumento(&doc, Percorso("manca.rvf"), &errore));
        QVERIFY2(errore.startsWith(QStringLiteral("Impossibile aprire il documento.\n")), qPrintable(errore));
        // Rich text under our extension: the content decides whether the file is ours, and the
        // message is a different one from that of a missing file.
        Scrivi(Percorso("estraneo.rvf"), "{\\rtf1 non nostro}");
        QVERIFY(!ApriDocumento(&doc, Percorso("estraneo.rvf"), &errore));
        QCOMPARE(errore.section(QLatin1Char('\n'), 0, 0), QStringLiteral("Il file non è un documento valido."));
        QVERIFY(errore.section(QLatin1Char('\n'), 1).contains(QStringLiteral("estraneo.rvf")));
        Lettera(&doc, 1);
        for (const QString &nome : {QStringLiteral("x.rvf"), QStringLiteral("x.pdf"), QStringLiteral("x.odt")}) {
            // Saving does not create missing folders, so every one of these formats fails when it
            // comes to writing the file.
            QVERIFY(!SalvaDocumento(&doc, Percorso("non/esiste/") + nome, &errore));
            QVERIFY2(errore.startsWith(QStringLiteral("Impossibile salvare il documento.\n")), qPrintable(errore));
            // Only the presence of a reason is checked, not its wording.
            QVERIFY(errore.section(QLatin1Char('\n'), 1).size() > 0);
        }
    }

    void pdfAllImpostazioneDellaPagina_data()
    {
        QTest::addColumn<int>("formato");
        QTest::addColumn<int>("orientamento");
        QTest::addColumn<QSize>("punti");
        QTest::newRow("A4 verticale") << int(QPageSize::A4) << int(QPageLayout::Portrait) << QSize(595, 842);
        // 148 mm are about 419.5 pt, which rounds to 420, and 210 mm give 595. Letter, in the next
        // row, is 8.5 × 11 inches at 72 points each: 612 × 792.
        QTest::newRow("A5 orizzontale") << int(QPageSize::A5) << int(QPageLayout::Landscape) << QSize(595, 420);
        QTest::newRow("Letter") << int(QPageSize::Letter) << int(QPageLayout::Portrait) << QSize(612, 792);
    }
    // Three forced pages must stay three on every paper. The size read back is that of the whole
    // sheet, so the wider left margin must not change it.
    void pdfAllImpostazioneDellaPagina()
    {
        QFETCH(int, formato);
        QFETCH(int, orientamento);
        QFETCH(QSize, punti);
        QTextDocument doc;
        Lettera(&doc, 3);
        ImpostazionePagina p;
        p.formato = QPageSize::PageSizeId(formato);
        p.orientamento = QPageLayout::Orientation(orientamento);
        p.sinistro = 25;
        ScriviImpostazionePagina(&doc, p);
        QString errore;
        // Calls the export directly, where the other tests reach a PDF through the file's
        // extension.
        QVERIFY2(EsportaPdf(&doc, Percorso("p.pdf"), &errore), qPrintable(errore));
        const QByteArray pdf = Leggi(Percorso("p.pdf"));
        QVERIFY(pdf.startsWith("%PDF"));
        QCOMPARE(Pagine(pdf), 3);
        QCOMPARE(Formato(pdf), punti);
    }

    void paginazioneSenzaInterruzioni()
    {
        // Long text flows over pages of the page's height, at its text width.
        QTextDocument doc;
        PreparaDocumento(&doc);
        QTextCursor c(&doc);
        for (int i = 0; i < 200; ++i) {
            // A new document already has one empty paragraph, which takes the first line.
            // Inserting before it as well would leave a blank line at the top.
            if (i)
                c.insertBlock();
            c.insertText(QStringLiteral("Riga di prova numero %1").arg(i));
        }
        QString errore;
        QVERIFY(EsportaPdf(&doc, Percorso("lungo.pdf"), &errore));
        // A4 less 20 mm above and 20 below leaves the 257 mm. At about 62 lines a page, 200 lines
        // need 200 / 62 = 3.2, that is 4 pages; one page either way allows for fonts with other
        // line heights.
        const int pagine = Pagine(Leggi(Percorso("lungo.pdf")));
        // Times 10 takes some 11.5 pt a line: 257 mm of text height hold about 62 lines.
        QVERIFY2(pagine >= 3 && pagine <= 5, qPrintable(QString::number(pagine)));
    }

    void stampaSuStampante()
    {
        QTextDocument doc;
        Lettera(&doc, 2);
        QPrinter stampante(QPrinter::HighResolution);
        // Printing into a PDF file needs no real printer and leaves something that can be
        // examined.
        stampante.setOutputFormat(QPrinter::PdfFormat);
        stampante.setOutputFileName(Percorso("stampa.pdf"));
        StampaDocumento(&doc, &stampante);
        // The printer object still exists here, so the file has to be complete as soon as
        // StampaDocumento returns.
        const QByteArray pdf = Leggi(Percorso("stampa.pdf"));
        QVERIFY(pdf.startsWith("%PDF"));
        QCOMPARE(Pagine(pdf), 2);
        // The printer was given no page of its own, so these margins were put there from the
        // document while printing. QMarginsF takes left, top, right and bottom, which makes the
        // narrow one the left.
        QCOMPARE(stampante.pageLayout().margins(QPageLayout::Millimeter), QMarginsF(10, 20, 20, 20));
    }

    // A heading with a field, a picture and a table goes in at the start of a certificate that has
    // a field and a picture of its own. Both pictures are called "img" but differ in colour, so an
    // insertion that simply copied the names would show one of them twice.
    void documentoInseritoInUnAltro()
    {
        QTextDocument intestazione;
        PreparaDocumento(&intestazione);
        QTextCursor c(&intestazione);
        c.insertText(QStringLiteral("Dott. "));
        InserisciCampo(c, QStringLiteral("Cognome medico"));
        QImage logo(4, 4, QImage::Format_RGB32);
        logo.fill(Qt::red);
        intestazione.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("img")), logo);
        QTextImageFormat fi;
        fi.setName(QStringLiteral("img"));
        c.insertImage(fi);
        c.insertTable(1, 2)->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("cella"));

        QTextDocument certificato;
        PreparaDocumento(&certificato);
        QImage altra(4, 4, QImage::Format_RGB32);
        altra.fill(Qt::blue);
        certificato.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("img")), altra);
        QTextCursor k(&certificato);
        InserisciCampo(k, QStringLiteral("Intestazione"));
        fi.setName(QStringLiteral("img"));
        k.insertImage(fi);
        // The empty format keeps this text from taking on the format of the picture right before
        // it.
        k.insertText(QStringLiteral("Certifico che"), QTextCharFormat());
        // Position 0 is before the certificate's own field: the heading is inserted ahead of it
        // and does not take its place.
        k.setPosition(0);
        InserisciDocumento(k, &intestazione);

        const QString testo = certificato.toPlainText();
        QVERIFY2(testo.startsWith(QStringLiteral("Dott. ")), qPrintable(testo));
        QVERIFY(testo.contains(QStringLiteral("cella")));
        QVERIFY(testo.endsWith(QStringLiteral("Certifico che")));
        QStringList tag;
        for (const CampoTrovato &f : TrovaCampi(&certificato))
            tag << f.tag;
        // Fields are listed in document order, so this also shows where the heading went: its
        // field comes first, and the certificate's is still there.
        QCOMPARE(tag, QStringList({QStringLiteral("«Cognome medico»"), QStringLiteral("«Intestazione»")}));
        // Each picture keeps its own image, whatever its name was.
        QList<QColor> colori;
        for (QTextBlock b = certificato.begin(); b.isValid(); b = b.next())
            for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat()) {
                    // The name is read from the text as it stands now, so the test does not depend
                    // on how a clash of names is settled, only on the picture it leads to.
                    const QString n = it.fragment().charFormat().toImageFormat().name();
                    colori << certificato.resource(QTextDocument::ImageResource, QUrl(n)).value<QImage>().pixelColor(0, 0);
                }
        // Each picture has a single colour, so one pixel identifies it. Red came with the heading
        // and stands first.
        QCOMPARE(colori, QList<QColor>({QColor(Qt::red), QColor(Qt::blue)}));
        // And all of it survives our file.
        QTextDocument letto;
        QString errore;
        QVERIFY2(LeggiDocumento(&letto, ScriviDocumento(&certificato), &errore), qPrintable(errore));
        QCOMPARE(letto.toPlainText(), testo);
        QCOMPARE(TrovaCampi(&letto).size(), 2);
    }

    // Pages the editor opens as they are, however badly they end: each is
    // saved in every format and exported without the program dying, and
    // what was written reads back with the same text.
    void pagineImperfette_data()
    {
        QTest::addColumn<QByteArray>("pagina");
        QTest::addColumn<QString>("testo");
        QTest::newRow("immagine senza src") << QByteArray("<p>x<img>y</p>") << "xy";
        // An image with no usable source, missing or empty, leaves nothing in the text, not even
        // an object character, although this one declares a size.
        QTest::newRow("src vuoto") << QByteArray("<p>x<img src=\"\" width=40 height=20>y</p>") << "xy";
        // The page ends in the middle of a tag. It still opens, as a document with no text.
        QTest::newRow("elenco troncato") << QByteArray("<ul><li") << "";
        QTest::newRow("elenco numerato vuoto") << QByteArray("<ol><li></li></ol>") << "";
        QTest::newRow("elenco vuoto in una pagina") << QByteArray("<html><body><ul><li></li></ul></body></html>") << "";
        QTest::newRow("elenco con testo") << QByteArray("<ul><li>uno</ul>") << "uno";
        // Characters our own file reads as blanks are blanks from the start.
        QTest::newRow("carattere nullo") << QByteArray("<p>a\0b</p>", 10) << "a b";
        // U+FFFC is the character Qt puts where a picture stands, so one typed as a letter could
        // be mistaken for an object. All three marks are turned into blanks on opening, which
        // gives "a b c d".
        QTest::newRow("segni di oggetto come lettere") << QByteArray("<p>a&#xfffc;b&#xfdef;c&#0;d</p>") << "a b c d";
    }
    // Compares the text three times: just opened, read back from our own format and as written in
    // the text file. GiroCompleto leaves its results in the folder under the name "giro", so it
    // has to run before any of them is read.
    void pagineImperfette()
    {
        QFETCH(QByteArray, pagina);
        QFETCH(QString, testo);
        Scrivi(Percorso("pagina.html"), pagina);
        QTextDocument doc;
        QString errore;
        QVERIFY2(ApriDocumento(&doc, Percorso("pagina.html"), &errore), qPrintable(errore));
        QCOMPARE(doc.toPlainText(), testo);
        QString motivo;
        QVERIFY2(documento::fuzz::GiroCompleto(&doc, cartella.path(), &motivo), qPrintable(motivo));
        QTextDocument letto;
        QVERIFY2(ApriDocumento(&letto, Percorso("giro.rvf"), &errore), qPrintable(errore));
        QCOMPARE(letto.toPlainText(), testo);
        QCOMPARE(QString::fromUtf8(Leggi(Percorso("giro.txt"))), testo);
        QVERIFY(Leggi(Percorso("giro.pdf")).startsWith("%PDF"));
        // A list, even an empty one, stays a list in our own file.
        QCOMPARE(bool(letto.begin().textList()), bool(doc.begin().textList()));
    }

    // A new document where the list button was pressed before any letter
    // was typed: the same empty list item, made by the editor itself.
    void elencoVuotoDiUnDocumentoNuovo()
    {
        QTextDocument doc;
        PreparaDocumento(&doc);
        QTextListFormat elenco;
        elenco.setStyle(QTextListFormat::ListDisc);
        // The cursor starts at position 0, so the only paragraph, still empty, becomes the list's
        // single item.
        QTextCursor(&doc).createList(elenco);
        QString motivo;
        QVERIFY2(documento::fuzz::GiroCompleto(&doc, cartella.path(), &motivo), qPrintable(motivo));
        QTextDocument letto;
        QString errore;
        QVERIFY2(ApriDocumento(&letto, Percorso("giro.rvf"), &errore), qPrintable(errore));
        // Checked first because the next line uses the pointer.
        QVERIFY(letto.begin().textList());
        QCOMPARE(letto.begin().textList()->format().style(), QTextListFormat::ListDisc);
        // Printing and the clipboard copy the document the same way.
        QBuffer pdf;
        // The buffer has to be open for writing before the PDF writer starts painting on it; being
        // declared first, it also outlives the writer.
        pdf.open(QIODevice::WriteOnly);
        QPdfWriter w(&pdf);
        StampaDocumento(&doc, &w);
        QTextDocument dove;
        QTextCursor c(&dove);
        // Nothing is compared after these two calls: the test passes when both return with the
        // empty list item in the document.
        InserisciDocumento(c, &doc);
    }

    // A damaged ".rvf" the fuzz program found: it opens with its text, its
    // numbered list and its table, and a page border whose style no writer
    // knew, which ended the program on saving it as a page. It is saved in
    // every format, and what can be read reads back with its text.
    void documentoDanneggiatoInOgniFormato()
    {
        QTextDocument doc;
        QString errore;
        // The folder's name is a string literal defined for the build, which the compiler joins to
        // the file name.
        QVERIFY2(ApriDocumento(&doc, QStringLiteral(DOCUMENTI_DANNEGGIATI "/referto-salva-html.rvf"), &errore),
                 qPrintable(errore));
        const QString testo = doc.toPlainText();
        QVERIFY2(testo.startsWith(QStringLiteral("Certificato ")) && testo.contains(QStringLiteral("Seconda pagina")),
                 qPrintable(testo));
        const QTextList *elenco = nullptr;
        // Stops at the first paragraph that belongs to a list, or leaves a null pointer that the
        // next check catches.
        for (QTextBlock b = doc.begin(); b.isValid() && !elenco; b = b.next())
            elenco = b.textList();
        QVERIFY(elenco);
        QCOMPARE(elenco->format().style(), QTextListFormat::ListDecimal);
        QCOMPARE(doc.rootFrame()->childFrames().size(), 1);
        QVERIFY(qobject_cast<QTextTable *>(doc.rootFrame()->childFrames().first()));
        // Outset is the last of the named border styles, the value that a number beyond the range
        // is brought down to on reading.
        QCOMPARE(doc.rootFrame()->frameFormat().borderStyle(), QTextFrameFormat::BorderStyle_Outset);

        // All five files are saved before any is read back, so a writer that altered the document
        // would show in the ones after it.
        for (const QString &est : {QStringLiteral("rvf"), QStringLiteral("html"), QStringLiteral("odt"),
                                   QStringLiteral("txt"), QStringLiteral("pdf")}) {
            const QString file = Percorso(QStringLiteral("referto.") + est);
            QVERIFY2(SalvaDocumento(&doc, file, &errore), qPrintable(est + QLatin1Char(' ') + errore));
            // A file of a few bytes does not count as saved, even if the call reported success.
            QVERIFY2(Leggi(file).size() > 100, qPrintable(est));
        }
        QVERIFY(Leggi(Percorso("referto.odt")).startsWith("PK"));
        QVERIFY(Leggi(Percorso("referto.pdf")).startsWith("%PDF"));
        QTextDocument letto;
        QVERIFY2(ApriDocumento(&letto, Percorso("referto.rvf"), &errore), qPrintable(errore));
        // Our own format has to give back exactly the same text; the html and txt files below are
        // held only to their beginnings and to some of their content.
        QCOMPARE(letto.toPlainText(), testo);
        QCOMPARE(letto.rootFrame()->childFrames().size(), 1);
        QVERIFY2(ApriDocumento(&letto, Percorso("referto.html"), &errore), qPrintable(errore));
        QVERIFY(letto.toPlainText().startsWith(QStringLiteral("Certificato «Nome paziente» nato il «Data»")));
        QVERIFY(letto.toPlainText().contains(QStringLiteral("«Cognome paziente»")));
        // value(0) gives a null pointer when the page has no frame, and the cast of a null is
        // null, so the check fails instead of crashing.
        QVERIFY(qobject_cast<QTextTable *>(letto.rootFrame()->childFrames().value(0)));
        QVERIFY2(ApriDocumento(&letto, Percorso("referto.txt"), &errore), qPrintable(errore));
        // In a text file the fields are ordinary words by now, and the list's heading starts a new
        // line.
        QVERIFY(letto.toPlainText().startsWith(QStringLiteral("Certificato «Nome paziente» nato il «Data»\nElenco:")));
    }

    // Damaged pages, as the fuzz program makes them: every one the reader
    // accepts goes round every format.
    void pagineDanneggiate()
    {
        // Damaged pictures make the image readers log a warning each time; this keeps them out of
        // the output. The rule stays in force for the rest of the program.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio=false"));
        const QList<QByteArray> campioni = documento::fuzz::CampioniHtml();
        // The fixed seed gives the same 150 pages on every run, so a failure can be repeated.
        QRandomGenerator g(20261213);
        for (int i = 0; i < 150; ++i) {
            // The samples are taken in turn, starting again from the first when they run out.
            QByteArray d = documento::fuzz::MutaHtml(campioni.at(i % campioni.size()), g);
            Scrivi(Percorso("danneggiata.html"), d);
            QTextDocument doc;
            QString errore;
            // Every damaged page has to open: html has no refusal here, and an error ends the
            // test.
            QVERIFY2(ApriDocumento(&doc, Percorso("danneggiata.html"), &errore), qPrintable(errore));
            QString motivo;
            // On failure the page itself is printed after the reason, because the next round
            // overwrites its file.
            QVERIFY2(documento::fuzz::GiroCompleto(&doc, cartella.path(), &motivo),
                     qPrintable(motivo + QLatin1Char('\n') + QString::fromUtf8(d)));
        }
    }
};

// The class is declared in a source file and not in a header, so the code that moc generates for
// it is included below.
QTEST_MAIN(TestConversioni)
#include "tst_conversioni.moc"
