/*
 * Paints a day planner and turns mouse gestures into signals, leaving geometry to m_modello and
 * changes of data to whoever listens. New settings, a new size or new appointments make the model
 * lay out m_pezzi again, and painting, hit tests and drags all work from those pieces. Each piece
 * points back into m_appuntamenti by index, so the two lists have to be renewed together. A press
 * grabs a piece or starts a range of free cells, moves follow it, and the release or the double
 * click emits a request without altering the appointment here.
 */
#include "practice/planner/VistaPlanner.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVarLengthArray>

#include <cmath>

namespace {
// Side of the kind pictures in pixels. The drawing coordinates in immagineTipo are written for a
// 16 by 16 square, so changing this number alone would not scale them.
constexpr int kLatoImmagine = 16;
} // namespace

const QColor &VistaPlanner::coloreOreAttive()
{
    // Delphi's $BDF7FF is blue BD, green F7, red FF.
    static const QColor c(0xFF, 0xF7, 0xBD);
    return c;
}

const QColor &VistaPlanner::coloreInattivo()
{
    static const QColor c(0xC0, 0xC0, 0xC0);
    return c;
}

const QColor &VistaPlanner::coloreElemento()
{
    static const QColor c(0xFF, 0xFF, 0x00);
    return c;
}

const QColor &VistaPlanner::coloreSelezionato()
{
    static const QColor c(0x00, 0xFF, 0x00);
    return c;
}

// The pictures are drawn once, at the first call, and kept for the life of the program. They are
// pixmaps, so that first call has to come after the GUI application object exists.
QPixmap VistaPlanner::immagineTipo(int idTipo)
{
    static const QList<QPixmap> immagini = [] {
        QList<QPixmap> elenco;
        for (int tipo = 1; tipo <= 7; ++tipo) {
            QPixmap pm(kLatoImmagine, kLatoImmagine);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Qt::black, 1));
            switch (tipo) {
            case 1: // Visita: a stethoscope's round head on its tube
                p.setBrush(QColor(0x30, 0x70, 0xD0));
                p.drawEllipse(QRectF(8, 8, 6, 6));
                p.setBrush(Qt::NoBrush);
                // Qt counts arc angles in sixteenths of a degree, counterclockwise from three
                // o'clock. Starting at 180 and sweeping 180 more gives the lower half of the
                // ellipse, a U.
                p.drawArc(QRectF(2, 1, 8, 10), 180 * 16, 180 * 16);
                p.drawLine(QPointF(6, 11), QPointF(9, 11));
                break;
            case 2: // Visita preventiva: a shield
            {
                QPainterPath scudo;
                scudo.moveTo(8, 1);
                scudo.lineTo(14, 3);
                scudo.cubicTo(14, 10, 11, 13, 8, 15);
                scudo.cubicTo(5, 13, 2, 10, 2, 3);
                scudo.closeSubpath();
                p.setBrush(QColor(0x20, 0xA0, 0x40));
                p.drawPath(scudo);
                break;
            }
            case 3: // Visita periodica: a round arrow
                p.setPen(QPen(QColor(0xD0, 0x70, 0x00), 2));
                // From 30 degrees over 300 to 330, which leaves a gap of 60 degrees on the right
                // side of the circle.
                p.drawArc(QRectF(2, 2, 12, 12), 30 * 16, 300 * 16);
                p.setBrush(QColor(0xD0, 0x70, 0x00));
                p.drawPolygon(QPolygonF({QPointF(12, 1), QPointF(15, 6), QPointF(10, 6)}));
                break;
            case 4: // Accertamenti: a test tube
                p.setBrush(QColor(0xC0, 0x20, 0x20));
                p.drawRoundedRect(QRectF(6, 1, 4, 14), 2, 2);
                p.setBrush(Qt::white);
                p.drawRect(QRectF(6, 1, 4, 6));
                break;
            case 5: // Sopralluogo: a small factory
                p.setBrush(QColor(0x80, 0x80, 0x80));
                p.drawPolygon(QPolygonF({QPointF(1, 15), QPointF(1, 7), QPointF(5, 10), QPointF(5, 7), QPointF(9, 10),
                                         QPointF(9, 3), QPointF(13, 3), QPointF(13, 15)}));
                break;
            case 6: // Riunione: two heads
                p.setBrush(QColor(0x70, 0x40, 0xB0));
                p.drawEllipse(QRectF(2, 3, 5, 5));
                p.drawEllipse(QRectF(9, 3, 5, 5));
                // The rectangle reaches down to 19, below the picture's edge, but only its upper
                // half is drawn, from 9 to 14, so the shoulders are not cut.
                p.drawChord(QRectF(1, 9, 7, 10), 0, 180 * 16);
                p.drawChord(QRectF(8, 9, 7, 10), 0, 180 * 16);
                break;
            default: // Altro: a pin
                p.setBrush(QColor(0x20, 0x20, 0x20));
                p.drawEllipse(QRectF(5, 1, 6, 6));
                p.drawLine(QPointF(8, 7), QPointF(8, 15));
                break;
            }
            // Painting ends before the pixmap goes into the list, so no painter is still active on
            // it when it is copied.
            p.end();
            elenco << pm;
        }
        return elenco;
    }();
    // Kinds count from 1 and the list from 0: kind 7 is at index 6, while 0 or 8 gives the null
    // pixmap, which disegnaPezzo takes as no picture to draw.
    return idTipo >= 1 && idTipo <= immagini.size() ? immagini.at(idTipo - 1) : QPixmap();
}

VistaPlanner::VistaPlanner(QWidget *parent) : QWidget(parent)
{
    // Qt no longer clears the background before a paint event, so disegna has to fill the whole
    // area itself, even when there are no columns.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a button show where an item can be stretched.
    setMouseTracking(true);
    setToolTip(QStringLiteral("Doppio click per inserire un appuntamento"));
    setMinimumSize(300, 200);
}

// The area in the given settings does not count, since ricalcola replaces it with the widget's
// size. The chosen cells are dropped because their column and slot numbers may mean another time,
// or nothing, in the new layout.
void VistaPlanner::impostaParametri(const ParametriPlanner &parametri)
{
    m_parametri = parametri;
    m_cellaDa.reset();
    ricalcola();
}

void VistaPlanner::impostaAppuntamenti(const QList<AppuntamentoPlanner> &appuntamenti)
{
    m_appuntamenti = appuntamenti;
    // The held piece is an index into the old m_pezzi, so it cannot outlive the list. A release
    // that comes later finds -1 and moves nothing.
    m_pezzoPreso = -1;
    bool presente = false;
    for (const AppuntamentoPlanner &a : m_appuntamenti)
        presente = presente || a.idAppuntamento == m_selezionato;
    // The selection is kept by id, not by position, so it survives a reload as long as that
    // appointment is still in the list. Zero stands for no selection and needs no signal here.
    if (!presente && m_selezionato) {
        m_selezionato = 0;
        emit selezioneCambiata();
    }
    m_pezzi = m_modello.disponi(m_appuntamenti);
    update();
}

// An id of 0 clears the selection. Choosing an item drops the chosen cells, so that the two kinds
// of selection are not shown together, and choosing the same item again emits nothing.
void VistaPlanner::selezionaAppuntamento(qint64 idAppuntamento)
{
    if (m_selezionato == idAppuntamento)
        return;
    m_selezionato = idAppuntamento;
    if (idAppuntamento)
        m_cellaDa.reset();
    emit selezioneCambiata();
    update();
}

// The slots come in the order of the gesture, not sorted: a drag upward from slot 8 to slot 5
// returns 8 in the cell and 5 beside it. Whoever needs a range takes the minimum and the maximum,
// as disegna does.
std::optional<std::pair<CellaPlanner, int>> VistaPlanner::selezioneCelle() const
{
    if (!m_cellaDa)
        return std::nullopt;
    return std::make_pair(*m_cellaDa, m_slotA);
}

void VistaPlanner::ricalcola()
{
    // The widget's size goes into a copy, so parametri() still returns what the caller set. The
    // model takes the settings before disponi, because the pieces are placed on the new columns
    // and slots.
    ParametriPlanner p = m_parametri;
    p.area = size();
    m_modello.imposta(p);
    m_pezzi = m_modello.disponi(m_appuntamenti);
    update();
}

void VistaPlanner::resizeEvent(QResizeEvent *evento)
{
    QWidget::resizeEvent(evento);
    ricalcola();
}

void VistaPlanner::lampeggia()
{
    m_acceso = !m_acceso;
    QRegion area;
    // Rectangles are rounded outward to whole pixels, so a piece with fractional edges is
    // repainted completely. The union is kept for paintEvent, which compares it with the region it
    // is asked to paint.
    for (const PezzoPlanner &pezzo : std::as_const(m_pezzi))
        if (m_appuntamenti.at(pezzo.indiceAppuntamento).flash)
            area += pezzo.rettangolo.toAlignedRect();
    m_areaLampeggio = area;
    if (!area.isEmpty())
        update(area);
}

QString VistaPlanner::testoElemento(const AppuntamentoPlanner &a, const PezzoPlanner &p, bool compatto)
{
    if (compatto)
        return a.titolo;
    // Gives for example "09:00-09:30 Titolo". The times are those of the whole appointment, not of
    // the piece, so each piece of one that runs over several days shows the same hours. The three
    // values are put in by a single arg call, so a "%1" inside a title stays as it is.
    return QStringLiteral("%1-%2 %3")
        .arg(a.inizio.time().toString(QStringLiteral("HH:mm")), a.fine.time().toString(QStringLiteral("HH:mm")), a.titolo);
}

// The blink's white wins over the selection's green, so a selected item that flashes still blinks.
// Print ignores both and uses the plain item colour.
void VistaPlanner::disegnaPezzo(QPainter &p, const PezzoPlanner &pezzo, bool stampa) const
{
    const AppuntamentoPlanner &a = m_appuntamenti.at(pezzo.indiceAppuntamento);
    QColor sfondo = !stampa && a.idAppuntamento == m_selezionato ? coloreSelezionato() : coloreElemento();
    // The blink's dark phase shows the item in white, its frame kept.
    if (!stampa && a.flash && !m_acceso)
        sfondo = Qt::white;
    const QRectF r = pezzo.rettangolo.adjusted(1, 0, -1, 0);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(sfondo);
    p.drawRect(r);
    QRectF testo = r.adjusted(3, 1, -2, -1);
    const QPixmap immagine = immagineTipo(a.idTipo);
    // The picture needs a piece at least 16 high and more than 32 wide, or it would leave no room
    // for the text. With the left edge at 100 it is drawn from 102 to 118 and the text starts at
    // 121 instead of 103.
    if (!immagine.isNull() && r.height() >= kLatoImmagine && r.width() > 2 * kLatoImmagine) {
        p.drawPixmap(QPointF(r.left() + 2, r.top() + 2), immagine);
        testo.setLeft(testo.left() + kLatoImmagine + 2);
    }
    p.setPen(Qt::black);
    QString riga = testoElemento(a, pezzo, m_modello.compatto());
    if (!a.testo.isEmpty())
        riga += QLatin1Char('\n') + a.testo;
    p.drawText(testo, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, riga);
}

// Draws from back to front: background, columns, chosen cells, grid, texts, completion bars,
// items, drag outline. A later layer covers an earlier one, so the order matters. Coordinates are
// the model's in print too, so fitting them to a page is up to the caller's painter.
void VistaPlanner::disegna(QPainter &p, bool stampa) const
{
    const ParametriPlanner &par = m_modello.parametri();
    const QRectF tutto(QPointF(0, 0), par.area);
    const QColor linee = stampa ? QColor(Qt::black) : coloreInattivo();
    const QColor oreAttive = stampa ? QColor(Qt::white) : coloreOreAttive();
    p.fillRect(tutto, stampa ? QColor(Qt::white) : palette().color(QPalette::Window));

    const QList<ColonnaPlanner> &colonne = m_modello.colonne();
    const double altezzaSlot = m_modello.altezzaSlot();
    const int slot = m_modello.numeroSlot();
    // Without columns only the background is painted. The calls to first() and last() below need
    // at least one.
    if (colonne.isEmpty())
        return;
    const double cima = ModelloPlanner::kAltezzaIntestazione;
    const double fondo = colonne.first().rettangolo.bottom();

    // Cells: one fill per column, then the lines across all of them.
    for (const ColonnaPlanner &c : colonne)
        p.fillRect(c.rettangolo, c.inattiva && !stampa ? coloreInattivo() : oreAttive);
    if (!stampa)
        if (const auto sel = selezioneCelle()) {
            // The range may have been dragged upward, so the slots are sorted before the rectangle
            // is stretched from the top of the first to the bottom of the last.
            const int da = std::min(sel->first.slot, sel->second), a = std::max(sel->first.slot, sel->second);
            QRectF r = m_modello.rettangoloCella(sel->first.colonna, da);
            r.setBottom(m_modello.rettangoloCella(sel->first.colonna, a).bottom());
            p.fillRect(r, palette().color(QPalette::Highlight));
        }
    // A pen of width 0 stays one device pixel wide under any scale, so the grid does not thicken
    // when the painter is scaled.
    p.setPen(QPen(linee, 0));
    // Room for 256 lines without using the heap; beyond that the array grows by itself. With 48
    // slots and 7 columns there are 49 + 7 + 1 = 57.
    QVarLengthArray<QLineF, 256> righe;
    const double sinistra = ModelloPlanner::kLarghezzaOre;
    const double destra = colonne.last().rettangolo.right();
    for (int s = 0; s <= slot; ++s)
        righe.append(QLineF(0, cima + s * altezzaSlot, destra, cima + s * altezzaSlot));
    for (const ColonnaPlanner &c : colonne)
        righe.append(QLineF(c.rettangolo.left(), 0, c.rettangolo.left(), fondo));
    // The closing line is one pixel inside the right edge, where it is still visible if the
    // columns end at the widget's border.
    righe.append(QLineF(destra - 1, 0, destra - 1, fondo));
    p.drawLines(righe.constData(), int(righe.size()));

    // Hours on the left, headers on top.
    p.setPen(Qt::black);
    // An hour label needs 14 pixels, so low slots share one: at a height of 5 the result is 3, a
    // label every third slot, while at 20 it is 1 and every slot has its own.
    const int ogniQuanti = std::max(1, int(std::ceil(14 / altezzaSlot)));
    for (int s = 0; s < slot; s += ogniQuanti)
        p.drawText(QRectF(2, cima + s * altezzaSlot, sinistra - 4, std::max(altezzaSlot, 14.0)), Qt::AlignRight | Qt::AlignTop,
                   m_modello.oraSlot(s).toString(QStringLiteral("HH:mm")));
    for (int i = 0; i < colonne.size(); ++i) {
        const QRectF &c = colonne.at(i).rettangolo;
        p.drawText(QRectF(c.left() + 2, 0, c.width() - 4, cima), Qt::AlignCenter | Qt::TextWordWrap, m_modello.intestazione(i));
    }
    p.drawLine(QLineF(0, cima - 1, destra, cima - 1));

    // Completion bar: the share of the shown hours booked in each column.
    if (par.barraCompletamento)
        for (int i = 0; i < colonne.size(); ++i) {
            const QRectF piede = m_modello.rettangoloPiede(i).adjusted(2, 3, -2, -3);
            // The share multiplies the inner width of the frame, so 0.25 over 80 pixels fills 20.
            // It has to lie between 0 and 1 for the bar to stay inside.
            const double quota = m_modello.completamento(i, m_appuntamenti);
            p.setPen(QPen(linee, 0));
            p.setBrush(Qt::white);
            p.drawRect(piede);
            p.fillRect(QRectF(piede.left(), piede.top(), piede.width() * quota, piede.height()),
                       stampa ? QColor(Qt::gray) : QColor(0x30, 0x90, 0xE0));
        }

    for (const PezzoPlanner &pezzo : m_pezzi)
        disegnaPezzo(p, pezzo, stampa);

    // The item being dragged, where it would land.
    if (!stampa && m_trascinato && m_pezzoPreso >= 0) {
        const PezzoPlanner &pezzo = m_pezzi.at(m_pezzoPreso);
        // The outline moves by as much as the mouse has moved since the press: from (120, 200) to
        // (150, 260) it shifts by 30 and 60. It follows the pointer freely; the real destination
        // is worked out at release.
        QRectF r = pezzo.rettangolo.translated(m_trascina - m_presa);
        if (m_ridimensiona) {
            r = pezzo.rettangolo;
            // When stretching, only the lower edge follows the mouse, and it stops 2 pixels below
            // the top so that the outline never turns over.
            r.setBottom(std::max(r.top() + 2, r.bottom() + m_trascina.y() - m_presa.y()));
        }
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    }
}

// The short way is taken only if the region is exactly the blink's. If Qt has merged another
// update into the same event the regions differ and everything is painted, as it is during a drag,
// whose outline disegnaPezzo does not draw.
void VistaPlanner::paintEvent(QPaintEvent *evento)
{
    QPainter p(this);
    const QRect zona = evento->rect();
    // A blink repaints only its items: the rest of the planner stays as it
    // was painted, so only the items under the area are drawn again.
    if (zona != rect() && !m_trascinato && !zona.isEmpty() && evento->region() == m_areaLampeggio) {
        // The clip keeps a piece that only touches the region from painting over what lies outside
        // it.
        p.setClipRegion(evento->region());
        for (const PezzoPlanner &pezzo : std::as_const(m_pezzi))
            if (evento->region().intersects(pezzo.rettangolo.toAlignedRect()))
                disegnaPezzo(p, pezzo, false);
        return;
    }
    disegna(p, false);
}

void VistaPlanner::mousePressEvent(QMouseEvent *evento)
{
    if (evento->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(evento);
    const QPointF punto = evento->position();
    const int k = ModelloPlanner::pezzoIn(m_pezzi, punto);
    m_trascinato = false;
    if (k >= 0) {
        m_pezzoPreso = k;
        // m_presa stays at the point of the press while m_trascina follows the mouse; their
        // difference is the movement.
        m_presa = m_trascina = punto;
        const PezzoPlanner &pezzo = m_pezzi.at(k);
        m_ridimensiona = suBordoInferiore(pezzo, punto);
        // Called once m_pezzoPreso and m_ridimensiona are set, since with a held piece the
        // pointer's shape depends on them alone.
        aggiornaCursore(punto);
        m_cellaDa.reset();
        selezionaAppuntamento(m_appuntamenti.at(m_pezzi.at(k).indiceAppuntamento).idAppuntamento);
        return;
    }
    m_pezzoPreso = -1;
    selezionaAppuntamento(0);
    // A point outside the cells gives no value, and then no range is started and later moves do
    // nothing.
    m_cellaDa = m_modello.cellaIn(punto);
    m_slotA = m_cellaDa ? m_cellaDa->slot : -1;
    update();
}

// With the lower edge at 300 and a band of 4, the points from 296 down to the edge stretch the
// item; higher up it is moved.
bool VistaPlanner::suBordoInferiore(const PezzoPlanner &pezzo, const QPointF &punto)
{
    // A piece that goes on into the next day has its end elsewhere.
    return !pezzo.continuaDopo && pezzo.rettangolo.contains(punto)
           && punto.y() >= pezzo.rettangolo.bottom() - kBandaRidimensiona;
}

void VistaPlanner::aggiornaCursore(const QPointF &punto)
{
    // While an item is held, what it is being done to decides.
    bool bordo = m_ridimensiona;
    if (m_pezzoPreso < 0) {
        const int k = ModelloPlanner::pezzoIn(m_pezzi, punto);
        bordo = k >= 0 && suBordoInferiore(m_pezzi.at(k), punto);
    }
    if (bordo)
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
}

void VistaPlanner::mouseMoveEvent(QMouseEvent *evento)
{
    const QPointF punto = evento->position();
    if (!(evento->buttons() & Qt::LeftButton)) {
        aggiornaCursore(punto);
        return;
    }
    if (m_pezzoPreso >= 0) {
        m_trascina = punto;
        // A press becomes a drag from 4 pixels of movement, horizontal and vertical added: 2 and 1
        // are still a click, 3 and 1 are not. Once it has begun it stays a drag, even if the mouse
        // comes back to where it started.
        m_trascinato = m_trascinato || (punto - m_presa).manhattanLength() >= 4;
        update();
    } else if (m_cellaDa) {
        // The chosen cells stay in the column where the choice began.
        const QRectF colonna = m_modello.colonne().at(m_cellaDa->colonna).rettangolo;
        // The column's centre stands in for the mouse's x, and y is held inside the column, so a
        // pointer beyond the edges still picks the first or last slot. The pixel taken off the
        // bottom keeps the point within the last slot.
        const auto cella = m_modello.cellaIn(QPointF(colonna.center().x(), std::clamp(punto.y(), colonna.top(), colonna.bottom() - 1)));
        if (cella && cella->slot != m_slotA) {
            m_slotA = cella->slot;
            update();
        }
    }
}

void VistaPlanner::mouseReleaseEvent(QMouseEvent *evento)
{
    if (evento->button() != Qt::LeftButton || m_pezzoPreso < 0)
        return;
    // The gesture's state is copied and cleared before the signal goes out, so a listener that
    // reloads the appointments does not find a drag still going on.
    const int preso = m_pezzoPreso;
    const bool trascinato = m_trascinato;
    m_pezzoPreso = -1;
    m_trascinato = false;
    const bool ridimensiona = m_ridimensiona;
    m_ridimensiona = false;
    aggiornaCursore(evento->position());
    update();
    if (!trascinato)
        return;
    // Taken by value: a listener may replace m_appuntamenti while the signal is being handled, and
    // a reference into the list would then dangle.
    const AppuntamentoPlanner a = m_appuntamenti.at(m_pezzi.at(preso).indiceAppuntamento);
    const auto dove = ridimensiona ? m_modello.nuovaFine(a, m_presa, evento->position())
                                   : m_modello.destinazione(a, m_presa, evento->position());
    // An item dropped where there is no valid destination, or back on its own time and resource,
    // asks for no change.
    if (dove && (dove->inizio != a.inizio || dove->fine != a.fine || dove->idRisorsa != a.idRisorsa))
        emit spostaAppuntamento(a, *dove);
}

void VistaPlanner::mouseDoubleClickEvent(QMouseEvent *evento)
{
    if (evento->button() != Qt::LeftButton)
        return;
    const QPointF punto = evento->position();
    const int k = ModelloPlanner::pezzoIn(m_pezzi, punto);
    // Any hold is dropped, so the release that ends the double click moves nothing.
    m_pezzoPreso = -1;
    m_trascinato = false;
    if (k >= 0) {
        emit apriAppuntamento(m_appuntamenti.at(m_pezzi.at(k).indiceAppuntamento).idAppuntamento);
        return;
    }
    const auto cella = m_modello.cellaIn(punto);
    if (!cella)
        return;
    // The cells chosen before, when the click falls in them; otherwise the
    // one under the mouse.
    int da = cella->slot, a = cella->slot;
    if (m_cellaDa && m_cellaDa->colonna == cella->colonna) {
        const int s1 = std::min(m_cellaDa->slot, m_slotA), s2 = std::max(m_cellaDa->slot, m_slotA);
        if (cella->slot >= s1 && cella->slot <= s2) {
            da = s1;
            a = s2;
        }
    }
    // The range runs from the start of the first slot to the end of the last, so a single cell
    // gives an appointment one slot long and slots 4 to 6 give three.
    emit nuovoAppuntamento(m_modello.inizioCella(cella->colonna, da), m_modello.fineCella(cella->colonna, a),
                           m_modello.colonne().at(cella->colonna).idRisorsa);
}
