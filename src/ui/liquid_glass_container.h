#pragma once

#include "ui/drop_shadow.h"

#include <QWidget>

// A glass surface to put content on: the glass material clipped to a rounded rectangle, with an
// optional light border and lower edge line, and an optional drop shadow. While the shadow shows,
// the contents margins leave room for it; the glass itself is glassRect(), drawn at scale() about
// its centre (1 unless set; the children keep their size).
class LiquidGlassContainer : public QWidget
{
    Q_OBJECT

public:
    explicit LiquidGlassContainer(qreal cornerRadius = 12, bool showBorder = true, bool showShadow = true,
                                  QWidget *parent = nullptr);

    qreal cornerRadius() const { return m_cornerRadius; }
    bool showBorder() const { return m_showBorder; }
    bool showShadow() const { return m_showShadow; }
    void setCornerRadius(qreal cornerRadius);
    void setShowBorder(bool showBorder);
    void setShowShadow(bool showShadow);
    qreal scale() const { return m_scale; }
    void setScale(qreal scale);

    QRectF glassRect() const;
    // The shadow as drawn: black at 0.12 while shown, clear otherwise.
    DropShadow shadow() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateMargins();

    qreal m_cornerRadius;
    bool m_showBorder;
    bool m_showShadow;
    qreal m_scale = 1.0;
};
