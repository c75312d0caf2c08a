#pragma once

#include <QMargins>
#include <QWidget>

// Keyboard focus on the app's own controls, in one place for all of them. attach() gives a
// control a rounded ring, drawn over it while it has the keyboard focus and the app shows focus
// (FocusVisibility: not after a click, again once a key is pressed) instead of the style's
// square rectangle, and makes Enter and Return press a button as Space does. The ring is two
// lines: the accent colour on the control's edge, which stands out from what lies around it, and
// inside it a line in the card colour, which stands out from a fill in the accent colour. The ring
// never covers what the control shows: a control keeps kClearance free inside its edge (a control
// with a layout gets at least that much as the layout's margins; one that paints its own text
// or uses a style sheet's padding keeps it there). The ring follows the control's size; `inset`
// leaves out a margin the control keeps around what it draws (a glow, for instance).
//
//     auto *button = new LiquidGlassButton(...);
//     FocusRing::attach(button, button->cornerRadius() + 2, button->contentsMargins());
class FocusRing : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal kWidth = 2;
    // The room inside a control's edge that its ring takes (its two lines and a pixel's gap).
    static constexpr int kClearance = int(2 * kWidth) + 1;

    // The ring of `control`, created on the first call; later calls change its shape.
    static FocusRing *attach(QWidget *control, qreal cornerRadius, const QMargins &inset = {});
    static FocusRing *of(const QWidget *control);
    // Whether `event` is a press of Enter or Return (on either part of the keyboard), unmodified.
    static bool isEnterPress(const QEvent *event);

    qreal cornerRadius() const { return m_cornerRadius; }
    // The outline of the ring's accent line in the control's coordinates.
    QRectF ringRect() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    FocusRing(QWidget *control, qreal cornerRadius, const QMargins &inset);
    void follow();
    // Widens the control's layout margins to leave the ring's room free.
    void keepLayoutClear();

    QWidget *m_control;
    qreal m_cornerRadius;
    QMargins m_inset;
};
