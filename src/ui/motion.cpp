/*
 * Builds the app's easing curves and colour blending, and a damped-spring model whose position and
 * settling time drive springTiming. The Bézier helper fixes the curve's end at (1,1), so only the
 * two control points differ between curves.
 */
#include "ui/motion.h"

#include <QPointF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

QEasingCurve cubicBezier(QPointF first, QPointF second)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(first, second, QPointF(1, 1));
    return curve;
}

constexpr int kStandardMilliseconds = 350;

} // namespace

namespace Motion {

QEasingCurve easeOut()
{
    return cubicBezier(QPointF(0, 0), QPointF(0.58, 1));
}

QEasingCurve easeInOut()
{
    return cubicBezier(QPointF(0.42, 0), QPointF(0.58, 1));
}

QColor blend(const QColor &from, const QColor &to, qreal progress)
{
    // Each channel, alpha included, moves linearly in floating point; progress 0.25 from black to
    // white gives 0.25 in red, green and blue.
    const float share = float(std::clamp(progress, 0.0, 1.0));
    const auto mix = [share](float a, float b) { return a + (b - a) * share; };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                            mix(from.alphaF(), to.alphaF()));
}

Timing easeInOut(int milliseconds)
{
    return {milliseconds, easeInOut()};
}

Timing standard()
{
    return easeInOut(kStandardMilliseconds);
}

double Spring::valueAt(double seconds) const
{
    // natural is the undamped angular frequency: a 0.5 s response gives 2π/0.5 ≈ 12.57 rad/s.
    // decay sets how fast the envelope shrinks.
    const double natural = 2 * std::numbers::pi / response;
    const double decay = dampingFraction * natural;
    const double envelope = std::exp(-decay * seconds);
    if (dampingFraction < 1) {
        const double damped = natural * std::sqrt(1 - dampingFraction * dampingFraction);
        return 1 - envelope * (std::cos(damped * seconds) + decay / damped * std::sin(damped * seconds));
    }
    // Critically damped (or more, taken as critical): no swing.
    return 1 - envelope * (1 + natural * seconds);
}

double Spring::settleSeconds() const
{
    const double natural = 2 * std::numbers::pi / response;
    // The time for the envelope exp(-decay·t) to fall to 1/1000, with damping above 1 capped as in
    // valueAt. For response 0.5 and damping 1 this is ln 1000 / 12.57 ≈ 0.55 s.
    return std::log(1000.0) / (std::min(dampingFraction, 1.0) * natural);
}

} // namespace Motion
