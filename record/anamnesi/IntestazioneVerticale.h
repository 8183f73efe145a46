#pragma once
#include <QHeaderView>

// The header of a grid of tick columns too narrow for their captions: from
// the second column on, each caption is written turned a quarter to the
// left, reading upward from the bottom of the header. The first column
// keeps its caption level and centred.
class TIntestazioneVerticale : public QHeaderView
{
    Q_OBJECT
public:
    explicit TIntestazioneVerticale(QWidget *parent = nullptr);

    static constexpr int kAltezza = 56;
    static constexpr int kLarghezzaColonna = 20;
    // The smallest size a long caption is shrunk to before it is cut.
    static constexpr double kCorpoMinimo = 6.0;

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
};
