/*
 * Records text, lines, boxes, images and pictures as lists of operations in centimetres, one list
 * per page, and replays them through a QPainter at the resolution asked for. Each drawing call
 * copies the font, colours or pen it needs into its operation, so a later setter changes only what
 * is drawn next. Widths and line breaks are measured on a fixed reference device, which keeps the
 * layout the same for every output. Inizia and NuovaPagina place the cursor from the margins and
 * font current at that moment, so these are set first. Replaying leaves the recording unchanged,
 * and the same pages can go to several devices.
 */
#include "core/stampa/ReportWriter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>
#include <algorithm>

namespace {

// Layouts are measured once, at a resolution fine enough for the metrics
// to scale linearly to any device; hinting is off for the same reason.
constexpr qreal kDpiMisura = 1200.0;

// A one-pixel image that is never drawn on: it only lends its resolution to the font metrics.
// QImage wants dots per metre, so 1200 / 0.0254 gives 47244.
const QImage &dispositivoMisura()
{
    static const QImage immagine = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        const int puntiPerMetro = qRound(kDpiMisura / 0.0254);
        i.setDotsPerMeterX(puntiPerMetro);
        i.setDotsPerMeterY(puntiPerMetro);
        return i;
    }();
    return immagine;
}

// Inverse of cmInPixelMisura: 600 reference pixels are half an inch, 1.27 cm.
qreal pixelMisuraInCm(qreal pixel)
{
    return pixel / kDpiMisura * 2.54;
}

qreal cmInPixelMisura(qreal cm)
{
    return cm / 2.54 * kDpiMisura;
}

// The metrics are tied to the reference image, so their pixels are reference pixels whatever the
// screen; callers must convert them with pixelMisuraInCm.
QFontMetricsF metricheMisura(const CarattereReport &c)
{
    return QFontMetricsF(TReportWriter::FontQt(c, kDpiMisura, dispositivoMisura().logicalDpiY()),
                         &dispositivoMisura());
}

// 10 units are 10/600 of an inch, so at 300 dpi the pen is 5 pixels wide. Width 0 stays 0, which
// Qt draws one pixel wide at any scale.
QPen penQt(const PennaReport &penna, qreal pixelPerCm)
{
    if (penna.stile == Qt::NoPen)
        return QPen(Qt::NoPen);
    QPen pen(penna.colore, penna.larghezza * TReportWriter::CmPerUnitaPenna * pixelPerCm, penna.stile);
    // Square ends reach half a pen width past the end points, so separate lines that meet at a
    // corner close it without a notch.
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

} // namespace

TReportWriter::TReportWriter() = default;

// ---- Document and pages ------------------------------------------------------

void TReportWriter::Inizia()
{
    // Only the pages and the closed flag are reset; title, margins, font, colours and pen carry
    // over from the previous document.
    m_pagine.clear();
    m_pagine.emplace_back();
    m_terminato = false;
    // Y is a baseline, so it starts one ascent below the margin and the top of the first line
    // touches the margin.
    VaiA(BordoTesto(), MargineAlto() + Ascendente());
}

// The new page starts from the font current now: with a larger font than on the previous page, the
// first baseline sits lower.
void TReportWriter::NuovaPagina()
{
    m_pagine.emplace_back();
    VaiA(BordoTesto(), MargineAlto() + Ascendente());
}

void TReportWriter::Termina()
{
    // A document on which nothing was drawn still ends with one blank page.
    assicuraPagina();
    m_terminato = true;
}

// An index out of range gives an empty list, so replaying such a page draws nothing. The reference
// holds only until pages are added or dropped, since the lists may move in memory.
const std::vector<OperazioneReport> &TReportWriter::operazioni(int pagina) const
{
    static const std::vector<OperazioneReport> vuota;
    if (pagina < 0 || pagina >= int(m_pagine.size()))
        return vuota;
    return m_pagine[size_t(pagina)];
}

void TReportWriter::assicuraPagina()
{
    if (m_pagine.empty())
        m_pagine.emplace_back();
}

// Drawing without Inizia is accepted and opens page 1, but the cursor is then wherever it was
// left, (0, 0) at first, not at the margins.
void TReportWriter::registra(OperazioneReport op)
{
    assicuraPagina();
    m_pagine.back().push_back(std::move(op));
}

// ---- Paper and margins -----------------------------------------------------------

QPageLayout TReportWriter::layoutPagina() const
{
    // The margins are zero because positions start at the paper's corner; the report's own margins
    // only guide the cursor and the edges given to callers.
    return QPageLayout(QPageSize(QPageSize::A4), m_orientamento, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

qreal TReportWriter::LarghezzaPagina() const
{
    // Millimetres to centimetres: 210 becomes 21.0. The layout already has width and height
    // swapped for landscape.
    return layoutPagina().fullRect(QPageLayout::Millimeter).width() / 10.0;
}

qreal TReportWriter::AltezzaPagina() const
{
    return layoutPagina().fullRect(QPageLayout::Millimeter).height() / 10.0;
}

void TReportWriter::ImpostaMargini(qreal sinistro, qreal destro, qreal alto, qreal basso)
{
    // QMarginsF takes left, top, right, bottom, a different order from this method's parameters.
    m_margini = QMarginsF(sinistro, alto, destro, basso);
}

// ---- Cursor ----------------------------------------------------------------------

qreal TReportWriter::BordoTesto() const
{
    // A negative value means not set, and then the edge follows later changes of the left margin;
    // 0 is a valid edge at the paper's side.
    return m_bordoTesto >= 0 ? m_bordoTesto : m_margini.left();
}

void TReportWriter::ACapo()
{
    m_x = BordoTesto();
}

void TReportWriter::AvanzaRiga()
{
    m_y += AltezzaRiga();
}

void TReportWriter::NuovaRiga()
{
    ACapo();
    AvanzaRiga();
}

// ---- Text ----------------------------------------------------------------------------

qreal TReportWriter::LarghezzaTesto(const QString &testo) const
{
    return pixelMisuraInCm(metricheMisura(m_carattere).horizontalAdvance(testo));
}

qreal TReportWriter::AltezzaRiga() const
{
    return pixelMisuraInCm(metricheMisura(m_carattere).lineSpacing());
}

qreal TReportWriter::Ascendente() const
{
    return pixelMisuraInCm(metricheMisura(m_carattere).ascent());
}

qreal TReportWriter::Discendente() const
{
    return pixelMisuraInCm(metricheMisura(m_carattere).descent());
}

void TReportWriter::Testo(qreal x, qreal y, const QString &testo, AllineamentoTesto allineamento)
{
    // The width is measured for empty text too: nothing is recorded then, but the cursor still
    // moves to x, y.
    const qreal larghezza = LarghezzaTesto(testo);
    if (!testo.isEmpty())
        registra(OpReport::Testo{QPointF(x, y), testo, m_carattere, m_coloreTesto, allineamento});
    // Leaves X at the right end of the text. With x = 10 and a width of 4, X becomes 14 for left,
    // 12 for centred and 10 for right alignment.
    switch (allineamento) {
    case AllineamentoTesto::Sinistra:
        m_x = x + larghezza;
        break;
    case AllineamentoTesto::Centro:
        m_x = x + larghezza / 2;
        break;
    case AllineamentoTesto::Destra:
        m_x = x;
        break;
    }
    m_y = y;
}

void TReportWriter::Stampa(const QString &testo)
{
    // X ends where the text ends, so successive calls continue the same line, even with a
    // different font in between.
    Testo(m_x, m_y, testo, AllineamentoTesto::Sinistra);
}

void TReportWriter::StampaRiga(const QString &testo)
{
    Stampa(testo);
    NuovaRiga();
}

void TReportWriter::StampaCentrato(const QString &testo, qreal x)
{
    Testo(x, m_y, testo, AllineamentoTesto::Centro);
}

void TReportWriter::StampaADestra(const QString &testo, qreal x)
{
    Testo(x, m_y, testo, AllineamentoTesto::Destra);
}

QStringList TReportWriter::SpezzaInRighe(const QString &testo, qreal larghezza, qreal larghezzaPrimaRiga) const
{
    const QFont font = FontQt(m_carattere, kDpiMisura, dispositivoMisura().logicalDpiY());
    const qreal larghezzaPx = cmInPixelMisura(larghezza);
    // A negative first width means the same as the others. Zero is a real width, for a label that
    // leaves no room.
    const qreal primaPx = larghezzaPrimaRiga < 0 ? larghezzaPx : cmInPixelMisura(larghezzaPrimaRiga);
    // "\r\n" is tried first, so a Windows line end counts as one break instead of two.
    static const QRegularExpression aCapo(QStringLiteral("\r\n|\r|\n"));
    QStringList righe;
    QTextOption opzioni;
    // Breaks at blanks where it can, and inside a word that alone is wider than the line.
    opzioni.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString &paragrafo : testo.split(aCapo)) {
        // An empty paragraph keeps its place as a blank line, so empty text gives one empty line,
        // not an empty list.
        if (paragrafo.isEmpty()) {
            righe.append(QString());
            continue;
        }
        QTextLayout layout(paragrafo, font, &dispositivoMisura());
        layout.setTextOption(opzioni);
        layout.beginLayout();
        for (QTextLine riga = layout.createLine(); riga.isValid(); riga = layout.createLine()) {
            // The test is on the whole result, so the first width applies once, not to each
            // paragraph; a leading blank line uses it up. Negative widths are raised to 0.
            riga.setLineWidth(std::max<qreal>(righe.isEmpty() ? primaPx : larghezzaPx, 0));
            QString parte = paragrafo.mid(riga.textStart(), riga.textLength());
            // Blanks left at the break would count in the line's width and push centred or
            // right-aligned text off its place. Blanks at the start are kept as indentation.
            while (!parte.isEmpty() && parte.back().isSpace())
                parte.chop(1);
            righe.append(parte);
        }
        layout.endLayout();
    }
    return righe;
}

qreal TReportWriter::TestoInRiquadro(const QRectF &rettangolo, const QString &testo, AllineamentoTesto allineamento)
{
    const QStringList righe = SpezzaInRighe(testo, rettangolo.width());
    const qreal ascendente = Ascendente();
    const qreal discendente = Discendente();
    const qreal passo = AltezzaRiga();
    const bool limitato = rettangolo.height() > 0;
    qreal x = rettangolo.left();
    if (allineamento == AllineamentoTesto::Centro)
        x = rettangolo.center().x();
    else if (allineamento == AllineamentoTesto::Destra)
        x = rettangolo.right();
    // The first baseline is one ascent down, so the letters stay inside the top edge.
    qreal y = rettangolo.top() + ascendente;
    qreal occupata = 0;
    for (const QString &riga : righe) {
        // A line is kept only if its descent fits too. With ascent 0.3, descent 0.1, step 0.45 and
        // height 1.0, lines end at 0.4, 0.85 and 1.3: two are kept and 0.85 is returned. The small
        // tolerance keeps rounding from dropping a line that fits exactly.
        if (limitato && y + discendente > rettangolo.bottom() + 1e-9)
            break;
        // Blank lines are not recorded, but they still take their height below.
        if (!riga.isEmpty())
            registra(OpReport::Testo{QPointF(x, y), riga, m_carattere, m_coloreTesto, allineamento});
        // Stays 0 when not even the first line fits.
        occupata = y + discendente - rettangolo.top();
        y += passo;
    }
    return occupata;
}

// ---- Lines, boxes and images ---------------------------------------------------

void TReportWriter::ImpostaPenna(const QColor &colore, qreal larghezza, Qt::PenStyle stile)
{
    // A negative width becomes 0, the thinnest line.
    m_penna = PennaReport{colore, std::max<qreal>(larghezza, 0), stile};
}

void TReportWriter::Linea(qreal x1, qreal y1, qreal x2, qreal y2)
{
    registra(OpReport::Linea{QLineF(x1, y1, x2, y2), m_penna});
}

void TReportWriter::Rettangolo(qreal x1, qreal y1, qreal x2, qreal y2)
{
    // Normalized, so the two corners may be given in either order.
    registra(OpReport::Rettangolo{QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized(), m_penna, m_riempimento});
}

void TReportWriter::Immagine(const QRectF &rettangolo, const QImage &immagine, bool mantieniProporzioni)
{
    if (immagine.isNull())
        return;
    registra(OpReport::Immagine{rettangolo.normalized(), immagine, mantieniProporzioni});
}

void TReportWriter::Disegno(const QRectF &rettangolo, const QPicture &disegno, const QRectF &origine)
{
    // An empty source area is dropped here because Riproduci divides by its width and height.
    if (disegno.isNull() || origine.isEmpty())
        return;
    registra(OpReport::Disegno{rettangolo.normalized(), disegno, origine});
}

// ---- Replay --------------------------------------------------------------------------

QString TReportWriter::FamigliaEffettiva(const QString &nome)
{
    const QString n = nome.trimmed().toLower();
    // The documents name the Windows families; the Liberation ones share
    // their metrics, so lines break where the layouts expect them to.
    // "Times New Romans" (sic) is how some layouts spell it.
    if (n.startsWith(QLatin1String("times new roman")) || n == QLatin1String("times"))
        return QStringLiteral("Liberation Serif");
    if (n == QLatin1String("arial narrow"))
        return QStringLiteral("Liberation Sans Narrow");
    if (n == QLatin1String("arial") || n == QLatin1String("tahoma") || n == QLatin1String("ms sans serif")
        || n == QLatin1String("helvetica"))
        return QStringLiteral("Liberation Sans");
    if (n == QLatin1String("courier new") || n == QLatin1String("courier"))
        return QStringLiteral("Liberation Mono");
    // Other names keep their own case and lose only the blanks around them.
    return nome.trimmed();
}

QFont FontSenzaLegature(QFont f)
{
    // Qt 6.4 has no call to turn one font feature off. Its text engine
    // leaves ligatures out of Latin text whenever a letter spacing is set,
    // and a spacing of 100 per cent moves no letter: kerning and widths
    // stay as they were, so nothing laid out breaks differently.
    f.setLetterSpacing(QFont::PercentageSpacing, 100);
    return f;
}

QFont TReportWriter::FontQt(const CarattereReport &c, qreal dpiVoluto, qreal dpiDispositivo)
{
    QFont f(FamigliaEffettiva(c.nome));
    // Sizes of zero or less fall back to 10 points. A 12-point font wanted at 144 dpi on a 96 dpi
    // device then becomes 18 points; with either resolution left at 0 there is no scaling.
    qreal punti = c.punti > 0 ? c.punti : 10;
    // A device turns points into pixels at its own resolution; drawing at
    // another one (the preview's zoom) means asking for proportionally more
    // or fewer points.
    if (dpiVoluto > 0 && dpiDispositivo > 0)
        punti = punti * dpiVoluto / dpiDispositivo;
    f.setPointSizeF(punti);
    f.setBold(c.grassetto);
    f.setItalic(c.corsivo);
    f.setUnderline(c.sottolineato);
    f.setHintingPreference(QFont::PreferNoHinting);
    return FontSenzaLegature(f);
}

// Converts each operation from centimetres to pixels and paints in recording order, so later
// operations cover earlier ones. Text size follows the vertical scale and pen width the horizontal
// one. The painter must already be active; its state is restored at the end.
void TReportWriter::Riproduci(int pagina, QPainter &p, qreal pxCmX, qreal pxCmY) const
{
    const qreal dpiDispositivo = p.device() ? p.device()->logicalDpiY() : 96;
    const auto punto = [&](const QPointF &cm) { return QPointF(cm.x() * pxCmX, cm.y() * pxCmY); };
    const auto rett = [&](const QRectF &cm) { return QRectF(punto(cm.topLeft()), punto(cm.bottomRight())); };

    p.save();
    for (const OperazioneReport &op : operazioni(pagina)) {
        if (const auto *t = std::get_if<OpReport::Testo>(&op)) {
            const QFont font = FontQt(t->carattere, pxCmY * 2.54, dpiDispositivo);
            p.setFont(font);
            p.setPen(t->colore);
            QPointF origine = punto(t->punto);
            // Aligned at drawing time, with the device's own metrics, so a
            // right-aligned amount ends exactly on its edge at any resolution.
            if (t->allineamento != AllineamentoTesto::Sinistra) {
                const qreal larghezza = QFontMetricsF(font, p.device()).horizontalAdvance(t->testo);
                origine.rx() -= t->allineamento == AllineamentoTesto::Centro ? larghezza / 2 : larghezza;
            }
            p.drawText(origine, t->testo);
        } else if (const auto *l = std::get_if<OpReport::Linea>(&op)) {
            p.setPen(penQt(l->penna, pxCmX));
            p.drawLine(QLineF(punto(l->linea.p1()), punto(l->linea.p2())));
        } else if (const auto *r = std::get_if<OpReport::Rettangolo>(&op)) {
            p.setPen(penQt(r->penna, pxCmX));
            // The brush is set for every box, even to none, because the painter would otherwise
            // keep the fill of the previous one.
            p.setBrush(r->riempimento.isValid() ? QBrush(r->riempimento) : QBrush(Qt::NoBrush));
            p.drawRect(rett(r->rettangolo));
        } else if (const auto *i = std::get_if<OpReport::Immagine>(&op)) {
            QRectF destinazione = rett(i->rettangolo);
            if (i->mantieniProporzioni) {
                // A 400 x 200 image in a 100 x 100 box is drawn 100 x 50, centred with 25 free
                // above and below.
                const QSizeF dimensione = QSizeF(i->immagine.size()).scaled(destinazione.size(), Qt::KeepAspectRatio);
                QRectF adattato(QPointF(), dimensione);
                adattato.moveCenter(destinazione.center());
                destinazione = adattato;
            }
            p.drawImage(destinazione, i->immagine);
        } else if (const auto *d = std::get_if<OpReport::Disegno>(&op)) {
            const QRectF destinazione = rett(d->rettangolo);
            // A save of its own, so the shift and scale of this picture do not reach the
            // operations after it.
            p.save();
            p.translate(destinazione.topLeft());
            // A picture replays itself scaled from its own resolution to the
            // device's; the scale to the rectangle is what remains.
            const qreal rapportoX = p.device() ? qreal(d->disegno.logicalDpiX()) / p.device()->logicalDpiX() : 1;
            const qreal rapportoY = p.device() ? qreal(d->disegno.logicalDpiY()) / p.device()->logicalDpiY() : 1;
            // For an area 400 units wide going to 800 pixels, with the picture at 96 dpi and the
            // device at 192, the horizontal factor is 800 / 400 * 0.5 = 1.
            p.scale(destinazione.width() / d->origine.width() * rapportoX,
                    destinazione.height() / d->origine.height() * rapportoY);
            p.translate(-d->origine.topLeft());
            p.drawPicture(0, 0, d->disegno);
            p.restore();
        }
    }
    p.restore();
}

void TReportWriter::Riproduci(int pagina, QPainter &p) const
{
    // 300 dpi gives about 118.1 pixels per centimetre. Each axis is read separately, since a
    // device may have different resolutions for the two.
    const qreal dpiX = p.device() ? p.device()->logicalDpiX() : 96;
    const qreal dpiY = p.device() ? p.device()->logicalDpiY() : 96;
    Riproduci(pagina, p, dpiX / 2.54, dpiY / 2.54);
}

// The caller begins and ends the painter on this same device; newPage() is called between pages
// only, so no blank sheet follows the last.
void TReportWriter::RiproduciTutto(QPainter &p, QPagedPaintDevice &dispositivo) const
{
    for (int i = 0; i < numeroPagine(); ++i) {
        if (i > 0)
            dispositivo.newPage();
        Riproduci(i, p);
    }
}

QSize TReportWriter::DimensioneInPixel(qreal dpi) const
{
    // A4 portrait at 96 dpi is 794 x 1123 pixels, from 793.7 and 1122.5 rounded.
    return QSize(qRound(LarghezzaPagina() / 2.54 * dpi), qRound(AltezzaPagina() / 2.54 * dpi));
}

QImage TReportWriter::ImmaginePagina(int pagina, qreal dpi) const
{
    QImage immagine(DimensioneInPixel(dpi), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and the replay paints no background of its own.
    immagine.fill(Qt::white);
    QPainter p(&immagine);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // The scale comes from dpi, not from the image's own resolution, which is left at its default;
    // FontQt makes up the difference by changing the point size.
    Riproduci(pagina, p, dpi / 2.54, dpi / 2.54);
    return immagine;
}
