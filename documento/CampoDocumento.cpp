/*
 * Handles the fields of a document: placeholders drawn as their tag, and the text filled into
 * them. A placeholder is one object character whose format holds the tag; filled text is ordinary
 * text whose format holds the tag and an instance number. TrovaCampi recognises both, RiempiCampo
 * turns either into newly filled text, and RiempiCampi does so for many fields. Drawing needs
 * RegistraGestoreCampi to have run on the document, which also attaches the state holding the
 * field font and the picture caches.
 */
#include "documento/CampoDocumento.h"

#include "documento/ProprietaDocumento.h"

#include <QAbstractTextDocumentLayout>
#include <algorithm>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextObjectInterface>
#include <QTextTable>

namespace documento {

QFont FontNormale()
{
    QFont f(QStringLiteral("Times New Roman"));
    f.setPointSizeF(10);
    return f;
}

QFont FontCampi()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(10);
    return f;
}

namespace {

QString TagDi(const QTextFormat &f)
{
    return f.property(PropCampo).toString();
}

bool EVuoto(const QTextFormat &f)
{
    return f.boolProperty(PropCampoVuoto);
}

}  // namespace

// Draws a placeholder as its tag in the "Campi" style. The object carries no
// font of its own, so the text typed next to it keeps the normal style.
class GestoreCampi : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;

    QSizeF intrinsicSize(QTextDocument *doc, int, const QTextFormat &format) override
    {
        const QFontMetricsF fm = Metriche(doc);
        // An empty filled field takes no width but keeps the line height, so a line that holds
        // nothing else does not collapse.
        if (EVuoto(format))
            return QSizeF(0, fm.height());
        return QSizeF(fm.horizontalAdvance(TagDi(format)), fm.height());
    }

    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int,
                    const QTextFormat &format) override
    {
        if (EVuoto(format))
            return;
        const QFontMetricsF fm = Metriche(doc);
        painter->save();
        painter->setFont(FontCampiDi(doc));
        if (format.hasProperty(QTextFormat::ForegroundBrush))
            painter->setPen(QPen(format.brushProperty(QTextFormat::ForegroundBrush).color()));
        // drawText wants the baseline, not the top of the box, hence the added ascent.
        painter->drawText(QPointF(rect.left(), rect.top() + fm.ascent()), TagDi(format));
        painter->restore();
    }

private:
    static QFontMetricsF Metriche(QTextDocument *doc)
    {
        // Measuring on the layout's own device keeps the widths right when the same document is
        // laid out for a printer instead of the screen.
        QPaintDevice *pd = doc && doc->documentLayout() ? doc->documentLayout()->paintDevice() : nullptr;
        const QFont font = FontCampiDi(doc);
        return pd ? QFontMetricsF(font, pd) : QFontMetricsF(font);
    }
};

// Per-document state, kept as a child object so that it dies with the document. Cloning a document
// does not bring it along: a copy needs RegistraGestoreCampi and then ImpostaFontCampi to get the
// same field font.
class StatoDocumento : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // The PNG bytes are valid only for the chiave they were stored with.
    struct Immagine { qint64 chiave = 0; QByteArray png; };
    QHash<QString, Immagine> immagini;
    // The source bytes are kept beside the decoded picture, to tell whether the name still stands
    // for the same data.
    struct Decodificata { QByteArray dati; QImage img; };
    QHash<QString, Decodificata> decodificate;
    QFont fontCampi = FontCampi();
};

QFont FontCampiDi(const QTextDocument *doc)
{
    const StatoDocumento *s = Stato(doc);
    return s ? s->fontCampi : FontCampi();
}

void ImpostaFontCampi(QTextDocument *doc, const QFont &font)
{
    // Without the state the font is silently dropped, so RegistraGestoreCampi must run first.
    if (StatoDocumento *s = Stato(doc))
        s->fontCampi = font;
}

StatoDocumento *Stato(const QTextDocument *doc)
{
    // A const document still yields a modifiable state, which lets the caches be filled while a
    // document is only being read. Null until RegistraGestoreCampi has run.
    return doc ? doc->findChild<StatoDocumento *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QByteArray ImmagineInCache(const QTextDocument *doc, const QString &nome, qint64 chiave)
{
    if (StatoDocumento *s = Stato(doc)) {
        auto it = s->immagini.constFind(nome);
        // Another key under the same name is a miss; the next insert then replaces the old entry.
        if (it != s->immagini.constEnd() && it->chiave == chiave)
            return it->png;
    }
    return {};
}

void MettiImmagineInCache(const QTextDocument *doc, const QString &nome, qint64 chiave, const QByteArray &png)
{
    if (StatoDocumento *s = Stato(doc))
        s->immagini.insert(nome, {chiave, png});
}

void SvuotaCacheImmagini(QTextDocument *doc)
{
    if (StatoDocumento *s = Stato(doc)) {
        s->immagini.clear();
        s->decodificate.clear();
    }
}

QImage ImmagineDecodificata(const QTextDocument *doc, const QString &nome, const QByteArray &dati)
{
    if (StatoDocumento *s = Stato(doc)) {
        // Comparing the data pointers first settles the case of shared byte arrays at once; the
        // full comparison runs only when the pointers differ.
        auto it = s->decodificate.constFind(nome);
        // The same bytes: shared data, or equal ones.
        if (it != s->decodificate.constEnd()
            && (it->dati.constData() == dati.constData() || it->dati == dati))
            return it->img;
    }
    return {};
}

void MettiImmagineDecodificata(const QTextDocument *doc, const QString &nome, const QByteArray &dati, const QImage &img)
{
    if (StatoDocumento *s = Stato(doc))
        s->decodificate.insert(nome, {dati, img});
}

void RegistraGestoreCampi(QTextDocument *doc)
{
    // Can be called repeatedly: handler and state are created once and then reused. The
    // registration belongs to the current layout, so a document given a new layout needs this call
    // again.
    auto *gestore = doc->findChild<GestoreCampi *>(QString(), Qt::FindDirectChildrenOnly);
    if (!gestore)
        gestore = new GestoreCampi(doc);
    if (!Stato(doc))
        new StatoDocumento(doc);
    doc->documentLayout()->registerHandler(TipoCampo, gestore);
}

}  // namespace documento

using namespace documento;

QString TestoCampo(const QString &nome)
{
    return QStringLiteral("\u00AB") + nome + QStringLiteral("\u00BB");
}

void InserisciCampo(QTextCursor &cursore, const QString &nome)
{
    // A clean format: the object must not take the bold or the colour of the
    // text around it, and what Qt copies from it onto the next typed
    // character must leave that character in the normal style.
    QTextCharFormat f;
    f.setObjectType(TipoCampo);
    f.setProperty(PropCampo, TestoCampo(nome));
    cursore.beginEditBlock();
    cursore.insertText(QString(QChar::ObjectReplacementCharacter), f);
    cursore.endEditBlock();
    cursore.setCharFormat(QTextCharFormat());
}

namespace {

// Identifies one filling. The instance keeps neighbours apart: two «Data» fields filled side by
// side share the tag but not the number, so they are not found as one.
struct Chiave {
    QString tag;
    int istanza = 0;
    bool valida() const { return !tag.isEmpty(); }
    bool operator==(const Chiave &) const = default;
};

Chiave ChiaveRiempito(const QTextFormat &f)
{
    if (f.objectType() == TipoCampo)
        return {};
    // Text that was never filled in gives an empty tag, and so a key that is not valid.
    return {f.property(PropTagRiempito).toString(), f.intProperty(PropIstanza)};
}

// A filled field never runs from one table cell or frame into another.
struct Contenitore {
    // Row and column stay -1 outside tables; inside one they separate cells, which share the table
    // as their frame.
    const QTextFrame *cornice = nullptr;
    int riga = -1, colonna = -1;
    bool operator==(const Contenitore &) const = default;
};

Contenitore ContenitoreDi(const QTextBlock &b, bool *inTabella)
{
    QTextCursor c(b);
    Contenitore k;
    k.cornice = c.currentFrame();
    if (QTextTable *t = c.currentTable()) {
        const QTextTableCell cella = t->cellAt(b.position());
        k.riga = cella.row();
        k.colonna = cella.column();
        if (inTabella)
            *inTabella = true;
    } else if (inTabella) {
        *inTabella = false;
    }
    return k;
}

}  // namespace

// Walks the blocks once, keeping at most one filled field open in corrente. Fragments with the
// same key extend it, and anything else closes it and appends it to the list.
QList<CampoTrovato> TrovaCampi(const QTextDocument *doc)
{
    QList<CampoTrovato> trovati;
    if (!doc)
        return trovati;
    CampoTrovato corrente;
    Chiave chiaveCorrente;
    bool aperto = false;
    bool arrivaAFineBlocco = false;
    Contenitore contenitorePrecedente;
    auto chiudi = [&] {
        if (aperto)
            trovati.append(corrente);
        aperto = false;
    };
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        bool inTabella = false;
        const Contenitore contenitore = ContenitoreDi(b, &inTabella);
        // Filled text that ends its paragraph goes on in the next one when the
        // filling made that paragraph (a value of several lines).
        if (aperto) {
            // The block's own character format carries the key when RiempiCampo made the
            // paragraph; the added 1 counts the separator. With "ab", line break, "cd" filled at
            // position 10, the first fragment gives length 2, the separator makes it 3, and the
            // next fragment starts at 13 = 10 + 3, giving 5 in all.
            if (arrivaAFineBlocco && contenitore == contenitorePrecedente
                && ChiaveRiempito(b.charFormat()) == chiaveCorrente)
                corrente.lunghezza += 1;
            else
                chiudi();
        }
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            const QTextCharFormat f = fr.charFormat();
            if (f.objectType() == TipoCampo) {
                chiudi();
                const QString tag = TagDi(f);
                if (tag.isEmpty())
                    continue;
                // Adjacent placeholders with equal formats share one fragment, so each character
                // is reported as a field of its own.
                for (int i = 0; i < fr.length(); ++i) {
                    CampoTrovato c;
                    c.posizione = fr.position() + i;
                    c.lunghezza = 1;
                    c.tag = tag;
                    // An object marked empty is a field already filled with an empty text.
                    c.riempito = EVuoto(f);
                    c.inTabella = inTabella;
                    trovati.append(c);
                }
                continue;
            }
            const Chiave k = ChiaveRiempito(f);
            if (!k.valida()) {
                chiudi();
                continue;
            }
            if (aperto && k == chiaveCorrente && fr.position() == corrente.posizione + corrente.lunghezza) {
                corrente.lunghezza += fr.length();
                continue;
            }
            chiudi();
            aperto = true;
            chiaveCorrente = k;
            corrente = CampoTrovato();
            corrente.posizione = fr.position();
            corrente.lunghezza = fr.length();
            corrente.tag = k.tag;
            corrente.riempito = true;
            corrente.inTabella = inTabella;
        }
        // b.length() includes the separator, so the right side is the position of the separator.
        // An empty line inside a filled value passes too: its separator was just counted, and the
        // sum equals b.position().
        arrivaAFineBlocco = aperto && corrente.posizione + corrente.lunghezza == b.position() + b.length() - 1;
        contenitorePrecedente = contenitore;
    }
    chiudi();
    return trovati;
}

void RiempiCampo(QTextDocument *doc, const CampoTrovato &campo, const QString &testo)
{
    // The last character of a document is its final separator, which cannot be replaced, so a
    // field must end before it.
    if (!doc || campo.lunghezza <= 0 || campo.posizione < 0
        || campo.posizione + campo.lunghezza > doc->characterCount() - 1)
        return;
    QTextCursor c(doc);
    // A cursor reports the format of the character before it, so the first character of the field
    // is read from one position further on.
    c.setPosition(campo.posizione + 1);
    const QTextCharFormat primo = c.charFormat();
    QTextCharFormat f;
    if (primo.objectType() == TipoCampo) {
        // The filled text takes the "Campi" style, now editable like any text.
        f.setFontFamilies({FontCampiDi(doc).family()});
        f.setFontPointSize(FontCampiDi(doc).pointSizeF());
    } else {
        // Refilling keeps the look the text has now, for example a bold set by hand after the
        // first filling.
        f = primo;
    }
    f.clearProperty(QTextFormat::ObjectType);
    f.clearProperty(QTextFormat::ObjectIndex);
    f.clearProperty(PropCampo);
    f.clearProperty(PropCampoVuoto);
    f.setProperty(PropTagRiempito, campo.tag);
    // A new number for each filling, from 1 up, so it differs from the 0 read from a format
    // without the property.
    f.setProperty(PropIstanza, int(QRandomGenerator::global()->bounded(1, 0x7fffffff)));

    c.setPosition(campo.posizione);
    c.setPosition(campo.posizione + campo.lunghezza, QTextCursor::KeepAnchor);
    c.beginEditBlock();
    c.removeSelectedText();
    // An object with no visible width holds the place of the empty text, so the tag is not lost
    // and the field can be filled again.
    if (testo.isEmpty()) {
        QTextCharFormat vuoto;
        vuoto.setObjectType(TipoCampo);
        vuoto.setProperty(PropCampo, campo.tag);
        vuoto.setProperty(PropCampoVuoto, true);
        c.insertText(QString(QChar::ObjectReplacementCharacter), vuoto);
    } else {
        // The pair comes first so that a Windows line end counts once: "a\r\nb" gives two lines,
        // not three.
        static const QRegularExpression aCapo(QStringLiteral("\r\n|\n|\r|\u2029"));
        const QStringList righe = testo.split(aCapo);
        for (int i = 0; i < righe.size(); ++i) {
            // Passing f as the new block's character format is what lets TrovaCampi follow the
            // value into the next paragraph, even when the line is empty.
            if (i > 0)
                c.insertBlock(c.blockFormat(), f);
            if (!righe[i].isEmpty())
                c.insertText(righe[i], f);
        }
    }
    c.endEditBlock();
}

void RiempiCampi(QTextDocument *doc, const QList<ValoreCampo> &valori)
{
    if (!doc || valori.isEmpty())
        return;
    QList<ValoreCampo> ordinati = valori;
    // Last field first: with fields at 5 and 20, filling the one at 20 leaves position 5 valid,
    // while the other order would shift the 20.
    std::stable_sort(ordinati.begin(), ordinati.end(), [](const ValoreCampo &a, const ValoreCampo &b) {
        return a.campo.posizione > b.campo.posizione;
    });
    // With no page size the layout ignores the changes; putting the size
    // back lays the document out once.
    const QSizeF pagina = doc->pageSize();
    doc->setPageSize(QSizeF());
    QTextCursor blocco(doc);
    // The edit blocks opened by RiempiCampo nest inside this one, which makes all the fillings a
    // single undo step.
    blocco.beginEditBlock();
    for (const ValoreCampo &v : std::as_const(ordinati))
        RiempiCampo(doc, v.campo, v.testo);
    blocco.endEditBlock();
    doc->setPageSize(pagina);
}

bool ContieneIntestazione(const QTextDocument *doc)
{
    const QString cercato = TestoCampo(QStringLiteral("intestazione")).toUpper();
    for (const CampoTrovato &c : TrovaCampi(doc))
        if (!c.inTabella && c.tag.toUpper() == cercato)
            return true;
    return false;
}

#include "CampoDocumento.moc"
