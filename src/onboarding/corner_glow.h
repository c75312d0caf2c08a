#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// A soft decoration over the top-trailing corner of a card: a circle 150 across, filled with the
// accent colour fading to clear towards its bottom-leading side, at 10 %, moved 50 right and 50
// up from the corner, blurred (radius 20) and cut to the card's rounded rectangle. Follows the
// card's size; takes no clicks.
class CornerGlow : public QWidget
{
public:
    // Lays itself over `card`, whose rounded corners have `cornerRadius`.
    CornerGlow(QWidget *card, qreal cornerRadius);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The glow drawn for an area of that size, made again only when the accent colour or the
    // pixel ratio has changed.
    const QImage &glowImage(QSizeF size, qreal ratio);

    qreal m_cornerRadius;
    QImage m_glow;
    QColor m_glowAccent;
};
