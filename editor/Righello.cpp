/*
 * Paints a ruler for a text editor and turns mouse drags on it into paragraph formatting. No mark
 * positions are stored: segni reads them from the caret's paragraph whenever they are needed, and
 * origine gives the offset to the ruler's own x. A press picks a mark and remembers it in m_presa,
 * moves and the release pass the pointer to applica, and applica writes the new format into the
 * document. Signals from the editor's caret, scroll bar and document trigger a repaint.
 */
#include "editor/Righello.h"
#include "editor/FormChildEditor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextTable>

Righello::Righello(EditorTesto *editor, QWidget *parent)
    : QWidget(parent), m_editor(editor)
{
    setMouseTracking(false);
    auto aggiorna = [this] { update(); };
    connect(editor, &QTextEdit::cursorPositionChanged, this, aggiorna);
    connect(editor->horizontalScrollBar(), &QScrollBar::valueChanged, this, aggiorna);
    connect(editor->document(), &QTextDocument::contentsChanged, this, aggiorna);
    setToolTip(QStringLiteral("Trascinare i rientri e le tabulazioni; un clic sulla scala aggiunge una tabulazione"));
}

QSize Righello::sizeHint() const { return QSize(200, 24); }

// Using the viewport's x works only if the ruler's left edge lines up with the editor's. With the
// viewport at 1, a margin of 4 and a scroll of 30, the text begins at -25.
double Righello::origine() const
{
    return m_editor->viewport()->x() + m_editor->document()->documentMargin() - m_editor->horizontalScrollBar()->value();
}

Righello::Segni Righello::segni() const
{
    Segni s;
    const QTextCursor c = m_editor->textCursor();
    const QTextBlockFormat f = c.blockFormat();
    const double larghezza = m_editor->larghezzaTesto();
    s.sinistro = f.leftMargin();
    // A hanging first line has a negative indent: margin 40 and indent -20 put the mark at 20.
    s.primaRiga = f.leftMargin() + f.textIndent();
    s.destro = larghezza - f.rightMargin();
    // The order must match tabPositions, because mousePressEvent stores an index into this list
    // and applica uses it on the format's own list.
    for (const QTextOption::Tab &t : f.tabPositions())
        s.tabulazioni.append(t.position);
    if (QTextTable *t = c.currentTable()) {
        const QTextTableCell cella = t->cellAt(c);
        const double margine = m_editor->document()->documentMargin();
        for (int col = 0; col < t->columns(); ++col) {
            const QTextTableCell cc = t->cellAt(cella.row(), col);
            // A merged cell is returned for each column it covers; counting it only at its first
            // column gives it one mark.
            if (cc.column() != col)
                continue;
            // cursorRect is in viewport coordinates, so the scroll is added back and the margin
            // removed to measure from the text's edge.
            const QRect r = m_editor->cursorRect(cc.firstCursorPosition());
            s.colonne.append(r.left() + m_editor->horizontalScrollBar()->value() - margine);
        }
    }
    return s;
}

void Righello::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const double x0 = origine();
    const double mm = m_editor->pixelPerMm();
    const double larghezza = m_editor->larghezzaTesto();
    const QRectF scala(x0, 3, larghezza, height() - 8);
    p.fillRect(scala, Qt::white);
    p.setPen(palette().windowText().color());
    QFont f = font();
    f.setPointSizeF(qMax(6.0, f.pointSizeF() - 2));
    p.setFont(f);
    // One step per millimetre: 20 prints "2", 15 gets a long tick, 16 a short one. The extra half
    // pixel keeps a last mark that rounding would drop.
    for (int i = 0; i * mm <= larghezza + 0.5; ++i) {
        const double x = x0 + i * mm;
        if (i % 10 == 0 && i > 0)
            p.drawText(QRectF(x - 10, scala.top(), 20, scala.height()), Qt::AlignCenter, QString::number(i / 10));
        else if (i % 5 == 0)
            p.drawLine(QPointF(x, scala.center().y() - 3), QPointF(x, scala.center().y() + 3));
        else
            p.drawLine(QPointF(x, scala.center().y() - 1), QPointF(x, scala.center().y() + 1));
    }
    const Segni s = segni();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(200, 200, 200));
    auto triangolo = [&](double x, bool giu) {
        const double y = giu ? 0 : height();
        const double punta = giu ? 7 : height() - 7;
        QPolygonF t;
        t << QPointF(x - 5, y) << QPointF(x + 5, y) << QPointF(x, punta);
        p.drawPolygon(t);
    };
    triangolo(x0 + s.primaRiga, true);
    triangolo(x0 + s.sinistro, false);
    triangolo(x0 + s.destro, false);
    p.setPen(QPen(Qt::black, 2));
    for (double t : s.tabulazioni) {
        const double x = x0 + t;
        p.drawLine(QPointF(x, height() - 9), QPointF(x, height() - 3));
        p.drawLine(QPointF(x, height() - 3), QPointF(x + 5, height() - 3));
    }
    p.setPen(QPen(QColor(80, 80, 80), 1));
    p.setBrush(QColor(120, 120, 120));
    for (double c : s.colonne)
        p.drawRect(QRectF(x0 + c - 2, 4, 4, height() - 10));
}

void Righello::mousePressEvent(QMouseEvent *evento)
{
    const double x = evento->position().x() - origine();
    const double y = evento->position().y();
    const Segni s = segni();
    m_presa = Presa::Nessuna;
    m_fuori = false;
    // Tab stops are tested first, so one lying over an indent mark can still be picked.
    for (int i = 0; i < s.tabulazioni.size(); ++i)
        if (qAbs(s.tabulazioni[i] - x) <= 4) {
            m_presa = Presa::Tab;
            m_tab = i;
            return;
        }
    // Without a first-line indent both marks share the same x, and the half of the ruler pressed
    // decides between them.
    if (qAbs(s.primaRiga - x) <= 5 && y < height() / 2)
        m_presa = Presa::PrimaRiga;
    else if (qAbs(s.sinistro - x) <= 5)
        m_presa = Presa::Sinistro;
    else if (qAbs(s.destro - x) <= 5)
        m_presa = Presa::Destro;
    else if (x > 0 && x < m_editor->larghezzaTesto() && evento->button() == Qt::LeftButton) {
        // A new left tab stop where the scale was clicked.
        QTextCursor c = m_editor->textCursor();
        QTextBlockFormat f = c.blockFormat();
        QList<QTextOption::Tab> tab = f.tabPositions();
        tab.append(QTextOption::Tab(x, QTextOption::LeftTab));
        std::sort(tab.begin(), tab.end(), [](const auto &a, const auto &b) { return a.position < b.position; });
        f.setTabPositions(tab);
        c.setBlockFormat(f);
        update();
    }
}

void Righello::mouseMoveEvent(QMouseEvent *evento)
{
    if (m_presa == Presa::Nessuna)
        return;
    m_fuori = evento->position().y() < -10 || evento->position().y() > height() + 10;
    applica(evento->position().x() - origine(), false);
}

void Righello::mouseReleaseEvent(QMouseEvent *evento)
{
    if (m_presa != Presa::Nessuna)
        applica(evento->position().x() - origine(), true);
    m_presa = Presa::Nessuna;
}

void Righello::applica(double x, bool finale)
{
    const double larghezza = m_editor->larghezzaTesto();
    x = qBound(0.0, x, larghezza);
    QTextCursor c = m_editor->textCursor();
    QTextBlockFormat f = c.blockFormat();
    switch (m_presa) {
    case Presa::PrimaRiga: f.setTextIndent(x - f.leftMargin()); break;
    // At least 10 pixels stay between the two margins: with a width of 600 and a right margin of
    // 50, the left one stops at 540.
    case Presa::Sinistro:
        // The first line keeps its distance from the rest of the paragraph.
        f.setLeftMargin(qMin(x, larghezza - f.rightMargin() - 10));
        break;
    case Presa::Destro: f.setRightMargin(qMax(0.0, larghezza - qMax(x, f.leftMargin() + 10))); break;
    case Presa::Tab: {
        QList<QTextOption::Tab> tab = f.tabPositions();
        // The index dates from the press, so it is checked against the current list. Sorting here
        // would make it name another tab in mid-drag.
        if (m_tab >= 0 && m_tab < tab.size()) {
            // Outside the ruler the tab still follows the pointer until the release, so bringing
            // it back keeps it.
            if (finale && m_fuori)
                tab.removeAt(m_tab);
            else
                tab[m_tab].position = x;
            f.setTabPositions(tab);
        }
        break;
    }
    case Presa::Nessuna: return;
    }
    c.setBlockFormat(f);
    update();
}
