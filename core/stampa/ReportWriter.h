#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPageLayout>
#include <QPicture>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <variant>
#include <vector>

class QFont;
class QPainter;
class QPagedPaintDevice;

// A report drawn in code: the caller moves a cursor and draws in
// centimetres, measured from the top-left corner of the paper; the pages are
// kept in memory as lists of drawing operations and replayed on whatever
// device the report goes to (printer, PDF file, preview), each at its own
// resolution. Nothing is written to disk while the report is drawn.
//
// Positions of text are baselines: a text printed at y sits on y, its
// ascent above it. The cursor (X, Y) follows the same rule.

enum class AllineamentoTesto { Sinistra, Centro, Destra };

// The font as the caller names it. Names of the usual Windows families are
// resolved to the metric-compatible families installed here when drawn.
struct CarattereReport {
    QString nome = QStringLiteral("Times New Roman");
    qreal punti = 10;
    bool grassetto = false;
    bool corsivo = false;
    bool sottolineato = false;
    bool operator==(const CarattereReport &) const = default;
};

// Pen widths are in the writer's pen units, 1/600 of an inch, the dot of
// the laser printers the layouts were drawn for (10 units = 0.42 mm). Width
// 0 is the thinnest line the device can draw.
struct PennaReport {
    QColor colore = Qt::black;
    qreal larghezza = 10;
    Qt::PenStyle stile = Qt::SolidLine;
    bool operator==(const PennaReport &) const = default;
};

namespace OpReport {
// One line of text: anchored at punto (baseline) on its left end, its
// centre or its right end.
struct Testo {
    QPointF punto;
    QString testo;
    CarattereReport carattere;
    QColor colore;
    AllineamentoTesto allineamento = AllineamentoTesto::Sinistra;
};
struct Linea {
    QLineF linea;
    PennaReport penna;
};
// riempimento invalid: not filled. penna.stile Qt::NoPen: no border.
struct Rettangolo {
    QRectF rettangolo;
    PennaReport penna;
    QColor riempimento;
};
struct Immagine {
    QRectF rettangolo;
    QImage immagine;
    bool mantieniProporzioni = true;
};
// Drawing recorded as vectors (a chart's scene): the picture's area
// `origine`, in its own units, scaled into the rectangle.
struct Disegno {
    QRectF rettangolo;
    QPicture disegno;
    QRectF origine;
};
} // namespace OpReport

using OperazioneReport =
    std::variant<OpReport::Testo, OpReport::Linea, OpReport::Rettangolo, OpReport::Immagine, OpReport::Disegno>;

// The font drawing the same letters without ligatures: text drawn into a
// PDF must be found by a search for its words ("Grafico", not "Gra\ufb01co").
// Every report text is drawn so; the chart printout applies it to the
// chart's own texts.
QFont FontSenzaLegature(QFont font);

class TReportWriter
{
public:
    TReportWriter();

    // ---- Document and pages ------------------------------------------------

    // Starts the document over: every page drawn so far is dropped, page 1
    // begins, the cursor goes to the top-left of the printable area.
    void Inizia();
    // Closes the current page and begins the next one.
    void NuovaPagina();
    // Ends the document; drawing afterwards is still recorded on the last page.
    void Termina();
    bool terminato() const { return m_terminato; }
    int numeroPagine() const { return int(m_pagine.size()); }
    // 1-based number of the page being drawn (0 before Inizia).
    int paginaCorrente() const { return int(m_pagine.size()); }
    const std::vector<OperazioneReport> &operazioni(int pagina) const;

    // Title given to the output (the PDF's title, the print job's name).
    void ImpostaTitolo(const QString &titolo) { m_titolo = titolo; }
    QString titolo() const { return m_titolo; }
    // Name proposed (without ".pdf") when the pages go to a PDF file, for a
    // report of one person whose file must not take the place of another's;
    // empty: the title.
    void ImpostaNomeFile(const QString &nome) { m_nomeFile = nome; }
    QString nomeFile() const { return m_nomeFile; }

    // ---- Paper and margins (cm) -----------------------------------------

    // A4; portrait unless asked otherwise. The size holds for every page.
    void ImpostaOrientamento(QPageLayout::Orientation orientamento) { m_orientamento = orientamento; }
    QPageLayout::Orientation orientamento() const { return m_orientamento; }
    QPageLayout layoutPagina() const;
    qreal LarghezzaPagina() const;
    qreal AltezzaPagina() const;

    void ImpostaMargini(qreal sinistro, qreal destro, qreal alto, qreal basso);
    qreal MargineSinistro() const { return m_margini.left(); }
    qreal MargineDestro() const { return m_margini.right(); }
    qreal MargineAlto() const { return m_margini.top(); }
    qreal MargineBasso() const { return m_margini.bottom(); }
    // Page width minus the right margin.
    qreal BordoDestro() const { return LarghezzaPagina() - m_margini.right(); }
    // Page height minus the bottom margin.
    qreal Fondo() const { return AltezzaPagina() - m_margini.bottom(); }

    // ---- Cursor (cm) --------------------------------------------------------

    void VaiA(qreal x, qreal y) { m_x = x; m_y = y; }
    void ImpostaX(qreal x) { m_x = x; }
    void ImpostaY(qreal y) { m_y = y; }
    // Moves down (negative: up) by dy.
    void SpostaY(qreal dy) { m_y += dy; }
    qreal X() const { return m_x; }
    qreal Y() const { return m_y; }
    // Where a carriage return brings X back to; the left margin until set.
    void ImpostaBordoTesto(qreal x) { m_bordoTesto = x; }
    qreal BordoTesto() const;
    // Carriage return: X back to the left edge of the text.
    void ACapo();
    // Line feed: Y down by the line height of the current font.
    void AvanzaRiga();
    // Both.
    void NuovaRiga();

    // ---- Font and text --------------------------------------------------

    void ImpostaCarattere(const CarattereReport &carattere) { m_carattere = carattere; }
    const CarattereReport &carattere() const { return m_carattere; }
    void ImpostaNomeCarattere(const QString &nome) { m_carattere.nome = nome; }
    void ImpostaDimensione(qreal punti) { m_carattere.punti = punti; }
    void ImpostaGrassetto(bool si) { m_carattere.grassetto = si; }
    void ImpostaCorsivo(bool si) { m_carattere.corsivo = si; }
    void ImpostaSottolineato(bool si) { m_carattere.sottolineato = si; }
    void ImpostaColoreTesto(const QColor &colore) { m_coloreTesto = colore; }

    // Width of the text in the current font.
    qreal LarghezzaTesto(const QString &testo) const;
    // Baseline-to-baseline distance of the current font.
    qreal AltezzaRiga() const;
    qreal Ascendente() const;
    qreal Discendente() const;

    // The text at the cursor; X moves to its right end.
    void Stampa(const QString &testo);
    // Stampa, then NuovaRiga.
    void StampaRiga(const QString &testo);
    // The text centred on x (right-aligned to end at x) on the cursor's line;
    // X moves to the text's right end.
    void StampaCentrato(const QString &testo, qreal x);
    void StampaADestra(const QString &testo, qreal x);
    // The text anchored at (x, y); the cursor moves to (right end, y).
    void Testo(qreal x, qreal y, const QString &testo, AllineamentoTesto allineamento = AllineamentoTesto::Sinistra);

    // Breaks the text into lines no wider than larghezza, at blanks where
    // possible, at its own line breaks always; the first line may be given
    // a width of its own (for a text that follows a label on that line).
    QStringList SpezzaInRighe(const QString &testo, qreal larghezza, qreal larghezzaPrimaRiga = -1) const;
    // The text wrapped inside the rectangle, line after line from its top,
    // each aligned within it; lines that would pass the bottom are left out
    // (a rectangle without height grows with the text). The cursor does not
    // move. Returns the height taken.
    qreal TestoInRiquadro(const QRectF &rettangolo, const QString &testo,
                          AllineamentoTesto allineamento = AllineamentoTesto::Sinistra);

    // ---- Lines, boxes and images ------------------------------------------

    void ImpostaPenna(const QColor &colore, qreal larghezza, Qt::PenStyle stile = Qt::SolidLine);
    const PennaReport &penna() const { return m_penna; }
    // Colour the following rectangles are filled with; invalid: not filled.
    void ImpostaRiempimento(const QColor &colore) { m_riempimento = colore; }
    QColor riempimento() const { return m_riempimento; }

    void Linea(qreal x1, qreal y1, qreal x2, qreal y2);
    // Border with the current pen, filled with the current fill colour.
    void Rettangolo(qreal x1, qreal y1, qreal x2, qreal y2);
    // The image scaled into the rectangle, centred in it when its proportions
    // are kept.
    void Immagine(const QRectF &rettangolo, const QImage &immagine, bool mantieniProporzioni = true);
    // The part `origine` of a recorded picture stretched over the rectangle;
    // texts and lines stay vectors on every device.
    void Disegno(const QRectF &rettangolo, const QPicture &disegno, const QRectF &origine);

    // ---- Replay ---------------------------------------------------------------

    // Draws page `pagina` (0-based) with the painter, pixelPerCm device
    // pixels to the centimetre, the paper's corner at the painter's origin.
    void Riproduci(int pagina, QPainter &painter, qreal pixelPerCmX, qreal pixelPerCmY) const;
    // Same at the resolution of the painter's device.
    void Riproduci(int pagina, QPainter &painter) const;
    // Every page on a printer or PDF writer the painter is active on, one
    // device page per report page. The device must print the whole paper
    // (no margins of its own) for positions to hold.
    void RiproduciTutto(QPainter &painter, QPagedPaintDevice &dispositivo) const;
    // The page as a white sheet at dpi pixels per inch.
    QImage ImmaginePagina(int pagina, qreal dpi) const;
    // Pixel size of a page at dpi pixels per inch.
    QSize DimensioneInPixel(qreal dpi) const;

    // The installed family a report font name is drawn with.
    static QString FamigliaEffettiva(const QString &nome);
    // The QFont of a report font, sized for a device of dpiDispositivo that
    // should show it at dpiVoluto.
    static QFont FontQt(const CarattereReport &carattere, qreal dpiVoluto = 0, qreal dpiDispositivo = 0);
    // Centimetres per pen unit.
    static constexpr qreal CmPerUnitaPenna = 2.54 / 600.0;

private:
    void assicuraPagina();
    void registra(OperazioneReport op);

    std::vector<std::vector<OperazioneReport>> m_pagine;
    bool m_terminato = false;
    QString m_titolo;
    QString m_nomeFile;
    QPageLayout::Orientation m_orientamento = QPageLayout::Portrait;
    QMarginsF m_margini{1.0, 1.0, 1.0, 1.0};
    qreal m_x = 0;
    qreal m_y = 0;
    qreal m_bordoTesto = -1;
    CarattereReport m_carattere;
    QColor m_coloreTesto = Qt::black;
    PennaReport m_penna;
    QColor m_riempimento;
};
