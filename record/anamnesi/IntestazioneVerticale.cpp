#include "record/anamnesi/IntestazioneVerticale.h"

#include <QPainter>
#include <QStyleOptionHeader>

TIntestazioneVerticale::TIntestazioneVerticale(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("intestazioneVerticale"));
    setDefaultAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    setSectionsClickable(false);
    setHighlightSections(false);
    setFixedHeight(kAltezza);
    // The style's minimum would widen the tick columns past their 20 pixels.
    setMinimumSectionSize(kLarghezzaColonna);
}

QSize TIntestazioneVerticale::sizeHint() const
{
    QSize dimensione = QHeaderView::sizeHint();
    dimensione.setHeight(kAltezza);
    return dimensione;
}

void TIntestazioneVerticale::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    const QString testo = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    if (logicalIndex == 0) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // The background and the frame as every header section has them, with
    // no caption: the caption is written below, turned.
    QStyleOptionHeader opzione;
    initStyleOption(&opzione);
    opzione.rect = rect;
    opzione.section = logicalIndex;
    opzione.text.clear();
    opzione.position = QStyleOptionHeader::Middle;
    style()->drawControl(QStyle::CE_Header, &opzione, painter, this);

    painter->save();
    painter->setClipRect(rect);
    painter->setPen(palette().color(QPalette::ButtonText));
    // The header keeps its height: a caption longer than it is written
    // smaller rather than cut, or "Nonno p." and "Nonna m." would both read
    // "Nonn...".
    const int spazio = rect.height() - 6;
    QFont carattere = font();
    while (QFontMetrics(carattere).horizontalAdvance(testo) > spazio) {
        if (carattere.pointSizeF() > kCorpoMinimo)
            carattere.setPointSizeF(qMax(kCorpoMinimo, carattere.pointSizeF() - 0.5));
        else if (carattere.pointSizeF() <= 0 && carattere.pixelSize() > kCorpoMinimo)
            carattere.setPixelSize(carattere.pixelSize() - 1);
        else
            break;
    }
    painter->setFont(carattere);
    const QFontMetrics metriche(carattere);
    // Turned, the text's height lies across the column: centred there, and
    // starting a few pixels above the bottom so that it reads upward.
    const int x = rect.left() + (rect.width() - metriche.height()) / 2 + metriche.ascent();
    const int y = rect.bottom() - 3;
    painter->translate(x, y);
    painter->rotate(-90);
    painter->drawText(0, 0, metriche.elidedText(testo, Qt::ElideRight, spazio));
    painter->restore();
}
