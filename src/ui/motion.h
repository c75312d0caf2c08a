#pragma once

#include <QColor>
#include <QEasingCurve>

// The timing curves of the app's animations.
namespace Motion {

// Starts fast and slows into its end.
QEasingCurve easeOut();
// Slow at both ends.
QEasingCurve easeInOut();

// The colour that lies the progress (clamped to 0 to 1) of the way from one colour to another.
QColor blend(const QColor &from, const QColor &to, qreal progress);

// How long an animation runs and along which curve.
struct Timing
{
    int milliseconds;
    QEasingCurve curve;
};

// Ease-in-out over the given time.
Timing easeInOut(int milliseconds);
// What a change animates with when it names no timing of its own: ease-in-out over 0.35 s.
Timing standard();

// A unit mass on a damped spring, released at rest from 0 towards 1. `response` is the period of the
// undamped spring in seconds; `dampingFraction` is the share of critical damping (below 1 it
// overshoots and swings back).
struct Spring
{
    double response;
    double dampingFraction;

    // Where the mass is after that many seconds.
    double valueAt(double seconds) const;
    // When the swing has died down to a thousandth of the way.
    double settleSeconds() const;
};

// The spring as a timing: its curve follows the mass and ends at rest, after settleSeconds().
// (A curve is a plain function, so each spring is a curve of its own.)
template<Spring spring>
Timing springTiming()
{
    QEasingCurve curve;
    curve.setCustomType([](qreal progress) -> qreal {
        return progress >= 1 ? 1.0 : spring.valueAt(progress * spring.settleSeconds());
    });
    return {int(spring.settleSeconds() * 1000 + 0.5), curve};
}

} // namespace Motion
