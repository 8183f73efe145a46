#pragma once
// Shared by the fuzz program and the test run: a small document holding one
// of every element, and the damage done to its bytes.
#include "documento/CampoDocumento.h"
#include "documento/Documento.h"

#include <QByteArray>
#include <QImage>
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

}  // namespace documento::fuzz
