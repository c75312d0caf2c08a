#pragma once

#include "support/drawn_contrast.h"
#include "ui/focus_ring.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QString>
#include <QTest>
#include <QWidget>

#include <cstdlib>

// What the focus ring of a control looks like on the screen, read from grabs of the whole screen
// (the X server's pixels, frames, neighbours and all).

// The ring of the focused control on the screen: across the control's left edge (or, for a link
// set in a line of text, whose neighbours' letters come up to its sides, across its top edge), a
// grab of the whole screen shows the ring's accent line on the control's edge standing out at
// least 3:1 from what lies around the control, and a line of the ring standing out as much from
// what the control fills inside it (an accent-filled button's fill included). The accent line is
// looked for where the ring draws it, pixel by pixel: a control's own edge beside it (a fill that
// begins a pixel in, a border) is no ring. Each look is where the control is then: a control
// still being laid out moves while it is looked at.
inline bool ringIsSeen(QWidget *control)
{
    const FocusRing *ring = FocusRing::of(control);
    if (!ring || !ring->isVisible())
        return false;
    const QPointer<QWidget> alive(control);
    // Looked at: a few pixels around the control, the ring's two lines (the accent line on its
    // edge, then the line in the card colour), and the first pixel of its fill.
    constexpr int kMargin = 3;
    const int lineWidth = int(FocusRing::kWidth);
    const int ringWidth = 2 * lineWidth;
    // A control that its neighbours overlap is set in a line of text.
    bool inLineOfText = false;
    if (const QWidget *parent = control->parentWidget()) {
        for (const QWidget *neighbour : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            inLineOfText = inLineOfText
                || (neighbour != control && neighbour->isVisible()
                    && neighbour->geometry().intersects(control->geometry()));
    }
    return QTest::qWaitFor(
        [&] {
            if (!alive)
                return false;
            const QRectF outline = ring->ringRect();
            const QPoint from = control->mapToGlobal(
                inLineOfText ? QPoint(int(outline.center().x()), int(outline.top() - FocusRing::kWidth / 2) - kMargin)
                             : QPoint(int(outline.left() - FocusRing::kWidth / 2) - kMargin, int(outline.center().y())));
            const int length = kMargin + ringWidth + 1;
            const QImage shot = control->screen()
                                    ->grabWindow(0, from.x(), from.y(), inLineOfText ? 1 : length,
                                                 inLineOfText ? length : 1)
                                    .toImage();
            if (shot.isNull())
                return false;
            // The grab has the screen's pixels: twice as many per side at a scale of 2. Pixels
            // are counted along the look, outside in.
            const qreal scale = shot.devicePixelRatio();
            const int last = int(length * scale) - 1;
            const auto at = [&](int step) {
                return inLineOfText ? shot.pixel(0, qMin(step, last)) : shot.pixel(qMin(step, last), 0);
            };
            const auto pixel = [&](int x) { return at(int(x * scale)); };
            const QRgb around = pixel(0);
            const QRgb fill = pixel(kMargin + ringWidth);
            bool accentLineStandsOut = true;
            for (int x = int(kMargin * scale); x < int((kMargin + lineWidth) * scale); ++x)
                accentLineStandsOut = accentLineStandsOut && contrast(at(x), around) >= 3;
            bool standsOutFromFill = false;
            for (int x = int(kMargin * scale); x < int((kMargin + ringWidth) * scale); ++x)
                standsOutFromFill = standsOutFromFill || contrast(at(x), fill) >= 3;
            return accentLineStandsOut && standsOutFromFill;
        },
        2000);
}

// The colour most pixels of `image` inside `area` have.
inline QRgb commonest(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb found = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            found = it.key();
        }
    }
    return found;
}

inline bool differs(QRgb one, QRgb other)
{
    return std::abs(qRed(one) - qRed(other)) > 24 || std::abs(qGreen(one) - qGreen(other)) > 24
        || std::abs(qBlue(one) - qBlue(other)) > 24;
}

// Whether the ring of a focused control without a fill of its own leaves what the control shows
// (its text, its symbol) uncovered; asked once ringIsSeen() holds, so the first grab has the
// ring. Two grabs of the whole screen around the control, with its ring and with the ring
// hidden: the pixels the ring changed must all be pixels where the control shows neither text
// nor symbol, that is, none of them may stand out 2.5:1 both from the control's fill and from
// what lies around the control. `fault` gets what is wrong: the first covered pixel, that the
// screen around the control kept changing besides the ring, or that hiding the ring changed
// nothing there (the ring not on the screen where the control is): either way the grabs cannot
// tell.
inline bool ringLeavesContentClear(QWidget *control, QString *fault)
{
    FocusRing *ring = FocusRing::of(control);
    constexpr int kAround = 3;
    // The control may go away while the screen is looked at (events run meanwhile).
    const QPointer<QWidget> alive(control);
    // Where the control is at each look: it may still move (a page being laid out).
    QRect onScreen;
    const auto grab = [&] {
        return alive
            ? alive->screen()->grabWindow(0, onScreen.x(), onScreen.y(), onScreen.width(), onScreen.height()).toImage()
            : QImage();
    };
    // With the ring, without it, and with it again: a look in which the screen did not come back
    // changed besides the ring (a page still filling in), and is taken again.
    QImage withRing;
    QImage without;
    bool repainted = false;
    const bool steady = QTest::qWaitFor(
        [&] {
            if (!alive)
                return true;
            onScreen = QRect(control->mapToGlobal(QPoint(-kAround, -kAround)),
                             control->size() + QSize(2 * kAround, 2 * kAround));
            withRing = grab();
            ring->hide();
            repainted = QTest::qWaitFor([&] { return !alive || (without = grab()) != withRing; }, 2000);
            if (!alive)
                return true;
            ring->show();
            return !repainted || QTest::qWaitFor([&] { return !alive || grab() == withRing; }, 2000);
        },
        10000);
    if (!alive) {
        *fault = QStringLiteral("the control went away while its ring was looked at");
        return false;
    }
    if (!repainted) {
        *fault = QStringLiteral("hiding the ring changed nothing on the screen: cannot tell");
        return false;
    }
    if (!steady) {
        *fault = QStringLiteral("the screen around it kept changing besides the ring: cannot tell what it covers");
        return false;
    }
    // In the grab's pixels, which are the screen's.
    const qreal scale = without.devicePixelRatio();
    const QRect inside(int(kAround * scale), int(kAround * scale), int(control->width() * scale),
                       int(control->height() * scale));
    const QRgb fill = commonest(without, inside.adjusted(2, 2, -2, -2));
    const QRgb around = commonest(without, QRect(0, 0, without.width(), int(kAround * scale)));
    // A control with a fill of its own keeps its text well inside the fill; the ring lies on
    // the fill's edge. Looked at here: the controls that draw their text straight on what lies
    // around them (links, quiet buttons, tabs, headers), whose text comes closest to their edge.
    if (contrast(fill, around) > 1.1)
        return true;
    const QRectF outer =
        ring->ringRect().adjusted(-FocusRing::kWidth, -FocusRing::kWidth, FocusRing::kWidth, FocusRing::kWidth);
    const QRectF inner = ring->ringRect().adjusted(2 * FocusRing::kWidth, 2 * FocusRing::kWidth, -2 * FocusRing::kWidth,
                                                   -2 * FocusRing::kWidth);
    for (int y = 0; y < withRing.height(); ++y) {
        for (int x = 0; x < withRing.width(); ++x) {
            // Only where the ring's lines lie: elsewhere a change is the screen's, not the ring's.
            const QPointF at(x / scale - kAround, y / scale - kAround);
            if (!outer.contains(at) || inner.contains(at))
                continue;
            const QRgb shown = without.pixel(x, y);
            if (differs(withRing.pixel(x, y), shown) && contrast(shown, fill) >= 2.5
                && contrast(shown, around) >= 2.5) {
                *fault =
                    QStringLiteral("ring covers its text at %1,%2").arg(x / scale - kAround).arg(y / scale - kAround);
                return false;
            }
        }
    }
    return true;
}
