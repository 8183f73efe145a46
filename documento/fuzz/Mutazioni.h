#pragma once
// Shared by the fuzz program and the test run: a small document holding one
// of every element, and the damage done to its bytes.
#include "documento/CampoDocumento.h"
#include "documento/Documento.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>

#include <iterator>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

namespace documento::fuzz {

inline void CostruisciCampione(QTextDocument *doc)
{
    PreparaDocumento(doc);
    QTextCursor c(doc);
    QTextCharFormat grassetto;
    grassetto.setFontWeight(QFont::Bold);
    grassetto.setForeground(Qt::darkRed);
    grassetto.setBackground(Qt::yellow);
    c.insertText(QStringLiteral("Certificato "), grassetto);
    InserisciCampo(c, QStringLiteral("Nome paziente"));
    c.insertText(QStringLiteral(" nato il "), QTextCharFormat());
    InserisciCampo(c, QStringLiteral("Data"));
    QTextBlockFormat centrato;
    centrato.setAlignment(Qt::AlignHCenter);
    centrato.setTabPositions({QTextOption::Tab(40, QTextOption::LeftTab)});
    c.insertBlock(centrato);
    c.insertText(QStringLiteral("Elenco:"));
    QTextListFormat lf;
    lf.setStyle(QTextListFormat::ListDecimal);
    c.insertBlock(QTextBlockFormat());
    c.createList(lf);
    c.insertText(QStringLiteral("uno"));
    c.insertBlock();
    c.insertText(QStringLiteral("due"));
    QTextTableFormat tf;
    tf.setBorder(1);
    tf.setCellPadding(3);
    tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 80),
                                  QTextLength(QTextLength::PercentageLength, 30),
                                  QTextLength(QTextLength::VariableLength, 0)});
    c.insertBlock(QTextBlockFormat());
    QTextTable *t = c.insertTable(3, 3, tf);
    t->mergeCells(0, 0, 1, 2);
    QTextCursor cc = t->cellAt(1, 1).firstCursorPosition();
    InserisciCampo(cc, QStringLiteral("Cognome paziente"));
    QTextTableCellFormat cella;
    cella.setLeftBorder(2);
    cella.setLeftBorderBrush(Qt::blue);
    cella.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    t->cellAt(2, 2).setFormat(cella);
    c = t->lastCursorPosition();
    c.movePosition(QTextCursor::NextBlock);
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(Qt::green);
    doc->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("foto1")), img);
    QTextImageFormat immagine;
    immagine.setName(QStringLiteral("foto1"));
    c.insertImage(immagine);
    QTextBlockFormat interruzione;
    interruzione.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    c.insertBlock(interruzione);
    c.insertText(QStringLiteral("Seconda pagina"));
    QTextBlockFormat riga;
    riga.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
    c.insertBlock(riga);
}

// One random change: bytes overwritten, a cut, a piece repeated or dropped.
inline QByteArray Muta(const QByteArray &originale, QRandomGenerator &g)
{
    QByteArray d = originale;
    const int modo = int(g.bounded(6));
    const int n = int(d.size());
    if (n == 0)
        return d;
    switch (modo) {
    case 0:  // truncated
        d.truncate(int(g.bounded(n)));
        break;
    case 1:  // a few bytes changed
        for (int i = 0, k = 1 + int(g.bounded(8)); i < k; ++i)
            d[int(g.bounded(n))] = char(g.bounded(256));
        break;
    case 2: {  // one byte set to an extreme
        static const char estremi[] = {'\x00', '\x01', '\x7f', '\x80', '\xff'};
        d[int(g.bounded(n))] = estremi[g.bounded(5)];
        break;
    }
    case 3: {  // a piece repeated
        const int da = int(g.bounded(n));
        const int l = 1 + int(g.bounded(qMin(64, n - da)));
        d.insert(int(g.bounded(n)), d.mid(da, l));
        break;
    }
    case 4: {  // a piece removed
        const int da = int(g.bounded(n));
        d.remove(da, 1 + int(g.bounded(qMin(64, n - da))));
        break;
    }
    default: {  // a 32-bit number made huge
        if (n > 4) {
            const int p = int(g.bounded(n - 4));
            d[p] = '\xff'; d[p + 1] = '\xff'; d[p + 2] = char(g.bounded(256)); d[p + 3] = '\x7f';
        }
        break;
    }
    }
    return d;
}

// Pages to start the damage from: what the editor reads from a page of its
// own or of someone else's, lists, tables, pictures and breaks among them.
inline QList<QByteArray> CampioniHtml()
{
    QTextDocument campione;
    CostruisciCampione(&campione);
    return {
        campione.toHtml().toUtf8(),
        "<ul><li>uno<li>due<ul><li>dentro</ul></ul><ol type=a><li>a</ol>",
        "<table border=1 cellpadding=2><tr><td rowspan=2 colspan=2>a<td>b<tr><td>c</table><p>dopo</p>",
        "<p>x<img>y</p><p><img src=\"\" width=30 height=20>z<img src=\"manca.png\"></p>",
        "<h1 style=\"page-break-before:always\">Titolo</h1><hr><pre>a\tb</pre><p align=center><i>c</i></p>",
        "<ol><li><table><tr><td><ul><li>x</ul></td></tr></table></ol>",
        "<ul><li",
    };
}

// Damage that keeps a page a page more often than bytes do: a tag or an
// end tag put anywhere, the page cut short, a piece repeated.
inline QByteArray MutaHtml(const QByteArray &originale, QRandomGenerator &g)
{
    static const char *const pezzi[] = {"<ul>", "<ol>", "<li>", "</li>", "</ul>", "</ol>", "<table>", "<tr>",
                                        "<td>", "</td>", "</table>", "<img>", "<img src=\"\">", "<p>", "</p>",
                                        "<br>", "<hr>", "<b>", "<pre>", "<div>", "</div>", "<th colspan=9>",
                                        "<li value=-5>", "&nbsp;", "<", ">", "<!--", "<span style=\"font-size:0pt\">"};
    QByteArray d = originale;
    switch (g.bounded(3)) {
    case 0: {
        const int volte = 1 + int(g.bounded(4));
        for (int i = 0; i < volte; ++i)
            d.insert(int(g.bounded(d.size() + 1)), pezzi[g.bounded(int(std::size(pezzi)))]);
        break;
    }
    case 1:
        d.truncate(int(g.bounded(d.size() + 1)));
        break;
    default:
        d = Muta(d, g);
        break;
    }
    return d;
}

// Everything the editor writes it must read back: the document saved in
// every format and exported to PDF, and the ".rvf", the page and the text
// read again, our own file with every letter it was given. false with the
// reason when any step fails.
inline bool GiroCompleto(const QTextDocument *doc, const QString &cartella, QString *motivo)
{
    const QDir dir(cartella);
    for (const char *est : {"rvf", "odt", "html", "txt", "pdf"}) {
        const QString file = dir.filePath(QStringLiteral("giro.") + QLatin1String(est));
        QString errore;
        if (!SalvaDocumento(doc, file, &errore)) {
            *motivo = QStringLiteral("salvataggio %1: %2").arg(QLatin1String(est), errore);
            return false;
        }
    }
    for (const char *est : {"rvf", "html", "txt"}) {
        QTextDocument letto;
        QString errore;
        if (!ApriDocumento(&letto, dir.filePath(QStringLiteral("giro.") + QLatin1String(est)), &errore)) {
            *motivo = QStringLiteral("riapertura %1: %2").arg(QLatin1String(est), errore);
            return false;
        }
        if (qstrcmp(est, "rvf") == 0 && letto.toPlainText() != doc->toPlainText()) {
            *motivo = QStringLiteral("riapertura rvf: il testo non è quello salvato");
            return false;
        }
        // What comes back is saved again: a second generation must read too.
        if (!LeggiDocumento(&letto, ScriviDocumento(&letto), &errore)) {
            *motivo = QStringLiteral("secondo salvataggio da %1: %2").arg(QLatin1String(est), errore);
            return false;
        }
    }
    return true;
}

}  // namespace documento::fuzz
