#pragma once

#include <QEasingCurve>
#include <QObject>

#include <chrono>
#include <functional>

class QVariantAnimation;

// A number that moves to each new target over a fixed time along an easing curve, handing every
// step to `changed`. A new target takes over from wherever the number is; no animation runs once
// it has arrived, or when it is asked for the value it already has.
class AnimatedValue : public QObject
{
    Q_OBJECT

public:
    AnimatedValue(qreal value, std::chrono::milliseconds duration, QEasingCurve curve,
                  std::function<void(qreal)> changed, QObject *parent);

    qreal value() const { return m_value; }
    // Where it is heading (its value once it has arrived).
    qreal target() const { return m_target; }
    void animateTo(qreal target);
    // Puts the number at the value at once, ending any animation.
    void jumpTo(qreal value);

Q_SIGNALS:
    // It has arrived at its target.
    void arrived();

private:
    QVariantAnimation *m_animation;
    std::function<void(qreal)> m_changed;
    qreal m_value;
    qreal m_target;
};
