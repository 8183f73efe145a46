/*
 * Opens, saves, exports, prints and pastes documents, choosing the format from the file extension.
 * Work that would alter a document is done on a copy from Clona: exports replace the placeholders
 * there with plain text, and printing lays the copy out for the device. A copy lacks the pictures
 * and field state until CopiaImmagini, PreparaDocumento and ImpostaFontCampi have run, in that
 * order or with the font last. The page setup travels as properties of the root frame's format, in
 * millimetres for the margins, and printing and the OpenDocument export both read it from there.
 */
#include "documento/Documento.h"

#include "documento/CampoDocumento.h"
#include "documento/ProprietaDocumento.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QMimeData>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextDocumentWriter>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextList>
#include <QUrl>
#include <QUuid>

#include <zip.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace documento {
void RegistraGestoreCampi(QTextDocument *doc);
}

using namespace documento;

namespace {

// A margin that is absent or not a finite number gives the default; others are held between 0 and
// 200 mm, so 350 becomes 200.
double Margine(const QTextFrameFormat &f, int prop, double predefinito)
{
    if (!f.hasProperty(prop))
        return predefinito;
    const double v = f.doubleProperty(prop);
    return std::isfinite(v) ? qBound(0.0, v, 200.0) : predefinito;
}

// The names of the images a document shows, each once.
QStringList NomiImmagini(const QTextDocument *doc)
{
    QStringList nomi;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat()) {
                const QString n = f.toImageFormat().name();
                if (!n.isEmpty() && !nomi.contains(n))
                    nomi.append(n);
            }
        }
    return nomi;
}

// The pictures that a shows, taken from da.
void CopiaImmagini(const QTextDocument *da, QTextDocument *a)
{
    // The names come from the copy, so its text must already be in place when this runs.
    for (const QString &n : NomiImmagini(a)) {
        const QVariant r = da->resource(QTextDocument::ImageResource, QUrl(n));
        if (r.isValid())
            a->addResource(QTextDocument::ImageResource, QUrl(n), r);
    }
}

// Pictures kept as their file bytes are decoded before the pages are drawn,
// several at a time, and kept for the next print of the same document.
void DecodificaImmagini(const QTextDocument *doc, QTextDocument *copia)
{
    // Each entry is handled by one thread only, which writes its img; the vector does not change
    // size while the threads run.
    struct Lavoro {
        QString nome;
        QByteArray dati;
        QImage img;
    };
    std::vector<Lavoro> lavori;
    for (const QString &n : NomiImmagini(copia)) {
        const QVariant r = copia->resource(QTextDocument::ImageResource, QUrl(n));
        if (r.typeId() != QMetaType::QByteArray)
            continue;
        const QByteArray dati = r.toByteArray();
        // The cache belongs to doc, not to the copy, because the copy is thrown away after
        // printing.
        const QImage pronta = ImmagineDecodificata(doc, n, dati);
        if (!pronta.isNull())
            copia->addResource(QTextDocument::ImageResource, QUrl(n), pronta);
        else
            lavori.push_back({n, dati, {}});
    }
    // Taking and raising the counter is one atomic step, so no two threads get the same index and
    // a slow picture does not hold up the others.
    std::atomic<size_t> prossimo{0};
    auto lavora = [&] {
        for (size_t i = prossimo++; i < lavori.size(); i = prossimo++)
            lavori[i].img.loadFromData(lavori[i].dati);
    };
    std::vector<std::thread> fili;
    // This thread works too, so n - 1 are started: 3 pictures on 8 cores give n = 3 and two extra
    // threads. hardware_concurrency may return 0, hence the minimum of 1.
    const size_t n = std::min<size_t>(lavori.size(), std::max(1u, std::thread::hardware_concurrency()));
    for (size_t i = 1; i < n; ++i)
        fili.emplace_back(lavora);
    lavora();
    // All threads must be finished before the pictures are read below; the documents themselves
    // are touched by the calling thread alone.
    for (std::thread &f : fili)
        f.join();
    for (const Lavoro &l : lavori) {
        // A picture that could not be decoded keeps its bytes as the resource and is not cached.
        if (l.img.isNull())
            continue;
        copia->addResource(QTextDocument::ImageResource, QUrl(l.nome), l.img);
        MettiImmagineDecodificata(doc, l.nome, l.dati, l.img);
    }
}

// A copy of the document, the pictures' resources included. Qt copies an
// empty document by handing its only block's format to the copy as it is,
// and when that block is an empty list item (a page cut short after
// "<ul><li", or a new document where the list button was pressed) the
// format names a list that exists only in the original: the copy then
// reads past its own table of objects and the program dies. Such a copy
// is built by hand, the list made again in the copy.
std::unique_ptr<QTextDocument> Clona(const QTextDocument *doc)
{
    // Both conditions are needed for the hand-made copy: with some content, or with a block that
    // names no list, Qt's own clone is used.
    if (!doc->isEmpty() || !doc->begin().blockFormat().hasProperty(QTextFormat::ObjectIndex))
        return std::unique_ptr<QTextDocument>(doc->clone());
    auto copia = std::make_unique<QTextDocument>();
    const QTextBlock blocco = doc->begin();
    QTextBlockFormat formato = blocco.blockFormat();
    // The index refers to the original's table of objects, so it goes before the format reaches
    // the copy; createList then gives the block a valid one.
    formato.clearProperty(QTextFormat::ObjectIndex);
    QTextCursor c(copia.get());
    c.setBlockFormat(formato);
    c.setBlockCharFormat(blocco.charFormat());
    if (const QTextList *lista = blocco.textList())
        c.createList(lista->format());
    // The root frame's format also carries the page size, orientation and margins, so leaving it
    // out would lose the page setup.
    copia->rootFrame()->setFrameFormat(doc->rootFrame()->frameFormat());
    copia->setMetaInformation(QTextDocument::DocumentTitle, doc->metaInformation(QTextDocument::DocumentTitle));
    copia->setBaseUrl(doc->baseUrl());
    copia->setPageSize(doc->pageSize());
    copia->setIndentWidth(doc->indentWidth());
    copia->setDefaultTextOption(doc->defaultTextOption());
    copia->setDefaultFont(doc->defaultFont());
    copia->setDefaultStyleSheet(doc->defaultStyleSheet());
    return copia;
}

// A picture of a page without a source ("<img>", "src=\"\"") shows nothing
// and would be saved as nothing: it goes when the page is read, so that the
// editor shows what the saved document will hold.
void TogliImmaginiSenzaNome(QTextDocument *doc)
{
    // Positions are gathered first because removing text while walking the fragments would upset
    // the iteration; the removal then runs backwards so that the positions still to come stay
    // valid.
    QList<int> posizioni;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            if (fr.charFormat().isImageFormat() && fr.charFormat().toImageFormat().name().isEmpty())
                for (int i = 0; i < fr.length(); ++i)
                    posizioni.append(fr.position() + i);
        }
    for (auto it = posizioni.crbegin(); it != posizioni.crend(); ++it) {
        QTextCursor c(doc);
        c.setPosition(*it);
        c.setPosition(*it + 1, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
}

// A page or a text file may hold, as letters, characters that our own file
// reads as blanks (a stray NUL, an object mark with no object): they are
// made blanks when the file is opened, so that the editor shows what the
// saved document will hold.
void TogliCaratteriRiservati(QTextDocument *doc)
{
    QList<QPair<int, QTextCharFormat>> posizioni;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            // Real objects, such as pictures and fields, are stored as object characters too and
            // must stay.
            if (fr.charFormat().objectType() != QTextFormat::NoObject)
                continue;
            const QString testo = fr.text();
            for (qsizetype i = 0; i < testo.size(); ++i)
                if (CarattereRiservato(testo.at(i).unicode()))
                    posizioni.append({fr.position() + int(i), fr.charFormat()});
        }
    // One character replaces one character, so later positions do not shift and the forward order
    // is fine. Each blank takes the format of the character it replaces.
    for (const auto &[posizione, formato] : std::as_const(posizioni)) {
        QTextCursor c(doc);
        c.setPosition(posizione);
        c.setPosition(posizione + 1, QTextCursor::KeepAnchor);
        c.insertText(QStringLiteral(" "), formato);
    }
}

// A copy for the formats that know nothing of our placeholders: each one
// becomes its text in the "Campi" style, an empty filled field nothing.
std::unique_ptr<QTextDocument> CopiaPerEsportare(const QTextDocument *doc)
{
    std::unique_ptr<QTextDocument> copia = Clona(doc);
    CopiaImmagini(doc, copia.get());
    PreparaDocumento(copia.get());
    // Must follow PreparaDocumento, which creates the state that holds the font.
    ImpostaFontCampi(copia.get(), FontCampiDi(doc));
    const QList<CampoTrovato> campi = TrovaCampi(copia.get());
    // Backwards, because a placeholder of one character may become a tag of several or disappear.
    for (auto it = campi.crbegin(); it != campi.crend(); ++it) {
        QTextCursor c(copia.get());
        c.setPosition(it->posizione);
        c.setPosition(it->posizione + 1, QTextCursor::KeepAnchor);
        // TrovaCampi also returns filled text, which is ordinary text already and stays. The
        // cursor stands after the first character, so its format is that of the field itself.
        if (c.charFormat().objectType() != TipoCampo)
            continue;
        QTextCharFormat f;
        f.setFontFamilies({FontCampiDi(doc).family()});
        f.setFontPointSize(FontCampiDi(doc).pointSizeF());
        // An object that counts as filled is the mark of an empty value, so nothing takes its
        // place.
        if (it->riempito)
            c.removeSelectedText();
        else
            c.insertText(it->tag, f);
    }
    return copia;
}

// The words of a document as a text file holds them: a field as its name,
// a picture not at all (Qt marks where it was with an object character,
// which other programs show as a box or a question mark).
QString TestoDaEsportare(const QTextDocument *doc)
{
    QString testo = CopiaPerEsportare(doc)->toPlainText();
    testo.remove(QChar::ObjectReplacementCharacter);
    return testo;
}

// A browser cannot reach the names pictures have inside a document, so
// the page carries each picture itself as a data address: one file that
// can be mailed or moved whole, written at once like every other save, and
// that Scrivela reads back. Bytes already in a format every browser shows
// go as they are; anything else is written as PNG. A picture that cannot
// be read keeps its name.
QString IndirizzoDatiImmagine(const QVariant &risorsa)
{
    QByteArray dati;
    QByteArray formato;
    if (risorsa.typeId() == QMetaType::QByteArray) {
        QByteArray grezzi = risorsa.toByteArray();
        QBuffer b(&grezzi);
        b.open(QIODevice::ReadOnly);
        QImageReader lettore(&b);
        const QByteArray letto = lettore.format().toLower();
        if (letto == "png" || letto == "jpeg" || letto == "jpg" || letto == "gif") {
            // The picture is decoded in full, not just recognised by its header, so that a
            // truncated file does not go out as it is.
            if (!lettore.read().isNull()) {
                dati = grezzi;
                // The registered type is image/jpeg, so "jpg" has to be renamed.
                formato = letto == "jpg" ? QByteArray("jpeg") : letto;
            }
        }
    }
    // Reached by pictures held in memory and by bytes in other formats: a BMP, for example, is
    // decoded and written again as PNG. An empty return tells the caller to leave the name alone.
    if (dati.isEmpty()) {
        QImage img;
        if (risorsa.typeId() == QMetaType::QImage)
            img = risorsa.value<QImage>();
        else if (risorsa.typeId() == QMetaType::QPixmap)
            img = risorsa.value<QPixmap>().toImage();
        else if (risorsa.typeId() == QMetaType::QByteArray)
            img.loadFromData(risorsa.toByteArray());
        if (img.isNull())
            return QString();
        QBuffer b(&dati);
        b.open(QIODevice::WriteOnly);
        if (!img.save(&b, "PNG"))
            return QString();
        formato = "png";
    }
    return QStringLiteral("data:image/") + QString::fromLatin1(formato) + QStringLiteral(";base64,")
           + QString::fromLatin1(dati.toBase64());
}

QByteArray HtmlConImmagini(const QTextDocument *doc)
{
    const auto copia = CopiaPerEsportare(doc);
    QHash<QString, QString> indirizzi;
    for (const QString &n : NomiImmagini(copia.get())) {
        // Such a name already contains the picture itself.
        if (n.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
            continue;
        QVariant r = copia->resource(QTextDocument::ImageResource, QUrl(n));
        // Second chance in the original document, for a picture the copy does not hold.
        if (!r.isValid())
            r = doc->resource(QTextDocument::ImageResource, QUrl(n));
        const QString indirizzo = IndirizzoDatiImmagine(r);
        if (!indirizzo.isEmpty())
            indirizzi.insert(n, indirizzo);
    }
    if (!indirizzi.isEmpty()) {
        // The changes are collected first because a new format can split or join the fragments
        // being walked. Formats do not alter lengths, so the positions remain valid.
        struct Pezzo {
            int inizio, lunghezza;
            QTextImageFormat formato;
        };
        QList<Pezzo> pezzi;
        for (QTextBlock b = copia->begin(); b.isValid(); b = b.next())
            for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment fr = it.fragment();
                if (!fr.charFormat().isImageFormat())
                    continue;
                QTextImageFormat img = fr.charFormat().toImageFormat();
                const auto nuovo = indirizzi.constFind(img.name());
                if (nuovo == indirizzi.constEnd())
                    continue;
                img.setName(*nuovo);
                pezzi.append({fr.position(), fr.length(), img});
            }
        for (const Pezzo &p : std::as_const(pezzi)) {
            QTextCursor c(copia.get());
            c.setPosition(p.inizio);
            c.setPosition(p.inizio + p.lunghezza, QTextCursor::KeepAnchor);
            c.setCharFormat(p.formato);
        }
    }
    return copia->toHtml().toUtf8();
}

// Qt's OpenDocument writer leaves the page to the program that opens the
// file (portrait, its own paper and margins): the document's own layout is
// added as the default page style, which a word processor applies to every
// page. false when the archive Qt wrote cannot be reopened.
bool AggiungiPaginaOdt(QByteArray *odt, const ImpostazionePagina &pagina)
{
    // The paper size comes in portrait, so landscape swaps the sides: A4 goes from 210 x 297 to
    // 297 x 210 mm.
    const QSizeF carta = QPageSize(pagina.formato).size(QPageSize::Millimeter);
    const bool orizzontale = pagina.orientamento == QPageLayout::Landscape;
    const double larga = orizzontale ? carta.height() : carta.width();
    const double alta = orizzontale ? carta.width() : carta.height();
    auto mm = [](double v) { return QString::number(v, 'f', 2) + QStringLiteral("mm"); };
    const QByteArray stili =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<office:document-styles xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
            "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
            "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.2\">\n"
            " <office:automatic-styles>\n"
            "  <style:page-layout style:name=\"Pagina\">\n"
            "   <style:page-layout-properties fo:page-width=\"%1\" fo:page-height=\"%2\" "
            "style:print-orientation=\"%3\" fo:margin-left=\"%4\" fo:margin-right=\"%5\" fo:margin-top=\"%6\" "
            "fo:margin-bottom=\"%7\"/>\n"
            "  </style:page-layout>\n"
            " </office:automatic-styles>\n"
            " <office:master-styles>\n"
            "  <style:master-page style:name=\"Standard\" style:page-layout-name=\"Pagina\"/>\n"
            " </office:master-styles>\n"
            "</office:document-styles>\n")
            .arg(mm(larga), mm(alta), orizzontale ? QStringLiteral("landscape") : QStringLiteral("portrait"),
                 mm(pagina.sinistro), mm(pagina.destro), mm(pagina.superiore), mm(pagina.inferiore))
            .toUtf8();

    zip_error_t errore;
    zip_error_init(&errore);
    // With 0 as the free flag the library neither copies nor frees the bytes, so *odt must stay
    // unchanged until the source is released.
    zip_source_t *sorgente = zip_source_buffer_create(odt->constData(), zip_uint64_t(odt->size()), 0, &errore);
    if (!sorgente) {
        zip_error_fini(&errore);
        return false;
    }
    // The opened archive takes over one reference and drops it when closed; this extra one keeps
    // the source alive afterwards, so that the new bytes can be read from it.
    zip_source_keep(sorgente);
    zip_t *archivio = zip_open_from_source(sorgente, 0, &errore);
    zip_error_fini(&errore);
    if (!archivio) {
        zip_source_free(sorgente);
        return false;
    }
    QByteArray manifesto;
    if (zip_file_t *voce = zip_fopen(archivio, "META-INF/manifest.xml", 0)) {
        char blocco[4096];
        zip_int64_t letti;
        // A read error ends the loop like the end of the entry does; a manifest cut short lacks
        // its closing tag and is refused below.
        while ((letti = zip_fread(voce, blocco, sizeof blocco)) > 0)
            manifesto.append(blocco, qsizetype(letti));
        zip_fclose(voce);
    }
    const QByteArray fine("</manifest:manifest>");
    // The closing tag is the point of insertion: the package must list styles.xml in its manifest,
    // so without the tag nothing is added.
    const qsizetype dove = manifesto.lastIndexOf(fine);
    bool fatto = dove >= 0;
    if (fatto) {
        manifesto.insert(dove, " <manifest:file-entry manifest:media-type=\"text/xml\" "
                               "manifest:full-path=\"styles.xml\"/>\n");
        // These buffers are not copied either, and the library reads them during zip_close:
        // manifesto and stili must live until then.
        zip_source_t *m = zip_source_buffer(archivio, manifesto.constData(), zip_uint64_t(manifesto.size()), 0);
        zip_source_t *s = zip_source_buffer(archivio, stili.constData(), zip_uint64_t(stili.size()), 0);
        fatto = m && s && zip_file_add(archivio, "META-INF/manifest.xml", m, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) >= 0
                && zip_file_add(archivio, "styles.xml", s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) >= 0;
    }
    // zip_close is tried only when both entries went in. When it fails the archive stays open, so
    // it has to be discarded; after a successful close the handle must not be touched again.
    if (!fatto || zip_close(archivio) != 0) {
        zip_discard(archivio);
        zip_source_free(sorgente);
        return false;
    }
    // The archive written back into the memory it was read from.
    QByteArray nuovo;
    if (zip_source_open(sorgente) == 0) {
        // Seeking to the end and asking for the position gives the size of the rewritten archive.
        zip_source_seek(sorgente, 0, SEEK_END);
        const zip_int64_t dimensione = zip_source_tell(sorgente);
        zip_source_seek(sorgente, 0, SEEK_SET);
        if (dimensione > 0) {
            nuovo.resize(qsizetype(dimensione));
            // A short read counts as a failure: the buffer is emptied and *odt keeps its old
            // contents.
            if (zip_source_read(sorgente, nuovo.data(), zip_uint64_t(dimensione)) != dimensione)
                nuovo.clear();
        }
        zip_source_close(sorgente);
    }
    zip_source_free(sorgente);
    if (nuovo.isEmpty())
        return false;
    *odt = nuovo;
    return true;
}

QString Estensione(const QString &percorso)
{
    return QFileInfo(percorso).suffix().toLower();
}

bool Scrivi(const QString &percorso, const QByteArray &dati, QString *errore)
{
    // QSaveFile writes beside the target and replaces it on commit, so a failed save leaves the
    // earlier file whole.
    QSaveFile f(percorso);
    if (!f.open(QIODevice::WriteOnly) || f.write(dati) != dati.size() || !f.commit()) {
        if (errore)
            *errore = QStringLiteral("Impossibile salvare il documento.\n") + f.errorString();
        return false;
    }
    return true;
}

QString DecodificaTesto(const QByteArray &dati)
{
    // UTF-8 is tried first because other encodings seldom pass as valid UTF-8: in windows-1252 "è"
    // followed by a blank is the byte E8 and then 20, which is an error here and leads to the
    // second decoder. Latin-1 accepts every byte, so some text is always returned.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString testo = utf8(dati);
    if (!utf8.hasError())
        return testo;
    QStringDecoder windows("windows-1252");
    if (windows.isValid())
        return windows(dati);
    return QString::fromLatin1(dati);
}

}  // namespace

QPageLayout LayoutPagina(const ImpostazionePagina &p)
{
    // QMarginsF takes left, top, right, bottom, which is not the order the fields are listed in
    // elsewhere.
    return QPageLayout(QPageSize(p.formato), p.orientamento,
                       QMarginsF(p.sinistro, p.superiore, p.destro, p.inferiore), QPageLayout::Millimeter);
}

ImpostazionePagina LeggiImpostazionePagina(const QTextDocument *doc)
{
    ImpostazionePagina p;
    if (!doc)
        return p;
    const QTextFrameFormat f = doc->rootFrame()->frameFormat();
    if (f.hasProperty(PropPaginaFormato)) {
        const int formato = f.intProperty(PropPaginaFormato);
        // The number is checked before the cast, since a value outside the enumeration names no
        // paper; Custom is refused because it has no size of its own.
        if (formato >= 0 && formato <= QPageSize::LastPageSize && formato != QPageSize::Custom)
            p.formato = QPageSize::PageSizeId(formato);
    }
    if (f.hasProperty(PropPaginaOrientamento))
        p.orientamento = f.intProperty(PropPaginaOrientamento) == QPageLayout::Landscape
                             ? QPageLayout::Landscape : QPageLayout::Portrait;
    p.sinistro = Margine(f, PropMargineSinistro, p.sinistro);
    p.destro = Margine(f, PropMargineDestro, p.destro);
    p.superiore = Margine(f, PropMargineSuperiore, p.superiore);
    p.inferiore = Margine(f, PropMargineInferiore, p.inferiore);
    // Margins that leave no room for the text are not a layout: keep ours.
    const QSizeF carta = QPageSize(p.formato).size(QPageSize::Millimeter);
    const double larga = p.orientamento == QPageLayout::Landscape ? carta.height() : carta.width();
    const double alta = p.orientamento == QPageLayout::Landscape ? carta.width() : carta.height();
    // At least 10 mm must be left each way. On portrait A4, 120 + 90 = 210 exceeds 210 - 10 = 200,
    // so all four margins return to their defaults, even though only the width was at fault.
    if (p.sinistro + p.destro > larga - 10 || p.superiore + p.inferiore > alta - 10) {
        const ImpostazionePagina predefinita;
        p.sinistro = predefinita.sinistro;
        p.destro = predefinita.destro;
        p.superiore = predefinita.superiore;
        p.inferiore = predefinita.inferiore;
    }
    return p;
}

void ScriviImpostazionePagina(QTextDocument *doc, const ImpostazionePagina &p)
{
    if (!doc)
        return;
    // Starting from the current format keeps the frame's other properties.
    QTextFrameFormat f = doc->rootFrame()->frameFormat();
    f.setProperty(PropPaginaFormato, int(p.formato));
    f.setProperty(PropPaginaOrientamento, int(p.orientamento));
    f.setProperty(PropMargineSinistro, p.sinistro);
    f.setProperty(PropMargineDestro, p.destro);
    f.setProperty(PropMargineSuperiore, p.superiore);
    f.setProperty(PropMargineInferiore, p.inferiore);
    doc->rootFrame()->setFrameFormat(f);
}

// Needed before a document with fields is shown or laid out. It resets the default font, so
// callers that want another one set it afterwards.
void PreparaDocumento(QTextDocument *doc)
{
    if (!doc)
        return;
    doc->setDefaultFont(FontNormale());
    RegistraGestoreCampi(doc);
}

bool ApriDocumento(QTextDocument *doc, const QString &percorso, QString *errore)
{
    if (!doc)
        return false;
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly)) {
        if (errore)
            *errore = QStringLiteral("Impossibile aprire il documento.\n") + f.errorString();
        return false;
    }
    const QByteArray dati = f.readAll();
    const QString est = Estensione(percorso);
    if (est == QLatin1String("odt")) {
        // Refused before the document is touched, so the text now open remains.
        if (errore)
            *errore = QStringLiteral("Il formato OpenDocument (.odt) si può solo salvare: Scrivela non apre i file .odt. "
                                     "Apritelo con un programma di videoscrittura (per esempio LibreOffice Writer), "
                                     "oppure aprite il documento salvato in formato .rvf.\n")
                      + QDir::toNativeSeparators(percorso);
        return false;
    }
    if (est == QLatin1String("html") || est == QLatin1String("htm") || est == QLatin1String("txt")) {
        // With undo off the old history is dropped and the loading leaves no steps to undo; the
        // earlier setting comes back once the text is in place.
        const bool annulla = doc->isUndoRedoEnabled();
        doc->setUndoRedoEnabled(false);
        doc->clear();
        // The caches go by picture name, and the new page may use the same names for other
        // pictures.
        SvuotaCacheImmagini(doc);
        PreparaDocumento(doc);
        // The state survives clear(), so a field font set for the previous document has to be
        // reset.
        ImpostaFontCampi(doc, FontCampi());
        if (est == QLatin1String("txt")) {
            doc->setPlainText(DecodificaTesto(dati));
        } else {
            // Pictures named by relative paths are looked for beside the page.
            doc->setBaseUrl(QUrl::fromLocalFile(QFileInfo(percorso).absolutePath() + QLatin1Char('/')));
            // The encoding the page declares wins; UTF-8 is used when none is found.
            QStringDecoder dec(QStringConverter::encodingForHtml(dati).value_or(QStringConverter::Utf8));
            doc->setHtml(dec(dati));
            TogliImmaginiSenzaNome(doc);
        }
        TogliCaratteriRiservati(doc);
        doc->setUndoRedoEnabled(annulla);
        // Loading and the clean-up above count as changes, so the flag is reset last.
        doc->setModified(false);
        return true;
    }
    QString motivo;
    // Every other extension is read as the program's own format; the path is added to the reason
    // for the user.
    if (!LeggiDocumento(doc, dati, &motivo)) {
        if (errore)
            *errore = motivo + QLatin1Char('\n') + QDir::toNativeSeparators(percorso);
        return false;
    }
    return true;
}

bool SalvaDocumento(const QTextDocument *doc, const QString &percorso, QString *errore)
{
    if (!doc)
        return false;
    const QString est = Estensione(percorso);
    if (est == QLatin1String("pdf"))
        return EsportaPdf(doc, percorso, errore);
    if (est == QLatin1String("odt")) {
        const auto copia = CopiaPerEsportare(doc);
        QByteArray dati;
        QBuffer b(&dati);
        // Written to memory first, because the page layout has to be added before anything reaches
        // the file.
        b.open(QIODevice::WriteOnly);
        QTextDocumentWriter w(&b, "odf");
        if (!w.write(copia.get())) {
            if (errore)
                *errore = QStringLiteral("Impossibile salvare il documento.\nConversione in ODT non riuscita.");
            return false;
        }
        b.close();
        // The setup is read from doc itself rather than from the export copy.
        if (!AggiungiPaginaOdt(&dati, LeggiImpostazionePagina(doc))) {
            if (errore)
                *errore = QStringLiteral("Impossibile salvare il documento.\nImpostazione della pagina in ODT non riuscita.");
            return false;
        }
        return Scrivi(percorso, dati, errore);
    }
    if (est == QLatin1String("html") || est == QLatin1String("htm"))
        return Scrivi(percorso, HtmlConImmagini(doc), errore);
    if (est == QLatin1String("txt"))
        return Scrivi(percorso, TestoDaEsportare(doc).toUtf8(), errore);
    // Unknown extensions, or none, get the program's own format, as in ApriDocumento.
    return Scrivi(percorso, ScriviDocumento(doc), errore);
}

bool TestoSemplice(const QTextDocument *doc)
{
    if (!doc)
        return true;
    // Qt's page names only what differs from the document's own font and
    // paragraphs: the same page as the same words read from a text file
    // means nothing else is there.
    QTextDocument testo;
    testo.setDefaultFont(doc->defaultFont());
    testo.setPlainText(doc->toPlainText());
    // A single bold word is enough to add a span to the second page and make the two differ.
    return testo.toHtml() == doc->toHtml();
}

bool EsportaPdf(const QTextDocument *doc, const QString &percorso, QString *errore)
{
    if (!doc)
        return false;
    QSaveFile f(percorso);
    if (!f.open(QIODevice::WriteOnly)) {
        if (errore)
            *errore = QStringLiteral("Impossibile salvare il documento.\n") + f.errorString();
        return false;
    }
    {
        // The inner block ends the writer's life before the commit, so nothing writes to the file
        // after it.
        QPdfWriter pdf(&f);
        pdf.setCreator(QStringLiteral("Ocupra"));
        pdf.setTitle(QFileInfo(percorso).completeBaseName());
        pdf.setResolution(300);
        StampaDocumento(doc, &pdf);
    }
    if (!f.commit()) {
        if (errore)
            *errore = QStringLiteral("Impossibile salvare il documento.\n") + f.errorString();
        return false;
    }
    return true;
}

void StampaDocumento(const QTextDocument *doc, QPagedPaintDevice *dispositivo)
{
    if (!doc || !dispositivo)
        return;
    const ImpostazionePagina pagina = LeggiImpostazionePagina(doc);
    dispositivo->setPageLayout(LayoutPagina(pagina));
    // The printable area in device pixels: at 300 dots per inch a text width of 170 mm is 170 /
    // 25.4 * 300, about 2008 pixels.
    const QRect area = dispositivo->pageLayout().paintRectPixels(dispositivo->logicalDpiX());
    if (area.width() <= 0 || area.height() <= 0)
        return;

    // Laid out again on a copy, at the device's resolution and the page's
    // text width, so that the editor's own layout is left alone.
    std::unique_ptr<QTextDocument> copia = Clona(doc);
    CopiaImmagini(doc, copia.get());
    DecodificaImmagini(doc, copia.get());
    // Set before the page size and the page count, so that text and placeholders are measured at
    // the device's resolution.
    copia->documentLayout()->setPaintDevice(dispositivo);
    PreparaDocumento(copia.get());
    // PreparaDocumento has just put the normal font in place, so the document's own font is
    // restored after it; the field font likewise needs the state made there.
    copia->setDefaultFont(doc->defaultFont());
    ImpostaFontCampi(copia.get(), FontCampiDi(doc));
    QTextFrameFormat radice = copia->rootFrame()->frameFormat();
    // The device's page layout already provides the margins; a margin on the root frame would be
    // added to them.
    radice.setMargin(0);
    radice.setPadding(0);
    radice.setBorder(0);
    copia->rootFrame()->setFrameFormat(radice);
    copia->setPageSize(QSizeF(area.width(), area.height()));

    QPainter p(dispositivo);
    if (!p.isActive())
        return;
    // A printer set to the full sheet draws from the paper's corner.
    if (auto *stampante = dynamic_cast<QPrinter *>(dispositivo); stampante && stampante->fullPage())
        p.translate(area.topLeft());
    QAbstractTextDocumentLayout::PaintContext ctx;
    // Fixed to black, so that text without a colour of its own does not take a light one from the
    // screen's palette.
    ctx.palette.setColor(QPalette::Text, Qt::black);
    const int pagine = copia->pageCount();
    for (int i = 0; i < pagine; ++i) {
        if (i > 0)
            dispositivo->newPage();
        // The copy is one tall strip with the pages below each other. With an area 3000 high, the
        // third page (i = 2) shows 6000 to 9000 and is moved up by 6000. The clip is set after the
        // move, so it is in the strip's coordinates and hides the neighbouring pages.
        const QRectF vista(0, i * area.height(), area.width(), area.height());
        p.save();
        p.translate(0, -vista.top());
        p.setClipRect(vista);
        ctx.clip = vista;
        copia->documentLayout()->draw(&p, ctx);
        p.restore();
    }
}

void TogliImmaginiIrraggiungibili(QTextDocument *doc, int da, int a)
{
    if (!doc)
        return;
    auto leggibile = [doc](const QString &nome) {
        if (nome.isEmpty())
            return false;
        // Loaded (from a file, a data address) and kept by the document on the way.
        const QVariant r = doc->resource(QTextDocument::ImageResource, QUrl(nome));
        if (r.typeId() == QMetaType::QImage)
            return !r.value<QImage>().isNull();
        if (r.typeId() == QMetaType::QPixmap)
            return !r.value<QPixmap>().isNull();
        if (r.typeId() == QMetaType::QByteArray) {
            QByteArray dati = r.toByteArray();
            QBuffer b(&dati);
            b.open(QIODevice::ReadOnly);
            // Recognising the format is enough here; the picture is not decoded.
            return QImageReader(&b).canRead();
        }
        return false;
    };
    QList<int> posizioni;
    // Remembers the answer for each name, so a picture used many times is loaded and tested once.
    QHash<QString, bool> noti;
    // The first block may begin before da, so the fragments are tested against the range again
    // below. The range includes da and excludes a.
    for (QTextBlock b = doc->findBlock(da); b.isValid() && b.position() < a; b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            if (!fr.charFormat().isImageFormat() || fr.position() + fr.length() <= da || fr.position() >= a)
                continue;
            const QString nome = fr.charFormat().toImageFormat().name();
            auto noto = noti.constFind(nome);
            if (noto == noti.constEnd())
                noto = noti.insert(nome, leggibile(nome));
            if (*noto)
                continue;
            // Only the part inside the range goes: a fragment covering 5 to 9 with da = 7 and a =
            // 20 gives 7, 8 and 9.
            for (int i = qMax(fr.position(), da); i < qMin(fr.position() + fr.length(), a); ++i)
                posizioni.append(i);
        }
    for (auto it = posizioni.crbegin(); it != posizioni.crend(); ++it) {
        QTextCursor c(doc);
        c.setPosition(*it);
        c.setPosition(*it + 1, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
}

void InserisciDocumento(QTextCursor &cursore, const QTextDocument *altro)
{
    if (!altro || cursore.isNull())
        return;
    QTextDocument *destinazione = cursore.document();
    // The pictures come along under new names, so that they never take the
    // place of a picture of the same name already in the document.
    std::unique_ptr<QTextDocument> copia = Clona(altro);
    QHash<QString, QString> nuoviNomi;
    for (const QString &n : NomiImmagini(altro)) {
        // A new unique name at each insertion, so inserting the same document twice does not make
        // the copies share a name.
        const QString nuovo = QStringLiteral("immagine-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        nuoviNomi.insert(n, nuovo);
        const QVariant r = altro->resource(QTextDocument::ImageResource, QUrl(n));
        if (r.isValid())
            destinazione->addResource(QTextDocument::ImageResource, QUrl(nuovo), r);
    }
    // The renaming is done on the copy, so altro is left unchanged; it must precede the insertion,
    // which carries the formats over as they are.
    if (!nuoviNomi.isEmpty()) {
        for (QTextBlock b = copia->begin(); b.isValid(); b = b.next())
            for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment fr = it.fragment();
                QTextCharFormat f = fr.charFormat();
                if (!f.isImageFormat())
                    continue;
                QTextImageFormat img = f.toImageFormat();
                const auto nuovo = nuoviNomi.constFind(img.name());
                if (nuovo == nuoviNomi.constEnd())
                    continue;
                img.setName(*nuovo);
                QTextCursor c(copia.get());
                c.setPosition(fr.position());
                c.setPosition(fr.position() + fr.length(), QTextCursor::KeepAnchor);
                c.setCharFormat(img);
            }
    }
    cursore.insertFragment(QTextDocumentFragment(copia.get()));
}

QString TipoMimeDocumento()
{
    return QStringLiteral("application/x-ocupra-documento");
}

QMimeData *MimeDaSelezione(const QTextCursor &cursore)
{
    // The result is never null: without a selection it is empty. It has no parent, so the caller
    // takes charge of it.
    auto *mime = new QMimeData;
    if (cursore.isNull() || !cursore.hasSelection())
        return mime;
    QTextDocument parte;
    // The order counts: the preparation sets the normal font and creates the field state, then
    // both fonts are taken from the source document.
    PreparaDocumento(&parte);
    parte.setDefaultFont(cursore.document()->defaultFont());
    ImpostaFontCampi(&parte, FontCampiDi(cursore.document()));
    QTextCursor(&parte).insertFragment(QTextDocumentFragment(cursore));
    // Runs after the insertion because it looks up the names found in parte.
    CopiaImmagini(cursore.document(), &parte);
    // The same selection is offered in three forms: the program's own format, which keeps the
    // fields as fields, and HTML and plain text, where they are already words.
    mime->setData(TipoMimeDocumento(), ScriviDocumento(&parte));
    const auto testo = CopiaPerEsportare(&parte);
    mime->setHtml(testo->toHtml());
    mime->setText(TestoDaEsportare(&parte));
    return mime;
}

bool InserisciDaMime(QTextCursor &cursore, const QMimeData *dati)
{
    // False means nothing was inserted, so the caller can go on to the other formats in dati.
    if (!dati || cursore.isNull() || !dati->hasFormat(TipoMimeDocumento()))
        return false;
    QTextDocument parte;
    // The data is read into a separate document first, so unreadable data leaves the target
    // untouched.
    if (!LeggiDocumento(&parte, dati->data(TipoMimeDocumento()), nullptr))
        return false;
    // Groups the insertion into one undo step.
    cursore.beginEditBlock();
    InserisciDocumento(cursore, &parte);
    cursore.endEditBlock();
    return true;
}
