/*
 * Supplies the picture for a toolbar command, given the action's object name. IconaComando first
 * asks the desktop's icon theme; when the theme has nothing for the name, disegna paints a picture
 * on a transparent 20 by 20 pixmap, using small helpers for sheets, grids, letters, lines and
 * arrows. The helpers share one QPainter and leave their pen, brush and font set on it, so what is
 * drawn next either sets its own or relies on what was left. A name that neither path knows gives
 * an empty icon.
 */
#include "editor/Icone.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
const QColor kInchiostro(40, 40, 40);
const QColor kBlu(40, 90, 170);

// Each line is 4 pixels below the one before, so four pairs land at y = 4, 8, 12 and 16; a fifth
// would fall at 20, on the pixmap's lower edge. The ink pen stays set afterwards, and the list
// icons use it for their digits and dots.
void righe(QPainter &p, const QList<QPair<int, int>> &estremi)
{
    // Horizontal lines of text, one per pair (start, end), from y = 4 down.
    p.setPen(QPen(kInchiostro, 1.5));
    int y = 4;
    for (const auto &[a, b] : estremi) {
        p.drawLine(QPointF(a, y), QPointF(b, y));
        y += 4;
    }
}

// Draws three rows by three columns inside a frame from (2, 3) to (17, 16). The brush is cleared
// so that the cells stay transparent, which means a caller that wants a filled shape on top must
// set its brush after this call.
void griglia(QPainter &p, Qt::PenStyle stile = Qt::SolidLine)
{
    p.setPen(QPen(kInchiostro, 1, stile));
    p.setBrush(Qt::NoBrush);
    p.drawRect(2, 3, 15, 13);
    p.drawLine(2, 8, 17, 8);
    p.drawLine(2, 12, 17, 12);
    p.drawLine(7, 3, 7, 16);
    p.drawLine(12, 3, 12, 16);
}

// The font's pixel size is punti + 2, so the default 12 gives 14 pixels. The text box is 18 pixels
// tall, not 20, which centres the letter at y = 9 and leaves more room below it for the colour
// bar.
void lettera(QPainter &p, const QString &testo, bool grassetto, bool corsivo, bool sottolineato, int punti = 12)
{
    QFont f(QStringLiteral("Liberation Serif"));
    f.setPixelSize(punti + 2);
    f.setBold(grassetto);
    f.setItalic(corsivo);
    f.setUnderline(sottolineato);
    p.setFont(f);
    p.setPen(kInchiostro);
    p.drawText(QRect(0, 0, 20, 18), Qt::AlignCenter, testo);
}

// x is the left edge of a sheet 12 pixels wide and 15 high, with its top right corner folded over
// 4 pixels. The white fill hides whatever lies underneath, so the order of calls decides which
// sheet is in front.
void pagina(QPainter &p, int x = 4)
{
    p.setPen(QPen(kInchiostro, 1));
    p.setBrush(Qt::white);
    QPolygon foglio;
    foglio << QPoint(x, 2) << QPoint(x + 8, 2) << QPoint(x + 12, 6) << QPoint(x + 12, 17) << QPoint(x, 17);
    p.drawPolygon(foglio);
    p.drawLine(x + 8, 2, x + 8, 6);
    p.drawLine(x + 8, 6, x + 12, 6);
}

void piu(QPainter &p, int x, int y, const QColor &colore = QColor(20, 140, 40))
{
    p.setPen(QPen(colore, 2));
    p.drawLine(x - 3, y, x + 3, y);
    p.drawLine(x, y - 3, x, y + 3);
}

void croce(QPainter &p, int x, int y)
{
    p.setPen(QPen(QColor(190, 30, 30), 2));
    p.drawLine(x - 3, y - 3, x + 3, y + 3);
    p.drawLine(x - 3, y + 3, x + 3, y - 3);
}

void lente(QPainter &p)
{
    p.setPen(QPen(kInchiostro, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8, 8), 5, 5);
    p.drawLine(12, 12, 17, 17);
}

// The two arcs mirror each other about x = 10: each x of one is 20 minus the matching x of the
// other, for example 5 and 15, or 17 and 3. A change to one curve needs the mirrored change in the
// other.
void freccia(QPainter &p, bool indietro)
{
    p.setPen(QPen(kBlu, 2));
    p.setBrush(Qt::NoBrush);
    QPainterPath arco;
    if (indietro) {
        arco.moveTo(5, 8);
        arco.cubicTo(9, 2, 17, 5, 15, 14);
    } else {
        arco.moveTo(15, 8);
        arco.cubicTo(11, 2, 3, 5, 5, 14);
    }
    p.drawPath(arco);
    const int x = indietro ? 5 : 15;
    const int verso = indietro ? 1 : -1;
    p.drawLine(x, 8, x + verso * 4, 8);
    p.drawLine(x, 8, x, 4);
}

// The first matching name wins and paints on the caller's painter; the result tells whether the
// name was known. Coordinates assume the 20 pixel square made by IconaComando.
bool disegna(QPainter &p, const QString &n)
{
    if (n == "ActionNuovo" || n == "ActionNuova") {
        pagina(p);
    } else if (n == "ActionApri") {
        p.setPen(QPen(kInchiostro, 1));
        p.setBrush(QColor(235, 200, 90));
        p.drawRect(2, 5, 15, 11);
        p.drawRect(2, 3, 6, 2);
    } else if (n == "ActionSalva" || n == "ActionSalvaConNome") {
        p.setPen(QPen(kInchiostro, 1));
        p.setBrush(kBlu);
        p.drawRect(2, 2, 15, 15);
        p.setBrush(Qt::white);
        p.drawRect(5, 2, 9, 6);
        p.drawRect(5, 11, 9, 6);
    } else if (n == "ActionStampa" || n == "ActionAnteprima") {
        p.setPen(QPen(kInchiostro, 1));
        p.setBrush(Qt::white);
        p.drawRect(5, 2, 9, 6);
        p.setBrush(QColor(170, 170, 170));
        p.drawRect(2, 8, 15, 6);
        p.setBrush(Qt::white);
        p.drawRect(5, 12, 9, 5);
    } else if (n == "ActionTaglia") {
        p.setPen(QPen(kInchiostro, 1.5));
        p.drawLine(6, 2, 13, 12);
        p.drawLine(13, 2, 6, 12);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(5, 15), 2.5, 2.5);
        p.drawEllipse(QPointF(14, 15), 2.5, 2.5);
    } else if (n == "ActionCopia") {
        pagina(p, 2);
        pagina(p, 6);
    } else if (n == "ActionIncolla") {
        p.setPen(QPen(kInchiostro, 1));
        p.setBrush(QColor(200, 150, 90));
        p.drawRect(3, 3, 12, 14);
        p.setBrush(QColor(120, 120, 120));
        p.drawRect(6, 1, 6, 3);
        pagina(p, 8);
    } else if (n == "ActionTrova") {
        lente(p);
    } else if (n == "ActionTrovaSuccessivo") {
        lente(p);
        p.setPen(QPen(kBlu, 2));
        p.drawLine(13, 3, 18, 3);
        p.drawLine(16, 1, 18, 3);
    } else if (n == "ActionSostituisci") {
        lettera(p, QStringLiteral("a\u2192b"), true, false, false, 9);
    } else if (n == "ActionAnnulla") {
        freccia(p, true);
    } else if (n == "ActionRipeti") {
        freccia(p, false);
    } else if (n == "ActionInserisciTabella") {
        griglia(p);
    } else if (n == "ActionProprietaTabella") {
        griglia(p);
        p.setBrush(kBlu);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(15, 15), 3.5, 3.5);
    } else if (n == "ActionIngrandisci") {
        lettera(p, QStringLiteral("A+"), true, false, false, 11);
    } else if (n == "ActionRiduci") {
        lettera(p, QStringLiteral("A-"), false, false, false, 9);
    } else if (n == "ActionGrassetto") {
        lettera(p, QStringLiteral("G"), true, false, false);
    } else if (n == "ActionCorsivo") {
        lettera(p, QStringLiteral("C"), false, true, false);
    } else if (n == "ActionSottolineato") {
        lettera(p, QStringLiteral("S"), false, false, true);
    } else if (n == "ActionAllineaSinistra") {
        righe(p, {{2, 17}, {2, 12}, {2, 17}, {2, 10}});
    } else if (n == "ActionCentra") {
        righe(p, {{2, 17}, {5, 14}, {2, 17}, {6, 13}});
    } else if (n == "ActionAllineaDestra") {
        righe(p, {{2, 17}, {7, 17}, {2, 17}, {9, 17}});
    } else if (n == "ActionGiustifica") {
        righe(p, {{2, 17}, {2, 17}, {2, 17}, {2, 17}});
    } else if (n == "ActionNumerazione") {
        // The lines sit at y = 4, 8 and 12, and the 6 pixel boxes below start at 1, 5 and 9, so
        // each digit is centred on its line.
        righe(p, {{8, 17}, {8, 17}, {8, 17}});
        QFont f;
        f.setPixelSize(5);
        p.setFont(f);
        p.drawText(QRect(1, 1, 6, 6), Qt::AlignCenter, QStringLiteral("1"));
        p.drawText(QRect(1, 5, 6, 6), Qt::AlignCenter, QStringLiteral("2"));
        p.drawText(QRect(1, 9, 6, 6), Qt::AlignCenter, QStringLiteral("3"));
    } else if (n == "ActionPuntiElenco") {
        righe(p, {{8, 17}, {8, 17}, {8, 17}});
        p.setBrush(kInchiostro);
        for (int y : {4, 8, 12})
            p.drawEllipse(QPointF(4, y), 1.5, 1.5);
    } else if (n == "ActionRiduciRientro" || n == "ActionAumentaRientro") {
        // The middle two lines start at x = 9 to leave room for the arrow at y = 10. Its shaft
        // runs from 2 to 7 either way; only the head moves, with its tip at 7 to increase and at 2
        // to decrease.
        righe(p, {{2, 17}, {9, 17}, {9, 17}, {2, 17}});
        p.setPen(QPen(kBlu, 1.5));
        const bool aumenta = n == "ActionAumentaRientro";
        p.drawLine(2, 10, 7, 10);
        p.drawLine(aumenta ? 7 : 2, 10, aumenta ? 5 : 4, 8);
        p.drawLine(aumenta ? 7 : 2, 10, aumenta ? 5 : 4, 12);
    } else if (n == "ActionColoreTesto" || n == "ActionColoreSfondo") {
        const bool sfondo = n == "ActionColoreSfondo";
        // The highlight has to be painted before the letter, or it would cover it.
        if (sfondo)
            p.fillRect(QRect(3, 1, 14, 13), QColor(255, 235, 80));
        lettera(p, QStringLiteral("A"), true, false, false, 11);
        p.fillRect(QRect(2, 15, 16, 4), sfondo ? QColor(255, 210, 0) : QColor(210, 20, 20));
    } else if (n == "ActionUnisciCelle") {
        p.setPen(QPen(kInchiostro, 1));
        p.drawRect(2, 5, 15, 9);
        p.setPen(QPen(kBlu, 1.5));
        p.drawLine(4, 9, 15, 9);
        p.drawLine(4, 9, 6, 7);
        p.drawLine(15, 9, 13, 7);
    } else if (n == "ActionDividiCelle") {
        p.setPen(QPen(kInchiostro, 1));
        p.drawRect(2, 5, 15, 9);
        p.drawLine(9, 5, 9, 14);
    } else if (n == "ActionMostraGriglia") {
        griglia(p, Qt::DotLine);
    } else if (n == "ActionRigaSopra" || n == "ActionRigaSotto" || n == "ActionColonnaSinistra"
               || n == "ActionColonnaDestra") {
        griglia(p);
        if (n == "ActionRigaSopra")
            piu(p, 15, 4);
        else if (n == "ActionRigaSotto")
            piu(p, 15, 15);
        else if (n == "ActionColonnaSinistra")
            piu(p, 4, 15);
        else
            piu(p, 15, 15);
    } else if (n == "ActionEliminaRighe" || n == "ActionEliminaColonne") {
        griglia(p);
        croce(p, 14, 14);
    } else if (n == "ActionCelleInAlto" || n == "ActionCelleAlCentro" || n == "ActionCelleInBasso") {
        p.setPen(QPen(kInchiostro, 1));
        p.drawRect(2, 2, 15, 15);
        const int y = n == "ActionCelleInAlto" ? 5 : n == "ActionCelleAlCentro" ? 9 : 14;
        p.setPen(QPen(kBlu, 2));
        // The prefix lets in every name beginning with ActionBordo. ActionNessunBordo matches none
        // of the four tests below, so it keeps just the dotted frame, while ActionTuttiBordi
        // passes them all.
        p.drawLine(5, y, 14, y);
    } else if (n.startsWith(QLatin1String("ActionBordo")) || n == "ActionTuttiBordi" || n == "ActionNessunBordo") {
        p.setPen(QPen(QColor(150, 150, 150), 1, Qt::DotLine));
        p.drawRect(3, 3, 13, 13);
        p.setPen(QPen(kInchiostro, 2));
        if (n == "ActionBordoSinistra" || n == "ActionTuttiBordi")
            p.drawLine(3, 3, 3, 16);
        if (n == "ActionBordoDestra" || n == "ActionTuttiBordi")
            p.drawLine(16, 3, 16, 16);
        if (n == "ActionBordoAlto" || n == "ActionTuttiBordi")
            p.drawLine(3, 3, 16, 3);
        if (n == "ActionBordoBasso" || n == "ActionTuttiBordi")
            p.drawLine(3, 16, 16, 16);
    } else if (n == "InserisciCampo") {
        lettera(p, QStringLiteral("\u00AB\u00BB"), true, false, false, 11);
    } else {
        return false;
    }
    return true;
}
} // namespace

QIcon IconaComando(const QString &azione)
{
    // Built once, on the first call. Commands left out, such as the table ones, go straight to the
    // drawing; each name listed here also has a branch in disegna, so it still gets a picture
    // under a theme that lacks it.
    static const QHash<QString, QString> tema = {
        {"ActionNuovo", "document-new"},       {"ActionApri", "document-open"},
        {"ActionSalva", "document-save"},      {"ActionStampa", "document-print"},
        {"ActionTaglia", "edit-cut"},          {"ActionCopia", "edit-copy"},
        {"ActionIncolla", "edit-paste"},       {"ActionTrova", "edit-find"},
        {"ActionSostituisci", "edit-find-replace"}, {"ActionAnnulla", "edit-undo"},
        {"ActionRipeti", "edit-redo"},         {"ActionGrassetto", "format-text-bold"},
        {"ActionCorsivo", "format-text-italic"}, {"ActionSottolineato", "format-text-underline"},
        {"ActionAllineaSinistra", "format-justify-left"}, {"ActionCentra", "format-justify-center"},
        {"ActionAllineaDestra", "format-justify-right"}, {"ActionGiustifica", "format-justify-fill"},
        {"ActionRiduciRientro", "format-indent-less"}, {"ActionAumentaRientro", "format-indent-more"},
    };
    const QString nomeTema = tema.value(azione);
    if (!nomeTema.isEmpty() && QIcon::hasThemeIcon(nomeTema))
        return QIcon::fromTheme(nomeTema);
    QPixmap immagine(20, 20);
    // A new pixmap has undefined contents, so it must be cleared before painting.
    immagine.fill(Qt::transparent);
    QPainter p(&immagine);
    p.setRenderHint(QPainter::Antialiasing);
    if (!disegna(p, azione))
        return QIcon();
    // Painting has to finish before the pixmap is handed to the icon.
    p.end();
    return QIcon(immagine);
}
