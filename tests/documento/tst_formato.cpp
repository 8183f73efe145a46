// Our ".rvf": every element comes back as it was written, and bytes that are
// not one of our documents (foreign, truncated, damaged) are refused calmly.
#include "documento/CampoDocumento.h"
#include "documento/Documento.h"
#include "documento/fuzz/Mutazioni.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QElapsedTimer>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QLoggingCategory>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QtEndian>

namespace {

// A resource may be held as a ready image or as the bytes of an encoded file. Both end up in the
// same pixel format, so that comparing two of them compares pixels and not the way they were
// stored. A missing or unreadable picture gives a null image.
QImage ImmagineDi(const QTextDocument *doc, const QString &nome)
{
    const QVariant r = doc->resource(QTextDocument::ImageResource, QUrl(nome));
    if (r.typeId() == QMetaType::QImage)
        return r.value<QImage>().convertToFormat(QImage::Format_ARGB32);
    QImage i;
    i.loadFromData(r.toByteArray());
    return i.convertToFormat(QImage::Format_ARGB32);
}

// Gives "-" for a brush that paints nothing and otherwise the colour with its opacity. Callers
// print "." when the property is not set at all, so the three cases stay apart in the comparison.
QString Colore(const QBrush &b)
{
    return b.style() == Qt::NoBrush ? QStringLiteral("-") : b.color().name(QColor::HexArgb);
}

// Writes each length as type and value. The columns of the table test read "1:100,2:25,0:0,1:40":
// fixed 100, 25 per cent, variable, fixed 40.
QString Lunghezze(const QList<QTextLength> &l)
{
    QStringList s;
    for (const QTextLength &x : l)
        s << QStringLiteral("%1:%2").arg(int(x.type())).arg(x.rawValue());
    return s.join(QLatin1Char(','));
}

// Prints the character format for the comparison. Size and weight appear as 0 when the property is
// missing, because the getters would give a default and a format that gained an explicit normal
// weight on the way would look unchanged.
QString Carattere(const QTextCharFormat &f, QSize naturale = QSize())
{
    QString s = QStringLiteral("{%1 %2 w%3 i%4 u%5 s%6 fg%7 bg%8 va%9")
                    .arg(f.fontFamilies().toStringList().join(QLatin1Char('/')))
                    .arg(f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : 0)
                    .arg(f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() : 0)
                    .arg(f.fontItalic())
                    .arg(int(f.underlineStyle()))
                    .arg(f.fontStrikeOut())
                    .arg(f.hasProperty(QTextFormat::ForegroundBrush) ? Colore(f.foreground()) : QStringLiteral("."))
                    .arg(f.hasProperty(QTextFormat::BackgroundBrush) ? Colore(f.background()) : QStringLiteral("."))
                    .arg(int(f.verticalAlignment()));
    if (f.isImageFormat()) {
        // The size it is shown at: a picture without one shows at its own.
        const QTextImageFormat i = f.toImageFormat();
        s += QStringLiteral(" img %1 %2x%3").arg(i.name())
                 .arg(i.hasProperty(QTextFormat::ImageWidth) ? i.width() : naturale.width())
                 .arg(i.hasProperty(QTextFormat::ImageHeight) ? i.height() : naturale.height());
    }
    // Marks fragments that stand for an object, so a picture or other object that came back as
    // ordinary text shows as a difference.
    if (f.objectType() != QTextFormat::NoObject)
        s += QStringLiteral(" obj%1").arg(f.objectType());
    return s + QLatin1Char('}');
}

// One line for each paragraph: its own format, its place in a list if it has one, then each
// fragment's text with its character format. Margins are in the order top, bottom, left, right.
QString Blocco(const QTextBlock &b)
{
    const QTextBlockFormat f = b.blockFormat();
    QStringList tab;
    for (const QTextOption::Tab &t : f.tabPositions())
        tab << QStringLiteral("%1/%2").arg(t.position).arg(int(t.type));
    QString s = QStringLiteral("B[a%1 m%2,%3,%4,%5 ti%6 ind%7 lh%8/%9 pb%10 hr%11 tab%12 bg%13]")
                    .arg(int(f.alignment()))
                    .arg(f.topMargin()).arg(f.bottomMargin()).arg(f.leftMargin()).arg(f.rightMargin())
                    .arg(f.textIndent())
                    .arg(f.indent())
                    .arg(f.lineHeight()).arg(f.lineHeightType())
                    .arg(int(f.pageBreakPolicy()))
                    .arg(Lunghezze({f.lengthProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)}))
                    .arg(tab.join(QLatin1Char(',')))
                    .arg(f.hasProperty(QTextFormat::BackgroundBrush) ? Colore(f.background()) : QStringLiteral("."));
    // Besides style and indent, the number of items and the position among them are printed. They
    // reveal a list that came back split: the third item of three reads "3 #2" in the right list,
    // but "1 #0" in a new one.
    if (QTextList *l = b.textList())
        s += QStringLiteral(" L%1/%2/%3 #%4").arg(int(l->format().style())).arg(l->format().indent())
                 .arg(l->count()).arg(l->itemNumber(b));
    for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        QSize naturale;
        // The natural size is looked up only for pictures, and used only for a side the format
        // does not set. A size left out and the same size written out therefore compare as equal.
        if (f.isImageFormat())
            naturale = ImmagineDi(b.document(), f.toImageFormat().name()).size();
        s += QLatin1Char(' ') + it.fragment().text() + Carattere(f, naturale);
    }
    return s;
}

// Declared ahead because tables and frames call each other: a cell holds a flow of its own, which
// may contain further tables.
QString Cornice(QTextFrame::iterator it);

// Prints the table's format, then each cell once with its spans and borders, followed by the
// cell's content through Cornice.
QString Tabella(QTextTable *t)
{
    const QTextTableFormat f = t->format();
    QString s = QStringLiteral("T[%1x%2 b%3 %4 bs%5 pad%6 sp%7 al%8 w%9 hdr%10]\n")
                    .arg(t->rows()).arg(t->columns())
                    .arg(f.border()).arg(Colore(f.borderBrush())).arg(int(f.borderStyle()))
                    .arg(f.cellPadding()).arg(f.cellSpacing()).arg(int(f.alignment()))
                    .arg(Lunghezze(f.columnWidthConstraints())).arg(f.headerRowCount());
    for (int r = 0; r < t->rows(); ++r)
        for (int c = 0; c < t->columns(); ++c) {
            const QTextTableCell k = t->cellAt(r, c);
            // A merged cell is returned for every place it covers, so it is printed only at its
            // top left corner. With a 2×2 cell at row 1, column 1, asking for row 1, column 2
            // gives back column 1 and is skipped; without this its content would appear four
            // times.
            if (k.row() != r || k.column() != c)
                continue;
            const QTextTableCellFormat cf = k.format().toTableCellFormat();
            s += QStringLiteral("C%1,%2 %3x%4 [b%5,%6,%7,%8 %9,%10,%11,%12 st%13,%14 p%15,%16,%17,%18 va%19 bg%20]\n")
                     .arg(r).arg(c).arg(k.rowSpan()).arg(k.columnSpan())
                     .arg(cf.leftBorder()).arg(cf.rightBorder()).arg(cf.topBorder()).arg(cf.bottomBorder())
                     .arg(Colore(cf.leftBorderBrush())).arg(Colore(cf.rightBorderBrush()))
                     .arg(Colore(cf.topBorderBrush())).arg(Colore(cf.bottomBorderBrush()))
                     .arg(int(cf.leftBorderStyle())).arg(int(cf.bottomBorderStyle()))
                     .arg(cf.leftPadding()).arg(cf.rightPadding()).arg(cf.topPadding()).arg(cf.bottomPadding())
                     .arg(int(cf.verticalAlignment()))
                     .arg(cf.hasProperty(QTextFormat::BackgroundBrush) ? Colore(cf.background()) : QStringLiteral("."));
            // Goes down into the cell, so a nested table is printed in full inside the outer one.
            s += Cornice(k.begin());
        }
    return s;
}

// Walks a frame in document order. The iterator stands either on a child frame or on a paragraph,
// and a null frame means a paragraph. Other frames are wrapped in an opening and a closing line,
// so text that slipped out of its frame changes the result.
QString Cornice(QTextFrame::iterator it)
{
    QString s;
    for (; !it.atEnd(); ++it) {
        if (QTextFrame *f = it.currentFrame()) {
            if (auto *t = qobject_cast<QTextTable *>(f))
                s += Tabella(t);
            else
                s += QStringLiteral("F[b%1]\n").arg(f->frameFormat().border()) + Cornice(f->begin()) + QStringLiteral("/F\n");
        } else {
            s += Blocco(it.currentBlock()) + QLatin1Char('\n');
        }
    }
    return s;
}

// The whole document as a text that names every format the file must keep.
QString Struttura(const QTextDocument *doc)
{
    // The page settings come first because they are not part of the text flow and would otherwise
    // go unnoticed.
    const ImpostazionePagina p = LeggiImpostazionePagina(doc);
    QString s = QStringLiteral("pagina %1 %2 %3 %4 %5 %6\n").arg(int(p.formato)).arg(int(p.orientamento))
                    .arg(p.sinistro).arg(p.destro).arg(p.superiore).arg(p.inferiore);
    // Fields are listed apart from the text with position and length, "=" when filled and "t" when
    // inside a table, so a field that shifted or lost its state shows even if the words are the
    // same.
    QStringList campi;
    for (const CampoTrovato &c : TrovaCampi(doc))
        campi << QStringLiteral("%1@%2+%3%4%5").arg(c.tag).arg(c.posizione).arg(c.lunghezza)
                     .arg(c.riempito ? "=" : "").arg(c.inTabella ? "t" : "");
    return s + QStringLiteral("campi ") + campi.join(QLatin1Char(' ')) + QLatin1Char('\n')
           + Cornice(doc->rootFrame()->begin());
}

// Registers the picture under its name and inserts it with no width or height, so it is shown at
// its natural size. The size has to be at least 1×1 for the marked pixel to exist.
void AggiungiImmagine(QTextDocument *doc, QTextCursor &c, const QString &nome, const QColor &colore, QSize dim)
{
    QImage img(dim, QImage::Format_ARGB32);
    img.fill(colore);
    // One corner differs from the rest, so an image that came back turned, mirrored or filled with
    // a single colour is not taken for the same.
    img.setPixelColor(0, 0, Qt::red);
    doc->addResource(QTextDocument::ImageResource, QUrl(nome), img);
    QTextImageFormat f;
    f.setName(nome);
    c.insertImage(f);
}

// Writes the document, reads the bytes into the other one and returns them. A failed reading is
// only logged, so it comes out in the caller's comparisons. The initial text of the message shows
// whether the reader set one at all.
QByteArray Rileggi(const QTextDocument *doc, QTextDocument *letto)
{
    const QByteArray dati = ScriviDocumento(doc);
    QString errore = QStringLiteral("non toccato");
    if (!LeggiDocumento(letto, dati, &errore))
        qWarning() << errore;
    return dati;
}

}  // namespace

// Two groups of tests share this class. The first writes a document, reads it back and compares
// the two, mostly through Struttura; the second feeds the reader altered or foreign bytes and
// looks at its answer, its message and the state the document is left in. No file is involved
// except where GiroCompleto needs a folder.
class TestFormato : public QObject
{
    Q_OBJECT

private slots:
    void elementi_data()
    {
        // The number selects the case of the switch in the test, so each row here needs the
        // matching case there.
        QTest::addColumn<int>("caso");
        QTest::newRow("caratteri") << 0;
        QTest::newRow("paragrafi") << 1;
        QTest::newRow("elenchi") << 2;
        QTest::newRow("tabelle") << 3;
        QTest::newRow("immagini") << 4;
        QTest::newRow("interruzioni e righe") << 5;
        QTest::newRow("campi") << 6;
        QTest::newRow("pagina") << 7;
        QTest::newRow("cornice") << 8;
    }
    // Each case builds a document rich in one kind of element; the checks after the switch are the
    // same for all. Anything Struttura does not print is not compared, so a new property in the
    // format needs a place there as well.
    void elementi()
    {
        QFETCH(int, caso);
        QTextDocument doc;
        PreparaDocumento(&doc);
        QTextCursor c(&doc);
        switch (caso) {
        case 0: {
            QTextCharFormat f;
            f.setFontFamilies({QStringLiteral("Arial")});
            f.setFontPointSize(14);
            f.setFontWeight(QFont::Bold);
            c.insertText(QStringLiteral("grassetto "), f);
            // Sets no family and no size, so the row also shows that what is missing stays missing
            // and is not filled in with the defaults.
            QTextCharFormat g;
            g.setFontItalic(true);
            g.setUnderlineStyle(QTextCharFormat::SingleUnderline);
            g.setFontStrikeOut(true);
            g.setForeground(QColor(10, 20, 30));
            g.setBackground(Qt::yellow);
            c.insertText(QStringLiteral("corsivo àèìòù € «»"), g);
            QTextCharFormat h;
            h.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
            c.insertText(QStringLiteral("2"), h);
            // U+2028 is a line break inside a paragraph. It has to come back as it is: turned into
            // a new paragraph it would give the same plain text but one block more.
            c.insertText(QStringLiteral("riga\u2028a capo"), QTextCharFormat());
            break;
        }
        case 1: {
            QTextBlockFormat b;
            b.setAlignment(Qt::AlignRight);
            b.setTopMargin(6);
            b.setBottomMargin(4);
            b.setLeftMargin(20);
            b.setRightMargin(10);
            b.setTextIndent(15);
            b.setIndent(2);
            b.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
            b.setBackground(QColor(200, 220, 240));
            // Two stops of different kinds, so that both position and type of each are compared,
            // as well as their order.
            b.setTabPositions({QTextOption::Tab(50, QTextOption::RightTab), QTextOption::Tab(120, QTextOption::CenterTab)});
            // The first paragraph exists already, so it is given its format in place; the later
            // ones get theirs as they are inserted and take nothing over from this one.
            c.setBlockFormat(b);
            c.insertText(QStringLiteral("a destra\tcon\ttab"));
            QTextBlockFormat g;
            g.setAlignment(Qt::AlignJustify);
            c.insertBlock(g);
            c.insertText(QStringLiteral("giustificato"));
            QTextBlockFormat m;
            m.setAlignment(Qt::AlignHCenter);
            // Left without text: an empty last paragraph has to be kept, with its alignment.
            c.insertBlock(m);
            break;
        }
        case 2: {
            c.insertText(QStringLiteral("prima"));
            QTextListFormat puntato;
            puntato.setStyle(QTextListFormat::ListDisc);
            // A new paragraph first, because createList takes in the one the cursor is in and
            // "prima" has to stay outside the list.
            c.insertBlock();
            c.createList(puntato);
            c.insertText(QStringLiteral("punto uno"));
            // A paragraph inserted from inside a list belongs to the same list.
            c.insertBlock();
            c.insertText(QStringLiteral("punto due"));
            QTextListFormat numerato;
            numerato.setStyle(QTextListFormat::ListUpperRoman);
            numerato.setIndent(2);
            numerato.setNumberPrefix(QStringLiteral("("));
            numerato.setNumberSuffix(QStringLiteral(")"));
            c.insertBlock();
            // The new paragraph still belonged to the first list; this moves it into a list of its
            // own, with a deeper indent and numbers in brackets.
            c.createList(numerato);
            c.insertText(QStringLiteral("sotto uno"));
            c.insertBlock();
            c.insertText(QStringLiteral("sotto due"));
            // The empty format carries no list, so this paragraph starts outside both.
            c.insertBlock(QTextBlockFormat());
            puntato.setStyle(QTextListFormat::ListDecimal);
            // Back in the first list after the nested one.
            QTextList *primo = doc.begin().next().textList();
            // The second paragraph of the document is "punto uno", so this is the first list. The
            // new paragraph becomes its third item although the nested list stands in between; the
            // file has to record which list an item belongs to, not just that it is in one.
            primo->add(c.block());
            c.insertText(QStringLiteral("punto tre"));
            break;
        }
        case 3: {
            c.insertText(QStringLiteral("sopra"));
            QTextTableFormat tf;
            tf.setBorder(2);
            tf.setBorderBrush(Qt::darkGreen);
            tf.setBorderStyle(QTextFrameFormat::BorderStyle_Dashed);
            tf.setCellPadding(4);
            tf.setCellSpacing(0);
            tf.setAlignment(Qt::AlignHCenter);
            tf.setHeaderRowCount(1);
            // One width for each of the four columns, using all three kinds of length.
            tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 100),
                                          QTextLength(QTextLength::PercentageLength, 25),
                                          QTextLength(QTextLength::VariableLength, 0),
                                          QTextLength(QTextLength::FixedLength, 40)});
            QTextTable *t = c.insertTable(4, 4, tf);
            // The arguments are first row, first column, number of rows and number of columns.
            // This joins the first three places of the header; the next call joins rows 1 and 2 of
            // columns 1 and 2.
            t->mergeCells(0, 0, 1, 3);
            t->mergeCells(1, 1, 2, 2);
            // The sides are deliberately unequal: a width of zero, a fraction, colours on two
            // sides only. Values swapped between sides, rounded or invented for a side without
            // them would show.
            QTextTableCellFormat cf;
            cf.setLeftBorder(1);
            cf.setRightBorder(0);
            cf.setTopBorder(3);
            cf.setBottomBorder(0.5);
            cf.setLeftBorderBrush(Qt::red);
            cf.setTopBorderBrush(Qt::blue);
            cf.setLeftBorderStyle(QTextFrameFormat::BorderStyle_Dotted);
            cf.setBottomBorderStyle(QTextFrameFormat::BorderStyle_None);
            cf.setLeftPadding(7);
            cf.setTopPadding(2);
            cf.setVerticalAlignment(QTextCharFormat::AlignBottom);
            cf.setBackground(QColor(240, 240, 200));
            t->cellAt(1, 1).setFormat(cf);
            QTextTableCellFormat centro;
            centro.setVerticalAlignment(QTextCharFormat::AlignMiddle);
            t->cellAt(3, 3).setFormat(centro);
            QTextCursor k = t->cellAt(0, 0).firstCursorPosition();
            k.insertText(QStringLiteral("intestazione unita"));
            k = t->cellAt(1, 1).firstCursorPosition();
            k.insertText(QStringLiteral("blocco 2x2"));
            // A second paragraph, so the cell's content is more than one line of text.
            k.insertBlock();
            k.insertText(QStringLiteral("seconda riga"));
            k = t->cellAt(3, 0).firstCursorPosition();
            // A table inside a cell, which makes both the writer and the reader go down one more
            // level.
            QTextTable *interna = k.insertTable(2, 1);
            interna->cellAt(1, 0).firstCursorPosition().insertText(QStringLiteral("annidata"));
            // The last position of the table is inside its last cell, so the next paragraph is the
            // one after the table.
            c = t->lastCursorPosition();
            c.movePosition(QTextCursor::NextBlock);
            c.insertText(QStringLiteral("sotto"));
            c.insertTable(1, 2);  // two tables in a row, and one at the very end
            break;
        }
        case 4: {
            c.insertText(QStringLiteral("foto: "));
            AggiungiImmagine(&doc, c, QStringLiteral("foto-a"), Qt::blue, QSize(30, 20));
            AggiungiImmagine(&doc, c, QStringLiteral("foto-b"), Qt::green, QSize(5, 7));
            // The first picture again, at 60×40 instead of its own 30×20. The size belongs to the
            // place in the text and not to the image, so both uses of the name must keep their
            // own.
            QTextImageFormat ancora;
            ancora.setName(QStringLiteral("foto-a"));
            ancora.setWidth(60);
            ancora.setHeight(40);
            c.insertImage(ancora);
            break;
        }
        case 5: {
            c.insertText(QStringLiteral("pagina uno"));
            QTextBlockFormat rottura;
            rottura.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            c.insertBlock(rottura);
            c.insertText(QStringLiteral("pagina due"));
            QTextBlockFormat riga;
            // Qt keeps a horizontal rule as a property of an empty paragraph, here as wide as the
            // text.
            riga.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
            c.insertBlock(riga);
            QTextBlockFormat dopo;
            // The break after a paragraph is a different value from the one before it, used above,
            // and must not be exchanged for it.
            dopo.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysAfter);
            c.insertBlock(dopo);
            c.insertText(QStringLiteral("fine"));
            break;
        }
        case 6: {
            c.insertText(QStringLiteral("Sig. "));
            InserisciCampo(c, QStringLiteral("Nome paziente"));
            InserisciCampo(c, QStringLiteral("Cognome paziente"));
            // The empty format ends the field: this text must not be taken as part of the one
            // before it.
            c.insertText(QStringLiteral(" del "), QTextCharFormat());
            InserisciCampo(c, QStringLiteral("Data"));
            InserisciCampo(c, QStringLiteral("Vuoto"));
            InserisciCampo(c, QStringLiteral("Righe"));
            QTextTable *t = c.insertTable(1, 2);
            QTextCursor k = t->cellAt(0, 1).firstCursorPosition();
            InserisciCampo(k, QStringLiteral("in cella"));
            // Taken once all six are in place, so the indexes follow the document: 2 is "Data", 3
            // "Vuoto", 4 "Righe" and 5 the one in the cell.
            QList<CampoTrovato> campi = TrovaCampi(&doc);
            // Filled from the last to the first. A value changes the length of the text and moves
            // what follows it, so the positions already found stay right only for the fields
            // before it.
            RiempiCampo(&doc, campi[4], QStringLiteral("uno\ndue"));
            // A field filled with nothing, next to one filled with two lines and others never
            // filled.
            RiempiCampo(&doc, campi[3], QString());
            RiempiCampo(&doc, campi[2], QStringLiteral("12/05/2026"));
            break;
        }
        case 7: {
            ImpostazionePagina p;
            p.formato = QPageSize::A5;
            p.orientamento = QPageLayout::Landscape;
            // Four different margins, one with a fraction, so that two sides exchanged or a value
            // rounded would be noticed.
            p.sinistro = 15.5;
            p.destro = 12;
            p.superiore = 8;
            p.inferiore = 30;
            ScriviImpostazionePagina(&doc, p);
            c.insertText(QStringLiteral("pagina piccola"));
            break;
        }
        case 8: {
            c.insertText(QStringLiteral("fuori"));
            QTextFrameFormat ff;
            ff.setBorder(1);
            ff.setPadding(5);
            // Leaves the cursor inside the new frame, so the next text goes there and not after
            // it.
            c.insertFrame(ff);
            c.insertText(QStringLiteral("dentro"));
            break;
        }
        }
        QTextDocument letto;
        Rileggi(&doc, &letto);
        if (Struttura(&letto) != Struttura(&doc))  // the whole of both, beyond what QCOMPARE shows
            qInfo().noquote() << Struttura(&doc) << "\n----- letto:\n" << Struttura(&letto);
        QCOMPARE(Struttura(&letto), Struttura(&doc));
        QCOMPARE(letto.toPlainText(), doc.toPlainText());
        // Reading must not count as editing: the document is neither changed nor able to undo its
        // own loading.
        QVERIFY(!letto.isModified());
        QVERIFY(!letto.isUndoAvailable());
        if (caso == 4) {
            for (const QString &n : {QStringLiteral("foto-a"), QStringLiteral("foto-b")}) {
                const QImage originale = ImmagineDi(&doc, n);
                // Two null images are equal, so without this check a picture lost on both sides
                // would pass.
                QVERIFY(!originale.isNull());
                QCOMPARE(ImmagineDi(&letto, n), originale);
            }
        }
        // And once more from what was read: nothing drifts.
        QTextDocument ancora;
        // The second trip starts from what was read, but is compared with the first original, so a
        // small change at each saving cannot hide.
        Rileggi(&letto, &ancora);
        QCOMPARE(Struttura(&ancora), Struttura(&doc));
    }

    // The text names a picture the document does not hold. The place in the text is kept, and the
    // file gives it an image of a single pixel under the same name, so the document can be opened
    // and saved again.
    void immagineMancante()
    {
        QTextDocument doc;
        PreparaDocumento(&doc);
        QTextCursor c(&doc);
        QTextImageFormat f;
        f.setName(QStringLiteral("non-esiste.png"));
        c.insertImage(f);
        QTextDocument letto;
        Rileggi(&doc, &letto);
        QCOMPARE(letto.toPlainText(), QString(QChar::ObjectReplacementCharacter));
        const QVariant r = letto.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("non-esiste.png")));
        QCOMPARE(r.value<QImage>().size(), QSize(1, 1));
    }

    // A damaged file can give any number to a property that Qt reads as one
    // of a few named values (a border style, an underline): what is read is
    // held to those values, and the document then goes through every writer.
    void enumerazioniFuoriMisura_data()
    {
        QTest::addColumn<int>("dove");  // 0 page, 1 table, 2 cell, 3 characters, 4 paragraph
        QTest::addColumn<int>("proprieta");
        QTest::addColumn<int>("valore");
        QTest::addColumn<int>("atteso");
        // What is expected is the nearest end of the property's range: 11 and 1000000 come down to
        // 10, -1 comes up to 0, and 4, which is valid, stays as it is.
        QTest::newRow("bordo della pagina 11") << 0 << int(QTextFormat::FrameBorderStyle) << 11 << 10;
        QTest::newRow("bordo della tabella -1") << 1 << int(QTextFormat::FrameBorderStyle) << -1 << 0;
        QTest::newRow("bordo della tabella enorme") << 1 << int(QTextFormat::FrameBorderStyle) << 1000000 << 10;
        QTest::newRow("bordo della tabella valido") << 1 << int(QTextFormat::FrameBorderStyle) << 4 << 4;
        QTest::newRow("bordo sinistro della cella 12") << 2 << int(QTextFormat::TableCellLeftBorderStyle) << 12 << 10;
        QTest::newRow("bordo inferiore della cella -5") << 2 << int(QTextFormat::TableCellBottomBorderStyle) << -5 << 0;
        QTest::newRow("sottolineatura 99") << 3 << int(QTextFormat::TextUnderlineStyle) << 99 << 7;
        QTest::newRow("allineamento verticale -3") << 3 << int(QTextFormat::TextVerticalAlignment) << -3 << 0;
        QTest::newRow("segno del paragrafo 9") << 4 << int(QTextFormat::BlockMarker) << 9 << 2;
    }
    // Builds the same document for every row, a paragraph followed by a 2×2 table, and puts the
    // odd value in just one place. After a round trip it reads the property from that place and
    // passes the result through every writer.
    void enumerazioniFuoriMisura()
    {
        QFETCH(int, dove);
        QFETCH(int, proprieta);
        QFETCH(int, valore);
        QFETCH(int, atteso);
        QTextDocument doc;
        PreparaDocumento(&doc);
        QTextCursor c(&doc);
        QTextBlockFormat paragrafo;
        QTextCharFormat caratteri;
        if (dove == 4)
            paragrafo.setProperty(proprieta, valore);
        if (dove == 3)
            caratteri.setProperty(proprieta, valore);
        c.setBlockFormat(paragrafo);
        c.insertText(QStringLiteral("Referto"), caratteri);
        // Both formats are given empty so that the value tried on the first paragraph does not
        // pass to the one that follows.
        c.insertBlock(QTextBlockFormat(), QTextCharFormat());
        QTextTableFormat tf;
        tf.setBorder(1);
        if (dove == 1)
            tf.setProperty(proprieta, valore);
        QTextTable *t = c.insertTable(2, 2, tf);
        QTextTableCellFormat cella;
        if (dove == 2)
            cella.setProperty(proprieta, valore);
        t->cellAt(0, 0).setFormat(cella);
        t->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("x"));
        if (dove == 0) {
            // Starts from the format the page already has, so that only the border changes and the
            // other settings stay.
            QTextFrameFormat pagina = doc.rootFrame()->frameFormat();
            // A border needs a width for its style to matter when the page is drawn or written.
            pagina.setBorder(4);
            pagina.setProperty(proprieta, valore);
            doc.rootFrame()->setFrameFormat(pagina);
        }

        QTextDocument letto;
        Rileggi(&doc, &letto);
        QTextFormat f;
        QTextTable *tabella = nullptr;
        // Keeps the first table among the frames of the document, or null if there is none.
        for (QTextFrame *figlia : letto.rootFrame()->childFrames())
            tabella = tabella ? tabella : qobject_cast<QTextTable *>(figlia);
        QVERIFY(tabella);
        switch (dove) {
        case 0: f = letto.rootFrame()->frameFormat(); break;
        case 1: f = tabella->format(); break;
        case 2: f = tabella->cellAt(0, 0).format(); break;
        case 3: f = letto.begin().begin().fragment().charFormat(); break;
        default: f = letto.begin().blockFormat(); break;
        }
        // Needed because intProperty gives 0 for a property that is not there. Without it the rows
        // that expect 0 would pass even if the value had just been dropped.
        QVERIFY(f.hasProperty(proprieta));
        QCOMPARE(f.intProperty(proprieta), atteso);
        QTemporaryDir cartella;
        QString motivo;
        QVERIFY2(documento::fuzz::GiroCompleto(&letto, cartella.path(), &motivo), qPrintable(motivo));
    }

    // A table whose cells were merged is written as one record for many
    // places of its grid, in a file that may end a few bytes later: it reads
    // back whole. A damaged count that claims a grid the file's bytes could
    // never pay for is refused.
    void celleUnite_data()
    {
        QTest::addColumn<int>("righe");
        QTest::addColumn<int>("colonne");
        QTest::addColumn<bool>("accettato");
        QTest::newRow("intestazione 1×9 unita") << 1 << 9 << true;
        QTest::newRow("tabella 3×3 tutta unita") << 3 << 3 << true;
        // 1000 places in the grid, but one cell to write. The reader cannot simply ask for as many
        // records as there are places.
        QTest::newRow("tabella 40×25 tutta unita") << 40 << 25 << true;
        QTest::newRow("griglia di 30.000 posti in pochi byte") << 300 << 100 << false;
    }
    // The accepted rows are made with a real merged table. The refused one starts from a 1×1 table
    // whose numbers are then altered in the written bytes.
    void celleUnite()
    {
        QFETCH(int, righe);
        QFETCH(int, colonne);
        QFETCH(bool, accettato);
        QTextDocument doc;
        PreparaDocumento(&doc);
        QTextCursor c(&doc);
        if (accettato) {
            QTextTable *t = c.insertTable(righe, colonne);
            t->mergeCells(0, 0, righe, colonne);
            t->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("Esami"));
        } else {
            c.insertTable(1, 1);
        }
        QByteArray dati = ScriviDocumento(&doc);
        if (!accettato) {
            // The grid's size and the only cell's spans, from 1×1 to the claim.
            const QByteArray uno("\x01\0\0\0", 4), zero("\0\0\0\0", 4);
            // Seven numbers of four bytes each. The search finds where they stand, so the test
            // need not know how long the part before them is.
            const QByteArray prima = uno + uno + uno + zero + zero + uno + uno;
            // Writes a number as the file does, lowest byte first: 300 becomes 2C 01 00 00.
            auto n = [](int v) { QByteArray b(4, 0); qToLittleEndian(quint32(v), b.data()); return b; };
            const qsizetype dove = dati.indexOf(prima);
            // If the layout of the table in the file changes, the search gives -1 and the test
            // stops here instead of altering some other place.
            QVERIFY(dove > 0);
            // The replacement is as long as what it replaces, so the rest of the file stays in
            // place and the size claimed, 30,000 places, is the only thing wrong with it.
            dati.replace(dove, prima.size(), n(righe) + n(colonne) + uno + zero + zero + n(righe) + n(colonne));
        }
        QTextDocument letto;
        QString errore;
        QCOMPARE(LeggiDocumento(&letto, dati, &errore), accettato);
        if (!accettato) {
            QCOMPARE(errore, QStringLiteral("Il documento è danneggiato e non può essere aperto."));
            return;
        }
        auto *t = qobject_cast<QTextTable *>(letto.rootFrame()->childFrames().value(0));
        QVERIFY(t);
        QCOMPARE(t->rows(), righe);
        QCOMPARE(t->columns(), colonne);
        // The last place of the grid gives back the merged cell, which has to span all of it: in
        // the largest table the place at row 39, column 24 reports 40 rows and 25 columns.
        QCOMPARE(t->cellAt(righe - 1, colonne - 1).rowSpan(), righe);
        QCOMPARE(t->cellAt(righe - 1, colonne - 1).columnSpan(), colonne);
        QCOMPARE(letto.toPlainText(), doc.toPlainText());
    }

    // Follows the document's default font through a round trip, then through a refused reading.
    // The size of 12.5 makes sure fractions are kept.
    void stiliDelDocumento()
    {
        QTextDocument doc;
        PreparaDocumento(&doc);
        QCOMPARE(doc.defaultFont().family(), QStringLiteral("Times New Roman"));
        QCOMPARE(doc.defaultFont().pointSizeF(), 10.0);
        QFont grande(QStringLiteral("Courier New"));
        grande.setPointSizeF(12.5);
        doc.setDefaultFont(grande);
        QTextCursor c(&doc);
        InserisciCampo(c, QStringLiteral("Data"));
        QTextDocument letto;
        Rileggi(&doc, &letto);
        QCOMPARE(letto.defaultFont().family(), QStringLiteral("Courier New"));
        QCOMPARE(letto.defaultFont().pointSizeF(), 12.5);
        // A placeholder filled after reading takes style 1 of the file.
        RiempiCampo(&letto, TrovaCampi(&letto).first(), QStringLiteral("oggi"));
        // The default font is now Courier New at 12.5, so Arial at 10 can only come from the style
        // and not from the document's default.
        const QTextCharFormat f = letto.begin().begin().fragment().charFormat();
        QCOMPARE(f.fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});
        QCOMPARE(f.fontPointSize(), 10.0);
        // Reading something else gives back the styles of a new document.
        QVERIFY(!LeggiDocumento(&letto, QByteArray("niente"), nullptr));
        QCOMPARE(letto.defaultFont().family(), QStringLiteral("Times New Roman"));
    }

    void impostazionePaginaPredefinita()
    {
        QTextDocument doc;
        PreparaDocumento(&doc);
        const ImpostazionePagina p = LeggiImpostazionePagina(&doc);
        QCOMPARE(p.formato, QPageSize::A4);
        QCOMPARE(p.orientamento, QPageLayout::Portrait);
        QCOMPARE(p.sinistro, 10.0);
        QCOMPARE(p.destro, 20.0);
        QCOMPARE(p.superiore, 20.0);
        QCOMPARE(p.inferiore, 20.0);
        // The paper's 210 mm less 10 on the left and 20 on the right.
        QCOMPARE(LayoutPagina(p).paintRect(QPageLayout::Millimeter).width(), 180.0);
    }

    void fileEstranei_data()
    {
        QTest::addColumn<QByteArray>("dati");
        QTest::newRow("vuoto") << QByteArray();
        QTest::newRow("testo") << QByteArray("Gentile paziente,\nla visita...");
        QTest::newRow("html") << QByteArray("<html><body><p>ciao</p></body></html>");
        // The length is given because the data contain null bytes, at which the array would
        // otherwise end.
        QTest::newRow("zip") << QByteArray("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10);
        QTest::newRow("pdf") << QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
        QTest::newRow("rtf") << QByteArray("{\\rtf1\\ansi Ciao}");
        QTest::newRow("binario") << QByteArray(300, '\xff');
    }
    // None of these begins as one of our files does, so all get the message for foreign content
    // and not the one for damage.
    void fileEstranei()
    {
        QFETCH(QByteArray, dati);
        QTextDocument doc;
        // Some text is there beforehand, to show that a refused reading does not leave the old
        // content behind but an empty document with the default font.
        doc.setPlainText(QStringLiteral("contenuto di prima"));
        QString errore;
        QVERIFY(!LeggiDocumento(&doc, dati, &errore));
        QCOMPARE(errore, QStringLiteral("Il file non è un documento valido."));
        QVERIFY(doc.isEmpty());
        QCOMPARE(doc.defaultFont().family(), QStringLiteral("Times New Roman"));
    }

    void versionePiuRecente()
    {
        QTextDocument doc;
        PreparaDocumento(&doc);
        QByteArray dati = ScriviDocumento(&doc);
        // The version follows the line break that comes after the first 0x1A byte, so its place is
        // found from the file's beginning and not from a fixed number.
        const int posVersione = dati.indexOf('\n', dati.indexOf('\x1a')) + 1;
        // Only this byte changes. The message has to speak of a newer version, not of a foreign or
        // damaged file, because the user can do something about it.
        dati[posVersione] = char(0x7f);
        QString errore;
        QVERIFY(!LeggiDocumento(&doc, dati, &errore));
        QVERIFY2(errore.contains(QStringLiteral("versione più recente")), qPrintable(errore));
    }

    // Every shorter beginning of a valid file is tried, from no bytes to all but the last, so each
    // field of the format is cut at every point at least once.
    void troncatoAOgniLunghezza()
    {
        QTextDocument campione;
        documento::fuzz::CostruisciCampione(&campione);
        const QByteArray dati = ScriviDocumento(&campione);
        QTextDocument doc;
        QString errore;
        // The whole file has to be readable first, or the refusals below would prove nothing.
        QVERIFY(LeggiDocumento(&doc, dati, &errore));
        for (int n = 0; n < dati.size(); ++n) {
            QVERIFY2(!LeggiDocumento(&doc, dati.left(n), &errore), qPrintable(QString::number(n)));
            // Either message will do, because it depends on where the cut falls: one so early that
            // the beginning is not recognised looks foreign, a later one looks damaged.
            QVERIFY(errore == QStringLiteral("Il documento è danneggiato e non può essere aperto.")
                    || errore == QStringLiteral("Il file non è un documento valido."));
            // The same document is used for every length, and nothing read before the end was
            // missed may remain in it.
            QVERIFY(doc.isEmpty());
        }
        // Bytes left over after the end are damage too.
        QVERIFY(!LeggiDocumento(&doc, dati + "x", &errore));
        QCOMPARE(errore, QStringLiteral("Il documento è danneggiato e non può essere aperto."));
    }

    // A few thousand random damages: never a crash, never a hang, and a
    // refusal always says why.
    void danniCasuali()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio=false"));  // damaged pictures
        QTextDocument campione;
        documento::fuzz::CostruisciCampione(&campione);
        const QByteArray valido = ScriviDocumento(&campione);
        // A fixed seed makes the same 5000 files on each run, so a crash or a failed check can be
        // found again.
        QRandomGenerator g(20260512);
        QElapsedTimer tempo;
        tempo.start();
        int accettati = 0;
        for (int i = 0; i < 5000; ++i) {
            // Each file starts from the valid one; one in three is damaged a second time, for
            // errors that show only together.
            QByteArray d = documento::fuzz::Muta(valido, g);
            if (i % 3 == 0)
                d = documento::fuzz::Muta(d, g);
            QTextDocument doc;
            QString errore;
            // Damage need not be noticed, for instance when it only changes a letter, so both
            // answers are allowed. An accepted document must then be usable in full, and a refused
            // one must be empty and come with a reason.
            if (LeggiDocumento(&doc, d, &errore)) {
                ++accettati;
                QVERIFY(errore.isEmpty());
                // Asking for the size makes Qt lay out the whole document, where values that make
                // no sense would do their harm.
                doc.documentLayout()->documentSize();
                TrovaCampi(&doc);
                QTextDocument ancora;
                // Whatever the reader accepts, the writer has to put into a form that the reader
                // accepts again.
                QVERIFY(LeggiDocumento(&ancora, ScriviDocumento(&doc), &errore));
                // Every twentieth accepted document is also printed, to memory.
                if (accettati % 20 == 0) {
                    QBuffer pdf;
                    pdf.open(QIODevice::WriteOnly);
                    QPdfWriter w(&pdf);
                    w.setResolution(150);
                    StampaDocumento(&doc, &w);
                    QVERIFY(pdf.data().startsWith("%PDF"));
                }
            } else {
                QVERIFY(!errore.isEmpty());
                QVERIFY(doc.isEmpty());
            }
        }
        // Reported only, not checked: how many are accepted depends on the random damage, and the
        // time on the machine.
        qInfo() << accettati << "accettati su 5000 in" << tempo.elapsed() << "ms";
    }
};

QTEST_MAIN(TestFormato)
#include "tst_formato.moc"
