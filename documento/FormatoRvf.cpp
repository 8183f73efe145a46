// Our own ".rvf": a magic header, a version number, then the document walked
// frame by frame. Formats are kept once in a table and written property by
// property with an explicit type; images travel as PNG bytes. The reader
// trusts nothing: every count and length is checked against the bytes left,
// every property against the list of those it knows, every value against a
// sensible range.
#include "documento/Documento.h"

#include "documento/ProprietaDocumento.h"

#include <QBrush>
#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPen>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <QtEndian>

#include <cmath>
#include <cstring>

using namespace documento;

namespace {

// Bytes are laid out in this order: magic, two version bytes, style table, format table, picture
// table, content, then the letter 'E'. The tables stand before the content because the content
// refers to formats by number and to pictures by name. Writer and reader go through the same
// sequence, so a field added on one side has to be added at the same place on the other.
const char Magia[] = "\x89OCUPRA-DOC\r\n\x1a\n";
// The terminating zero of the literal is left out: 15 bytes of magic, so the version sits at
// offsets 15 and 16 and the style table starts at 17.
constexpr int LunghezzaMagia = sizeof(Magia) - 1;
// Raise it when older readers could no longer follow the bytes: LeggiDocumento refuses a greater
// number with a message of its own, before anything after the version is parsed.
constexpr quint16 Versione = 1;
// Bounds the recursion of LeggiContenuto, so that damaged bytes cannot exhaust the stack. The root
// content is depth 0 and each frame or cell adds one: twelve nested levels are read, a thirteenth
// throws.
constexpr int ProfonditaMassima = 12;
// Bits of the last byte of a style record: "Normal" gets 0, "Campi" gets 1 + 2 + 4 = 7. The reader
// steps over the byte without using it.
enum Protezione : quint8 { ProtezioneModifica = 1, ProtezioneUnione = 2, ProtezioneStileCorrente = 4 };

// These numbers are written in the file as the type tag of each property, so existing ones must
// keep their value. LeggiFormati accepts tags from TBool to TColor: a type added after TColor
// needs that upper bound moved, plus a case in ScriviValore, TipoCompatibile and LeggiValore.
enum Tipo : quint8 {
    TBool = 1, TInt, TDouble, TString, TStringList, TBrush, TPen, TLength, TLengthList, TTabs, TColor,
};

// The one list both directions consult: a property not found here is dropped on writing and parsed
// but ignored on reading. Object types and cell spans are deliberately not carried this way: the
// reader sets the object type itself, and spans travel in the cell records of the table.
const QHash<int, Tipo> &ProprietaNote()
{
    static const QHash<int, Tipo> note = [] {
        QHash<int, Tipo> h;
        // Enumerations and flags travel as plain integers. A property added here also deserves a
        // range in LeggiValore; without one it is only held between -1000000 and 1000000.
        for (int p : std::initializer_list<int>{QTextFormat::LayoutDirection, QTextFormat::CssFloat, QTextFormat::BlockAlignment,
                      QTextFormat::BlockIndent, QTextFormat::LineHeightType, QTextFormat::HeadingLevel,
                      QTextFormat::BlockQuoteLevel, QTextFormat::BlockMarker, QTextFormat::FontCapitalization,
                      QTextFormat::FontStyleHint, QTextFormat::FontStyleStrategy, QTextFormat::FontHintingPreference,
                      QTextFormat::FontLetterSpacingType, QTextFormat::FontStretch, QTextFormat::FontSizeAdjustment,
                      QTextFormat::FontWeight, QTextFormat::FontPixelSize, QTextFormat::TextVerticalAlignment,
                      QTextFormat::TextUnderlineStyle, QTextFormat::ListStyle, QTextFormat::ListIndent,
                      QTextFormat::FrameBorderStyle, QTextFormat::TableHeaderRowCount,
                      QTextFormat::TableCellTopBorderStyle, QTextFormat::TableCellBottomBorderStyle,
                      QTextFormat::TableCellLeftBorderStyle, QTextFormat::TableCellRightBorderStyle,
                      QTextFormat::ImageQuality, QTextFormat::PageBreakPolicy, int(PropIstanza),
                      int(PropPaginaFormato), int(PropPaginaOrientamento)})
            h.insert(p, TInt);
        for (int p : std::initializer_list<int>{QTextFormat::BlockNonBreakableLines, QTextFormat::FontKerning, QTextFormat::FontItalic,
                      QTextFormat::FontUnderline, QTextFormat::FontOverline, QTextFormat::FontStrikeOut,
                      QTextFormat::FontFixedPitch, QTextFormat::IsAnchor, QTextFormat::TableBorderCollapse,
                      QTextFormat::FullWidthSelection, int(PropCampoVuoto)})
            h.insert(p, TBool);
        // Lengths and factors kept as doubles. On reading they are held between -10000 and 10000,
        // except for font size, picture size and line height, which have narrower or different
        // limits.
        for (int p : std::initializer_list<int>{QTextFormat::BlockTopMargin, QTextFormat::BlockBottomMargin, QTextFormat::BlockLeftMargin,
                      QTextFormat::BlockRightMargin, QTextFormat::TextIndent, QTextFormat::LineHeight,
                      QTextFormat::FontLetterSpacing, QTextFormat::FontWordSpacing, QTextFormat::FontPointSize,
                      QTextFormat::TextSuperScriptBaseline, QTextFormat::TextSubScriptBaseline,
                      QTextFormat::TextBaselineOffset, QTextFormat::FrameBorder, QTextFormat::FrameMargin,
                      QTextFormat::FramePadding, QTextFormat::FrameTopMargin, QTextFormat::FrameBottomMargin,
                      QTextFormat::FrameLeftMargin, QTextFormat::FrameRightMargin, QTextFormat::TableCellSpacing,
                      QTextFormat::TableCellPadding, QTextFormat::TableCellTopPadding,
                      QTextFormat::TableCellBottomPadding, QTextFormat::TableCellLeftPadding,
                      QTextFormat::TableCellRightPadding, QTextFormat::TableCellTopBorder,
                      QTextFormat::TableCellBottomBorder, QTextFormat::TableCellLeftBorder,
                      QTextFormat::TableCellRightBorder, QTextFormat::ImageWidth, QTextFormat::ImageHeight,
                      int(PropMargineSinistro), int(PropMargineDestro), int(PropMargineSuperiore),
                      int(PropMargineInferiore)})
            h.insert(p, TDouble);
        for (int p : std::initializer_list<int>{QTextFormat::FontStyleName, QTextFormat::TextToolTip, QTextFormat::AnchorHref,
                      QTextFormat::ListNumberPrefix, QTextFormat::ListNumberSuffix, QTextFormat::ImageName,
                      QTextFormat::ImageTitle, QTextFormat::ImageAltText, QTextFormat::BlockCodeLanguage,
                      int(PropCampo), int(PropTagRiempito)})
            h.insert(p, TString);
        h.insert(QTextFormat::FontFamilies, TStringList);
        h.insert(QTextFormat::AnchorName, TStringList);
        for (int p : std::initializer_list<int>{QTextFormat::BackgroundBrush, QTextFormat::ForegroundBrush, QTextFormat::FrameBorderBrush,
                      QTextFormat::TableCellTopBorderBrush, QTextFormat::TableCellBottomBorderBrush,
                      QTextFormat::TableCellLeftBorderBrush, QTextFormat::TableCellRightBorderBrush})
            h.insert(p, TBrush);
        h.insert(QTextFormat::OutlinePen, TPen);
        h.insert(QTextFormat::TextOutline, TPen);
        h.insert(QTextFormat::TextUnderlineColor, TColor);
        h.insert(QTextFormat::BlockTrailingHorizontalRulerWidth, TLength);
        h.insert(QTextFormat::FrameWidth, TLength);
        h.insert(QTextFormat::FrameHeight, TLength);
        // Column widths are a list of lengths and need care both ways, because QTextFormat stores
        // them as a list of variants: see ScriviValore and LeggiFormati.
        h.insert(QTextFormat::TableColumnWidthConstraints, TLengthList);
        h.insert(QTextFormat::TabPositions, TTabs);
        return h;
    }();
    return note;
}

// ---------------------------------------------------------------- writing

class Scrittore
{
public:
    // Grows by appending only; numbers go out little-endian whatever the machine, so a file can be
    // moved between platforms.
    QByteArray dati;
    void u8(quint8 v) { dati.append(char(v)); }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        dati.append(b, 4);
    }
    void i32(qint32 v) { u32(quint32(v)); }
    void f64(double v)
    {
        quint64 bits;
        // The bits are copied as they are, so a double comes back exactly, with no rounding
        // through text.
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToLittleEndian(bits, b);
        dati.append(b, 8);
    }
    void bytes(const QByteArray &b)
    {
        // Length first, then the bytes. An empty array is just four zero bytes, which is how a
        // missing picture is recorded.
        u32(quint32(b.size()));
        dati.append(b);
    }
    void stringa(const QString &s) { bytes(s.toUtf8()); }
    // Eight bits per channel, alpha included. An invalid colour becomes 0, which reads back as a
    // valid but fully transparent one.
    void colore(const QColor &c) { u32(c.isValid() ? c.rgba() : 0u); }
};

// Must stay the mirror image of LeggiValore, byte for byte: values carry no length of their own,
// so a difference of one byte would shift everything after it.
bool ScriviValore(Scrittore &w, Tipo tipo, const QVariant &v)
{
    switch (tipo) {
    case TBool: w.u8(v.toBool() ? 1 : 0); return true;
    case TInt: w.i32(v.toInt()); return true;
    case TDouble: w.f64(v.toDouble()); return true;
    case TString: w.stringa(v.toString()); return true;
    case TStringList: {
        const QStringList l = v.toStringList();
        w.u32(quint32(l.size()));
        for (const QString &s : l)
            w.stringa(s);
        return true;
    }
    case TBrush: {
        const QBrush b = v.value<QBrush>();
        // Only "no brush" or "solid" and the colour are kept; a gradient or a pattern comes back
        // as a solid fill.
        w.u8(b.style() == Qt::NoBrush ? 0 : 1);
        w.colore(b.color());
        return true;
    }
    case TPen: {
        const QPen p = v.value<QPen>();
        // Styles 0 to 5 run from no pen to custom dashes; the bound keeps the byte within what the
        // reader maps back unchanged.
        w.u8(quint8(qBound(0, int(p.style()), 5)));
        w.f64(p.widthF());
        w.colore(p.color());
        return true;
    }
    case TColor: w.colore(v.value<QColor>()); return true;
    case TLength: {
        const QTextLength l = v.value<QTextLength>();
        w.u8(quint8(l.type()));
        w.f64(l.rawValue());
        return true;
    }
    case TLengthList: {
        QList<QTextLength> l;
        // QTextFormat hands its length lists out as variants holding one length each, while a
        // property set directly may hold the typed list; both forms are unpacked to the same
        // bytes.
        if (v.typeId() == QMetaType::QVariantList) {
            for (const QVariant &x : v.toList())
                l.append(x.value<QTextLength>());
        } else {
            l = v.value<QList<QTextLength>>();
        }
        w.u32(quint32(l.size()));
        for (const QTextLength &x : l) {
            w.u8(quint8(x.type()));
            w.f64(x.rawValue());
        }
        return true;
    }
    case TTabs: {
        const QList<QVariant> l = v.toList();
        w.u32(quint32(l.size()));
        // 8 + 1 + 4 = 13 bytes per tab stop, the minimum size the reader uses to check the count.
        for (const QVariant &x : l) {
            const QTextOption::Tab t = x.value<QTextOption::Tab>();
            w.f64(t.position);
            w.u8(quint8(t.type));
            w.u32(t.delimiter.unicode());
        }
        return true;
    }
    }
    return false;
}

// Decides whether a known property holds a value its declared type can express. On false the
// writer leaves the property out, instead of storing the zero or empty value a failed conversion
// would give. Harmless conversions pass: an int 3 for a double is written as 3.0, a single string
// for a string list as a list of one.
bool TipoCompatibile(Tipo tipo, const QVariant &v)
{
    switch (tipo) {
    case TBool: return v.typeId() == QMetaType::Bool;
    case TInt: return v.typeId() == QMetaType::Int || v.typeId() == QMetaType::UInt;
    case TDouble: return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float || v.typeId() == QMetaType::Int;
    case TString: return v.typeId() == QMetaType::QString;
    case TStringList: return v.typeId() == QMetaType::QStringList || v.typeId() == QMetaType::QString;
    case TBrush: return v.typeId() == QMetaType::QBrush;
    case TPen: return v.typeId() == QMetaType::QPen;
    case TColor: return v.typeId() == QMetaType::QColor;
    case TLength: return v.typeId() == qMetaTypeId<QTextLength>();
    case TLengthList:
        return v.typeId() == qMetaTypeId<QList<QTextLength>>() || v.typeId() == QMetaType::QVariantList;
    case TTabs: return v.typeId() == QMetaType::QVariantList;
    }
    return false;
}

// Walks the document once and fills three buffers side by side: content as it is met, formats and
// pictures the first time they are referred to. Scrivi then joins them in the order the reader
// needs. The buffers and counters belong to the object, so one object serves for one call of
// Scrivi.
class ScrittoreDocumento
{
public:
    explicit ScrittoreDocumento(const QTextDocument *doc) : doc(doc), tutti(doc->allFormats()) {}

    QByteArray Scrivi()
    {
        // The root frame comes first, so its format gets number 0; Leggi reads this number before
        // any content.
        contenuto.u32(IndiceFormato(doc->rootFrame()->formatIndex()));
        ScriviCornice(doc->rootFrame()->begin());
        // End mark: the reader requires it to be the very last byte, which reveals a content that
        // was parsed out of step.
        contenuto.u8('E');

        Scrittore tutto;
        tutto.dati.reserve(formati.dati.size() + immagini.dati.size() + contenuto.dati.size() + 64);
        tutto.dati.append(Magia, LunghezzaMagia);
        // Low byte first, as LeggiDocumento puts it together again.
        tutto.u8(Versione & 0xff);
        tutto.u8(Versione >> 8);
        ScriviStili(tutto);
        // The counts are known only now, after the walk above; moving these lines before it would
        // write zeros.
        tutto.u32(quint32(nFormati));
        tutto.dati.append(formati.dati);
        tutto.u32(quint32(nImmagini));
        tutto.dati.append(immagini.dati);
        tutto.dati.append(contenuto.dati);
        return tutto.dati;
    }

private:
    // The style table: 0 "Normal" (the document's own font), 1 "Campi" (the
    // placeholders: never edited letter by letter, never merged with a
    // neighbour, never made the typing style by the caret).
    void ScriviStili(Scrittore &w)
    {
        // Each style record is two strings, a double and a byte: at least 4 + 4 + 8 + 1 = 17
        // bytes. Styles have no number in the file, their position is the number.
        const QFont normale = doc->defaultFont(), campi = FontCampiDi(doc);
        w.u32(2);
        w.stringa(QStringLiteral("Normal"));
        w.stringa(normale.family());
        w.f64(normale.pointSizeF());
        w.u8(0);
        w.stringa(QStringLiteral("Campi"));
        w.stringa(campi.family());
        w.f64(campi.pointSizeF());
        w.u8(ProtezioneModifica | ProtezioneUnione | ProtezioneStileCorrente);
    }

    const QTextDocument *doc;
    // Copied once at construction, so that a lookup by Qt's format index does not ask the document
    // for the whole list each time.
    const QList<QTextFormat> tutti;
    // From Qt's format index to the position in the file's own table, which holds just the formats
    // in use, in order of first use.
    QHash<int, quint32> indici;
    // Lists are numbered in the order their first item is met; the reader rebuilds the same
    // numbering by counting.
    QHash<const QTextList *, quint32> liste;
    // Names already written, with the natural size found for each; the size is empty when the
    // picture could not be read.
    QHash<QString, QSize> nomiImmagini;
    Scrittore formati, immagini, contenuto;
    int nFormati = 0, nImmagini = 0;

    // naturale: the size of the picture an image format shows, when known.
    quint32 IndiceFormato(int indiceQt, QSize naturale = QSize())
    {
        auto it = indici.constFind(indiceQt);
        if (it != indici.constEnd())
            return *it;
        // An index outside the list is written as a format without properties, so the content
        // still has a valid number to refer to.
        QTextFormat f = indiceQt >= 0 && indiceQt < tutti.size() ? tutti.at(indiceQt) : QTextFormat();
        // A picture whose size is written down is laid out without being
        // decoded: opening a document with photos stays quick.
        if (f.isImageFormat() && !naturale.isEmpty()) {
            const bool w = f.hasProperty(QTextFormat::ImageWidth), h = f.hasProperty(QTextFormat::ImageHeight);
            if (!w && !h) {
                // With neither side given, the natural size in pixels is written. The test above
                // excludes a width or height of zero, so the proportions below never divide by
                // zero.
                f.setProperty(QTextFormat::ImageWidth, double(naturale.width()));
                f.setProperty(QTextFormat::ImageHeight, double(naturale.height()));
            } else if (!h) {
                // Keeps the proportions: a picture of 800 x 600 with only a width of 400 gets a
                // height of 400 * 600 / 800 = 300.
                f.setProperty(QTextFormat::ImageHeight,
                              f.doubleProperty(QTextFormat::ImageWidth) * naturale.height() / naturale.width());
            } else if (!w) {
                f.setProperty(QTextFormat::ImageWidth,
                              f.doubleProperty(QTextFormat::ImageHeight) * naturale.width() / naturale.height());
            }
        }
        const bool segnaposto = f.objectType() == TipoCampo;
        const QMap<int, QVariant> props = f.properties();
        const auto &note = ProprietaNote();
        // Properties go to a buffer apart because their count precedes them in the record and is
        // known only once the unsuitable ones have been passed over.
        Scrittore p;
        quint32 n = 0;
        for (auto i = props.constBegin(); i != props.constEnd(); ++i) {
            auto t = note.constFind(i.key());
            if (t == note.constEnd() || !TipoCompatibile(*t, i.value()))
                continue;
            // The marks of a placeholder are kept only on a placeholder, so ordinary text carrying
            // them by inheritance comes back as plain text.
            if (!segnaposto && (i.key() == PropCampo || i.key() == PropCampoVuoto))
                continue;
            // Number, type tag, value: at least 4 + 1 + 1 = 6 bytes, the minimum LeggiFormati
            // counts on. The tag lets the reader step over a property it does not know.
            p.u32(quint32(i.key()));
            p.u8(*t);
            ScriviValore(p, *t, i.value());
            ++n;
        }
        formati.u32(quint32(f.type()));
        formati.u32(n);
        formati.dati.append(p.dati);
        const quint32 nuovo = quint32(nFormati++);
        indici.insert(indiceQt, nuovo);
        return nuovo;
    }

    // Writes a picture once per name, however often it appears, and returns its natural size so
    // that the caller can complete the format. Must run before IndiceFormato for the same
    // fragment, since the size is wanted there.
    QSize ScriviImmagine(const QString &nome)
    {
        auto noto = nomiImmagini.constFind(nome);
        if (noto != nomiImmagini.constEnd())
            return *noto;
        QSize dimensione;
        const QVariant r = doc->resource(QTextDocument::ImageResource, QUrl(nome));
        QByteArray png;
        static const QByteArray firmaPng("\x89PNG\r\n\x1a\n", 8);
        // Bytes that are already PNG are copied untouched: no decoding, no new compression, and
        // the same bytes again at each save.
        if (r.typeId() == QMetaType::QByteArray && r.toByteArray().startsWith(firmaPng)) {
            png = r.toByteArray();
            QBuffer b(&png);
            dimensione = QImageReader(&b).size();  // the header is enough
        } else {
            // Whatever else the resource holds, an image, a pixmap or bytes in another format, is
            // brought to a QImage first. If none of this works the image stays null and the bytes
            // stay empty.
            QImage img;
            if (r.typeId() == QMetaType::QImage)
                img = r.value<QImage>();
            else if (r.typeId() == QMetaType::QPixmap)
                img = r.value<QPixmap>().toImage();
            else if (r.typeId() == QMetaType::QByteArray)
                img.loadFromData(r.toByteArray());
            if (!img.isNull()) {
                dimensione = img.size();
                // Compressing to PNG is slow, so the result is kept from one save to the next. The
                // image's cache key goes with the name because the same name may later stand for a
                // different picture.
                png = ImmagineInCache(doc, nome, img.cacheKey());
                if (png.isEmpty()) {
                    QBuffer b(&png);
                    b.open(QIODevice::WriteOnly);
                    img.save(&b, "PNG");
                    MettiImmagineInCache(doc, nome, img.cacheKey(), png);
                }
            }
        }
        // Written even when the bytes are empty: the reader refuses a picture in the content whose
        // name is missing from this table.
        immagini.stringa(nome);
        immagini.bytes(png);
        ++nImmagini;
        nomiImmagini.insert(nome, dimensione);
        return dimensione;
    }

    // Writes the elements of a frame or cell: their number, then each one with its letter, 'B'
    // block, 'T' table, 'F' frame. Calls itself through inner frames and, by way of ScriviTabella,
    // through cells.
    void ScriviCornice(QTextFrame::iterator it)
    {
        Scrittore *w = &contenuto;
        // Elements are counted after the fact: reserve the place of the count.
        const qsizetype posConteggio = w->dati.size();
        w->u32(0);
        quint32 n = 0;
        for (; !it.atEnd(); ++it) {
            if (QTextFrame *f = it.currentFrame()) {
                // Tables are tried first because a QTextTable is a QTextFrame too; as a plain
                // frame it would lose its grid.
                if (auto *t = qobject_cast<QTextTable *>(f))
                    ScriviTabella(t);
                else {
                    w->u8('F');
                    w->u32(IndiceFormato(f->formatIndex()));
                    ScriviCornice(f->begin());
                }
            } else {
                ScriviBlocco(it.currentBlock());
            }
            ++n;
        }
        // The place was remembered as an offset and the address is taken only now: the appends in
        // between may have moved the buffer.
        qToLittleEndian(n, w->dati.data() + posConteggio);
    }

    // Writes the grid's size, then one record per real cell: position, spans, format, content.
    // Merged-away places have no record of their own; the spans account for them.
    void ScriviTabella(QTextTable *t)
    {
        Scrittore *w = &contenuto;
        w->u8('T');
        w->u32(IndiceFormato(t->formatIndex()));
        w->u32(quint32(t->rows()));
        w->u32(quint32(t->columns()));
        QList<QTextTableCell> celle;
        for (int r = 0; r < t->rows(); ++r)
            for (int c = 0; c < t->columns(); ++c) {
                const QTextTableCell cella = t->cellAt(r, c);
                // For a place swallowed by a merge cellAt returns the merged cell, whose row and
                // column are those of its top left corner. In a 2 x 2 table with the upper row
                // merged, (0,1) answers as (0,0) and is skipped, leaving three cells.
                if (cella.row() == r && cella.column() == c)
                    celle.append(cella);
            }
        w->u32(quint32(celle.size()));
        for (const QTextTableCell &cella : celle) {
            // Five numbers plus the count that opens the cell's content make 24 bytes, the minimum
            // LeggiTabella checks against.
            w->u32(quint32(cella.row()));
            w->u32(quint32(cella.column()));
            w->u32(quint32(cella.rowSpan()));
            w->u32(quint32(cella.columnSpan()));
            w->u32(IndiceFormato(cella.tableCellFormatIndex()));
            ScriviCornice(cella.begin());
        }
    }

    // A block is its two formats, its list number, then a counted series of pieces: 't' text, 'i'
    // picture, 'c' placeholder.
    void ScriviBlocco(const QTextBlock &b)
    {
        Scrittore *w = &contenuto;
        w->u8('B');
        w->u32(IndiceFormato(b.blockFormatIndex()));
        w->u32(IndiceFormato(b.charFormatIndex()));
        if (QTextList *l = b.textList()) {
            auto it = liste.constFind(l);
            if (it != liste.constEnd()) {
                // List numbers are shifted by one because 0 means "no list". The first item of the
                // first list writes 1 and the list's format, its next items just 1; the first item
                // of a second list writes 2 and a format.
                w->u32(*it + 1);
            } else {
                const quint32 nuovo = quint32(liste.size());
                liste.insert(l, nuovo);
                w->u32(nuovo + 1);
                w->u32(IndiceFormato(l->formatIndex()));
            }
        } else {
            w->u32(0);
        }
        const qsizetype posConteggio = w->dati.size();
        w->u32(0);
        quint32 n = 0;
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            const QTextCharFormat f = fr.charFormat();
            const int tipo = f.objectType();
            // A picture without a source (an "<img>" of a page with no "src")
            // has nothing to show and no name to be found by: it is left out,
            // as a browser leaves it out.
            if (tipo == QTextFormat::ImageObject && f.toImageFormat().name().isEmpty())
                continue;
            if (tipo == QTextFormat::ImageObject || tipo == TipoCampo) {
                const QSize naturale = tipo == QTextFormat::ImageObject ? ScriviImmagine(f.toImageFormat().name()) : QSize();
                const quint32 indice = IndiceFormato(fr.charFormatIndex(), naturale);
                // Qt joins neighbouring objects of equal format into one fragment, so three
                // identical pictures in a row arrive as one fragment of length 3 and are written
                // as three pieces.
                for (int i = 0; i < fr.length(); ++i) {
                    w->u8(tipo == TipoCampo ? 'c' : 'i');
                    w->u32(indice);
                    ++n;
                }
            } else if (tipo == QTextFormat::NoObject) {
                // Only fragments without an object are text. Other kinds of object write nothing
                // and are not counted, so the count stays true to what follows.
                w->u8('t');
                w->u32(IndiceFormato(fr.charFormatIndex()));
                w->stringa(fr.text());
                ++n;
            }
        }
        qToLittleEndian(n, w->dati.data() + posConteggio);
    }
};

// ---------------------------------------------------------------- reading

class Danneggiato {};

// A forward-only reader over the file's bytes. Each read first makes sure the bytes are there and
// otherwise throws Danneggiato, which LeggiDocumento turns into its message; callers therefore
// need no checks of their own for a file cut short.
class Lettore
{
public:
    explicit Lettore(const QByteArray &d) : d(d) {}
    // A reference, not a copy: the array must outlive the reader, as the argument of
    // LeggiDocumento does.
    const QByteArray &d;
    qsizetype pos = 0;

    qsizetype restano() const { return d.size() - pos; }
    void richiedi(qsizetype n)
    {
        // Compared with what is left, not by adding to pos, so that a huge length cannot overflow
        // the sum.
        if (n < 0 || restano() < n)
            throw Danneggiato();
    }
    quint8 u8()
    {
        richiedi(1);
        return quint8(d.at(pos++));
    }
    quint32 u32()
    {
        richiedi(4);
        const quint32 v = qFromLittleEndian<quint32>(d.constData() + pos);
        pos += 4;
        return v;
    }
    qint32 i32() { return qint32(u32()); }
    double f64()
    {
        richiedi(8);
        const quint64 bits = qFromLittleEndian<quint64>(d.constData() + pos);
        pos += 8;
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    // A count of elements that each take at least minimo bytes.
    quint32 conteggio(int minimo)
    {
        const quint32 n = u32();
        // Multiplied in 64 bits: a damaged count of 4000000000 with a minimum of 8 gives
        // 32000000000 and is refused, where 32 bits would wrap to a small number. Loops and
        // reservations based on a count are thereby bounded by the size of the file.
        if (qint64(n) * minimo > restano())
            throw Danneggiato();
        return n;
    }
    QByteArray bytes()
    {
        const quint32 n = u32();
        // Needed before mid, which would quietly return fewer bytes than asked for.
        richiedi(qint64(n));
        QByteArray b = d.mid(pos, n);
        pos += n;
        return b;
    }
    QString stringa() { return QString::fromUtf8(bytes()); }
    QColor colore() { return QColor::fromRgba(u32()); }
};

// NaN and infinities are dealt with first, because qBound cannot order a NaN. They become the
// minimum when that is positive, else 0: a NaN font size (1 to 500) gives 1, a NaN margin (-10000
// to 10000) gives 0.
double Limita(double v, double minimo, double massimo)
{
    if (!std::isfinite(v))
        return minimo > 0 ? minimo : 0;
    return qBound(minimo, v, massimo);
}

// Consumes exactly the bytes its type calls for, whatever the property; id only selects the range.
// Out-of-range values are pulled into range, not refused: the bytes stay in step and one odd value
// does not cost the whole document.
QVariant LeggiValore(Lettore &r, Tipo tipo, int id)
{
    switch (tipo) {
    case TBool: return bool(r.u8() != 0);
    case TInt: {
        const int v = r.i32();
        switch (id) {
        case QTextFormat::FontWeight: return qBound(1, v, 1000);
        case QTextFormat::FontPixelSize: return qBound(1, v, 1000);
        case QTextFormat::FontStretch: return qBound(0, v, 4000);
        case QTextFormat::BlockIndent: return qBound(0, v, 50);
        case QTextFormat::ListIndent: return qBound(0, v, 20);
        // Qt's list styles are negative, from -8 (upper roman) to -1 (disc), hence the order of
        // the bounds; a 0 becomes a disc.
        case QTextFormat::ListStyle: return qBound(int(QTextListFormat::ListUpperRoman), v, int(QTextListFormat::ListDisc));
        case QTextFormat::HeadingLevel: return qBound(0, v, 6);
        case QTextFormat::BlockQuoteLevel: return qBound(0, v, 20);
        case QTextFormat::TableHeaderRowCount: return qBound(0, v, 1000);
        case QTextFormat::LineHeightType: return qBound(0, v, 4);
        case QTextFormat::PageBreakPolicy: return int(v & 0x11);  // always before, always after
        // Enumerations are kept within the values Qt names: its HTML writer
        // looks a border style up in a table without checking, and dies on
        // any other number; the rest are held to the same rule so that no
        // writer or layout meets a value it was never given by Qt itself.
        case QTextFormat::FrameBorderStyle:
        case QTextFormat::TableCellTopBorderStyle:
        case QTextFormat::TableCellBottomBorderStyle:
        case QTextFormat::TableCellLeftBorderStyle:
        case QTextFormat::TableCellRightBorderStyle:
            return qBound(int(QTextFrameFormat::BorderStyle_None), v, int(QTextFrameFormat::BorderStyle_Outset));
        case QTextFormat::LayoutDirection: return qBound(int(Qt::LeftToRight), v, int(Qt::LayoutDirectionAuto));
        case QTextFormat::CssFloat: return qBound(int(QTextFrameFormat::InFlow), v, int(QTextFrameFormat::FloatRight));
        // Alignments are flags that combine, so unknown bits are masked off; a range would let
        // meaningless combinations through.
        case QTextFormat::BlockAlignment: return int(v & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask));
        case QTextFormat::BlockMarker:
            return qBound(int(QTextBlockFormat::MarkerType::NoMarker), v, int(QTextBlockFormat::MarkerType::Checked));
        case QTextFormat::FontCapitalization: return qBound(int(QFont::MixedCase), v, int(QFont::Capitalize));
        case QTextFormat::FontStyleHint: return qBound(int(QFont::Helvetica), v, int(QFont::Fantasy));
        case QTextFormat::FontStyleStrategy: return int(v & 0xffff);
        case QTextFormat::FontHintingPreference: return qBound(int(QFont::PreferDefaultHinting), v, int(QFont::PreferFullHinting));
        case QTextFormat::FontLetterSpacingType:
            return qBound(int(QFont::PercentageSpacing), v, int(QFont::AbsoluteSpacing));
        case QTextFormat::FontSizeAdjustment: return qBound(-2, v, 4);  // what the HTML reader makes of sizes
        case QTextFormat::TextVerticalAlignment:
            return qBound(int(QTextCharFormat::AlignNormal), v, int(QTextCharFormat::AlignBaseline));
        case QTextFormat::TextUnderlineStyle:
            return qBound(int(QTextCharFormat::NoUnderline), v, int(QTextCharFormat::SpellCheckUnderline));
        case QTextFormat::ImageQuality: return qBound(0, v, 100);
        default: return qBound(-1000000, v, 1000000);
        }
    }
    case TDouble: {
        const double v = r.f64();
        // A size of zero or less is not a usable font size, so the lower limit is 1.
        if (id == QTextFormat::FontPointSize)
            return Limita(v, 1, 500);
        if (id == QTextFormat::ImageWidth || id == QTextFormat::ImageHeight)
            return Limita(v, 0, 20000);
        if (id == QTextFormat::LineHeight)
            return Limita(v, 0, 1000);
        return Limita(v, -10000, 10000);
    }
    case TString: return r.stringa();
    case TStringList: {
        // Even an empty string takes its four length bytes.
        const quint32 n = r.conteggio(4);
        QStringList l;
        for (quint32 i = 0; i < n; ++i)
            l.append(r.stringa());
        return l;
    }
    case TBrush: {
        const quint8 stile = r.u8();
        const QColor c = r.colore();
        return QBrush(c, stile ? Qt::SolidPattern : Qt::NoBrush);
    }
    case TPen: {
        // The remainder maps any byte to one of the six pen styles. Each part is read in a
        // statement of its own because the order of the reads is the order of the bytes.
        const int stile = r.u8() % 6;
        const double larghezza = Limita(r.f64(), 0, 100);
        QPen p(r.colore());
        p.setStyle(Qt::PenStyle(stile));
        p.setWidthF(larghezza);
        return p;
    }
    case TColor: return r.colore();
    case TLength: {
        const int t = r.u8() % 3;
        // The type was read in the line before: inside one call the order in which arguments are
        // evaluated is not fixed.
        return QVariant::fromValue(QTextLength(QTextLength::Type(t), Limita(r.f64(), 0, 100000)));
    }
    case TLengthList: {
        const quint32 n = r.conteggio(9);
        QList<QTextLength> l;
        for (quint32 i = 0; i < n; ++i) {
            const int t = r.u8() % 3;
            l.append(QTextLength(QTextLength::Type(t), Limita(r.f64(), 0, 100000)));
        }
        return QVariant::fromValue(l);
    }
    case TTabs: {
        const quint32 n = r.conteggio(13);
        QList<QVariant> l;
        for (quint32 i = 0; i < n; ++i) {
            QTextOption::Tab t;
            t.position = Limita(r.f64(), 0, 100000);
            t.type = QTextOption::TabType(r.u8() % 4);
            t.delimiter = QChar(char16_t(r.u32() & 0xffff));
            // Entries past the first 256 are still read, so that the position stays right, but not
            // kept.
            if (i < 256)
                l.append(QVariant::fromValue(t));
        }
        return l;
    }
    }
    throw Danneggiato();
}

// Rebuilds the document while it reads: tables first, then content inserted through a cursor. Any
// error throws and leaves the document half built; emptying it again is the task of
// LeggiDocumento.
class LettoreDocumento
{
public:
    LettoreDocumento(QTextDocument *doc, const QByteArray &dati)
        : doc(doc), r(dati), caselle(CaselleLibere + dati.size() / 8)
    {
    }

    void Leggi()
    {
        // Skips the magic and the version, which LeggiDocumento has already checked.
        r.pos = LunghezzaMagia + 2;
        LeggiStili();
        LeggiFormati();
        LeggiImmagini();
        QTextFrameFormat radice = Formato<QTextFrameFormat>(r.u32());
        doc->rootFrame()->setFrameFormat(radice);
        // One edit block: the layout hears of the new content once, at the end
        // (also when the reading stops halfway through).
        QTextCursor c(doc);
        struct BloccoUnico {
            QTextCursor cursore;
            explicit BloccoUnico(QTextDocument *doc) : cursore(doc) { cursore.beginEditBlock(); }
            ~BloccoUnico() { cursore.endEditBlock(); }
        } blocco(doc);
        LeggiContenuto(c, 0);
        // Bytes left over after the end mark count as damage too.
        if (r.u8() != 'E' || r.restano() != 0)
            throw Danneggiato();
    }

private:
    QTextDocument *doc;
    Lettore r;
    QList<QTextFormat> formati;
    // Lists made so far, in order of creation; the position matches the number given by the
    // writer.
    QList<QTextList *> liste;
    // The names found in the picture table, the only ones the content may use.
    QSet<QString> nomiImmagini;
    // Qt makes every place of a table's grid, merged or not, at some tens of
    // microseconds each. The tables of a document hold at most this many
    // places beyond one for every 8 bytes of the file: a few damaged bytes
    // never cost minutes, while a table whose cells were merged (one record
    // for many places, whatever the bytes left after it) still reads back.
    static constexpr qint64 CaselleLibere = 10000;
    // What is left of that allowance for the whole document, nested tables included. A file of
    // 80000 bytes starts with 10000 + 10000 = 20000 places.
    qint64 caselle;

    void LeggiStili()
    {
        const quint32 n = r.conteggio(17);
        // Styles 0 and 1 must be there; further ones are read and passed over.
        if (n < 2)
            throw Danneggiato();
        for (quint32 i = 0; i < n; ++i) {
            r.stringa();  // the name: the styles are known by their number
            const QString famiglia = r.stringa().left(200);
            const double punti = Limita(r.f64(), 1, 500);
            r.u8();
            // The whole record has been read by now. Without a family the font set by
            // LeggiDocumento before the reading stays in force.
            if (famiglia.isEmpty())
                continue;
            QFont f(famiglia);
            f.setPointSizeF(punti);
            if (i == 0)
                doc->setDefaultFont(f);
            else if (i == 1)
                ImpostaFontCampi(doc, f);
        }
    }

    void LeggiFormati()
    {
        const quint32 n = r.conteggio(8);
        // Reasonable to reserve, since the count has just been held to one format for every 8
        // bytes left.
        formati.reserve(n);
        const auto &note = ProprietaNote();
        for (quint32 i = 0; i < n; ++i) {
            const quint32 tipoFormato = r.u32();
            // Any other number, such as the -1 of an empty format, gives an invalid type. Little
            // depends on it: Formato copies the properties into the kind of format the content
            // asks for.
            QTextFormat f(tipoFormato <= QTextFormat::FrameFormat ? int(tipoFormato) : QTextFormat::InvalidFormat);
            const quint32 np = r.conteggio(6);
            for (quint32 j = 0; j < np; ++j) {
                const int id = int(r.u32());
                const quint8 tipo = r.u8();
                // An unknown tag cannot be stepped over, because its length is unknown, so it has
                // to end the reading.
                if (tipo < TBool || tipo > TColor)
                    throw Danneggiato();
                // Read before the property is looked up: an unknown one, or one with an unexpected
                // type, is ignored but its bytes must still be consumed.
                const QVariant v = LeggiValore(r, Tipo(tipo), id);
                auto t = note.constFind(id);
                if (t == note.constEnd() || *t != tipo)
                    continue;
                // This overload stores the lengths one variant each, the form QTextFormat's own
                // getters look for; set as a single variant, the column widths would read back as
                // empty.
                if (tipo == TLengthList)
                    f.setProperty(id, v.value<QList<QTextLength>>());
                else
                    f.setProperty(id, v);
            }
            formati.append(f);
        }
    }

    void LeggiImmagini()
    {
        const quint32 n = r.conteggio(8);
        for (quint32 i = 0; i < n; ++i) {
            const QString nome = r.stringa();
            const QByteArray png = r.bytes();
            // The writer leaves out pictures without a name, so an empty one here is damage.
            if (nome.isEmpty())
                throw Danneggiato();
            nomiImmagini.insert(nome);
            if (png.isEmpty()) {
                // A picture that was missing when the document was saved stays
                // missing: never looked for in a file of the same name.
                QImage vuota(1, 1, QImage::Format_ARGB32);
                // A new QImage has undefined pixels until it is filled.
                vuota.fill(Qt::transparent);
                doc->addResource(QTextDocument::ImageResource, QUrl(nome), vuota);
                continue;
            }
            // Kept as bytes: decoded only when drawn, and saved again as they are.
            doc->addResource(QTextDocument::ImageResource, QUrl(nome), png);
        }
    }

    // Copies the stored properties into a fresh format of kind F instead of converting it. A
    // number that points to a format of another kind thus still yields a proper F, and the object
    // type of a table or picture comes from F's constructor, as the file does not store it.
    template<typename F>
    F Formato(quint32 indice)
    {
        if (indice >= quint32(formati.size()))
            throw Danneggiato();
        F f;
        const QMap<int, QVariant> props = formati.at(indice).properties();
        for (auto i = props.constBegin(); i != props.constEnd(); ++i)
            f.setProperty(i.key(), i.value());
        return f;
    }

    // Inside a frame or a cell the first block already exists; so does the
    // block that follows a table or a frame.
    void LeggiContenuto(QTextCursor &c, int profondita)
    {
        if (profondita > ProfonditaMassima)
            throw Danneggiato();
        const quint32 n = r.conteggio(1);
        // True while the cursor stands in a block that exists but has not been used. For the
        // sequence block, block, table, block: the first fills the existing one, the second is
        // inserted, the last fills the one Qt leaves after the table.
        bool bloccoLibero = true;
        for (quint32 i = 0; i < n; ++i) {
            const quint8 tipo = r.u8();
            if (tipo == 'B') {
                LeggiBlocco(c, bloccoLibero);
                bloccoLibero = false;
            } else if (tipo == 'T') {
                LeggiTabella(c, profondita);
                bloccoLibero = true;
            } else if (tipo == 'F') {
                QTextFrameFormat ff = Formato<QTextFrameFormat>(r.u32());
                QTextFrame *f = c.insertFrame(ff);
                if (!f)
                    throw Danneggiato();
                LeggiContenuto(c, profondita + 1);
                // Reading the content may leave the cursor anywhere inside, so it is taken to the
                // frame's end; the next block is then the one after the frame.
                c = f->lastCursorPosition();
                c.movePosition(QTextCursor::NextBlock);
                bloccoLibero = true;
            } else {
                throw Danneggiato();
            }
        }
    }

    // Takes over the waiting block or inserts a new one, joins it to its list, then adds its
    // pieces at the cursor in file order.
    void LeggiBlocco(QTextCursor &c, bool bloccoLibero)
    {
        const QTextBlockFormat bf = Formato<QTextBlockFormat>(r.u32());
        const QTextCharFormat cf = Formato<QTextCharFormat>(r.u32());
        if (bloccoLibero) {
            c.setBlockFormat(bf);
            // Only the document's first block owns its character format: in
            // any other block that already exists it is the format of the
            // frame or cell marker before it, which must stay as it is.
            if (c.block().position() == 0)
                c.setBlockCharFormat(cf);
        } else {
            c.insertBlock(bf, cf);
        }
        const quint32 lista = r.u32();
        if (lista > 0) {
            // Three cases. With two lists known, numbers 1 and 2 join one of them, 3 creates the
            // next and is followed by its format, 4 would leave a gap and is damage.
            if (lista - 1 < quint32(liste.size())) {
                liste.at(lista - 1)->add(c.block());
            } else if (lista - 1 == quint32(liste.size())) {
                QTextListFormat lf = Formato<QTextListFormat>(r.u32());
                // The format may lack a style, and a list needs a defined one to show a marker.
                if (lf.style() == QTextListFormat::ListStyleUndefined)
                    lf.setStyle(QTextListFormat::ListDisc);
                QTextList *nuova = c.createList(lf);
                if (!nuova)
                    throw Danneggiato();
                liste.append(nuova);
            } else {
                throw Danneggiato();
            }
        }
        // The shortest pieces, picture and placeholder, are a letter and a format number: 1 + 4 =
        // 5 bytes.
        const quint32 n = r.conteggio(5);
        for (quint32 i = 0; i < n; ++i) {
            const quint8 tipo = r.u8();
            if (tipo == 't') {
                const QTextCharFormat f = Formato<QTextCharFormat>(r.u32());
                QString testo = r.stringa();
                // Some characters mean structure to insertText, as the paragraph separator, which
                // starts a new block. Reserved ones become spaces, one for one, so text from the
                // file cannot alter the structure being rebuilt.
                for (QChar &ch : testo)
                    if (CarattereRiservato(ch.unicode()))
                        ch = QLatin1Char(' ');
                c.insertText(testo, f);
            } else if (tipo == 'i') {
                QTextImageFormat f = Formato<QTextImageFormat>(r.u32());
                // Without this check the document would go and look for the picture itself, by a
                // name chosen by the file.
                if (!nomiImmagini.contains(f.name()))
                    throw Danneggiato();
                c.insertImage(f);
            } else if (tipo == 'c') {
                QTextCharFormat f = Formato<QTextCharFormat>(r.u32());
                // A placeholder is known by this property; without it there would be nothing to
                // tell which one it is.
                if (f.property(PropCampo).toString().isEmpty())
                    throw Danneggiato();
                // The object type is not among the stored properties, so it is set here; without
                // it the character below would be plain text and not a placeholder.
                f.setObjectType(TipoCampo);
                c.insertText(QString(QChar::ObjectReplacementCharacter), f);
            } else {
                throw Danneggiato();
            }
        }
    }

    // Creates the full grid first, then goes through the cell records: claims the places, sets the
    // format, merges, fills. Leaves the cursor in the block after the table.
    void LeggiTabella(QTextCursor &c, int profondita)
    {
        QTextTableFormat tf = Formato<QTextTableFormat>(r.u32());
        const quint32 righe = r.u32();
        const quint32 colonne = r.u32();
        // Checked before the table is made, as making it is the costly part. The product is taken
        // in 64 bits and charged to the allowance shared by all tables.
        if (righe == 0 || colonne == 0 || righe > 10000 || colonne > 1000 || qint64(righe) * colonne > caselle)
            throw Danneggiato();
        caselle -= qint64(righe) * colonne;
        // A header must leave at least one row below it; otherwise the table is read without a
        // header.
        if (tf.headerRowCount() >= int(righe))
            tf.setHeaderRowCount(0);
        // Widths are used only if there is one per column: three widths for four columns are
        // dropped and Qt shares out the space.
        const QList<QTextLength> larghezze = tf.columnWidthConstraints();
        if (!larghezze.isEmpty() && larghezze.size() != int(colonne))
            tf.clearColumnWidthConstraints();
        QTextTable *t = c.insertTable(int(righe), int(colonne), tf);
        if (!t)
            throw Danneggiato();
        const quint32 n = r.conteggio(24);
        // Every cell of the grid belongs to exactly one cell written in the file.
        QList<bool> coperta(qsizetype(righe) * colonne, false);
        for (quint32 i = 0; i < n; ++i) {
            const quint32 riga = r.u32(), colonna = r.u32(), rs = r.u32(), cs = r.u32();
            // Spans are compared with the room left, not added to the position: row 1 with a span
            // of 4294967295 would wrap round to 0 and pass.
            if (riga >= righe || colonna >= colonne || rs == 0 || cs == 0 || rs > righe - riga
                || cs > colonne - colonna)
                throw Danneggiato();
            for (quint32 y = riga; y < riga + rs; ++y)
                for (quint32 x = colonna; x < colonna + cs; ++x) {
                    // Here c is the mark of one place of the grid, not the cursor. Finding it
                    // already set means that two records overlap.
                    bool &c = coperta[qsizetype(y) * colonne + x];
                    if (c)
                        throw Danneggiato();
                    c = true;
                    // Asks Qt's grid as well: the place must still be a single cell, or the merge
                    // below would work on something other than the file describes.
                    const QTextTableCell k = t->cellAt(int(y), int(x));
                    if (k.row() != int(y) || k.column() != int(x) || k.rowSpan() != 1 || k.columnSpan() != 1)
                        throw Danneggiato();
                }
            // The format first: setting it later would undo the merge.
            t->cellAt(int(riga), int(colonna)).setFormat(Formato<QTextTableCellFormat>(r.u32()));
            // Merged while the places are still empty, so there is no text for Qt to move
            // together; the content is read afterwards.
            if (rs > 1 || cs > 1)
                t->mergeCells(int(riga), int(colonna), int(rs), int(cs));
            // Fetched again because the merge has changed the grid.
            QTextTableCell cella = t->cellAt(int(riga), int(colonna));
            QTextCursor cc = cella.firstCursorPosition();
            LeggiContenuto(cc, profondita + 1);
        }
        // A place without a record is damage as well, so a table read to the end matches the file
        // exactly.
        if (coperta.contains(false))
            throw Danneggiato();
        c = t->lastCursorPosition();
        c.movePosition(QTextCursor::NextBlock);
    }
};

}  // namespace

// A null document gives an empty array, which LeggiDocumento would refuse since it lacks the
// magic.
QByteArray ScriviDocumento(const QTextDocument *doc)
{
    if (!doc)
        return {};
    return ScrittoreDocumento(doc).Scrivi();
}

// Brings doc to a known empty state, checks magic and version, then lets LettoreDocumento fill it.
// On success *errore is set to an empty string; a null doc returns false and leaves *errore
// untouched.
bool LeggiDocumento(QTextDocument *doc, const QByteArray &dati, QString *errore)
{
    if (!doc)
        return false;
    // Undo is off while the content is replaced, so the loading is not recorded as something to
    // undo; the earlier setting is restored at the end.
    const bool annulla = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    doc->clear();
    SvuotaCacheImmagini(doc);
    PreparaDocumento(doc);
    // Set before the reading, so that a style table without a family for the placeholders leaves
    // the standard font and not that of the previous document.
    ImpostaFontCampi(doc, FontCampi());
    QString messaggio;
    // The length comes first: both the comparison and the two version bytes need it.
    if (dati.size() < LunghezzaMagia + 2 || std::memcmp(dati.constData(), Magia, LunghezzaMagia) != 0) {
        messaggio = QStringLiteral("Il file non è un documento valido.");
    } else {
        // The casts to quint8 keep bytes from 0x80 up from turning negative and spoiling the sum;
        // bytes 01 00 give 1.
        const quint16 versione = quint16(quint8(dati.at(LunghezzaMagia)) | (quint8(dati.at(LunghezzaMagia + 1)) << 8));
        if (versione > Versione) {
            messaggio = QStringLiteral("Il documento è stato salvato da una versione più recente del programma e non può essere aperto.");
        } else {
            try {
                LettoreDocumento(doc, dati).Leggi();
            } catch (const Danneggiato &) {
                messaggio = QStringLiteral("Il documento è danneggiato e non può essere aperto.");
            }
        }
    }
    if (!messaggio.isEmpty()) {
        // Repeats the opening steps, because the reader may have inserted content, fonts and
        // pictures before it met the damage.
        doc->clear();
        SvuotaCacheImmagini(doc);
        PreparaDocumento(doc);
        ImpostaFontCampi(doc, FontCampi());
    }
    doc->setUndoRedoEnabled(annulla);
    // Comes last: the insertions and the clearing count as changes, and a document just opened
    // should not ask to be saved.
    doc->setModified(false);
    if (errore)
        *errore = messaggio;
    return messaggio.isEmpty();
}
