/*
 * Moves a number toward a target by running a QVariantAnimation from the current value to that
 * target. Each step is stored as the value and handed to the callback, and the end of the
 * animation is announced as arrival. animateTo restarts the curve from wherever the number is;
 * jumpTo stops it and sets value and target at once.
 */
#include "ui/animated_value.h"

#include <QVariantAnimation>

AnimatedValue::AnimatedValue(qreal value, std::chrono::milliseconds duration, QEasingCurve curve,
                             std::function<void(qreal)> changed, QObject *parent)
    : QObject(parent)
    , m_animation(new QVariantAnimation(this))
    , m_changed(std::move(changed))
    , m_value(value)
    , m_target(value)
{
    m_animation->setDuration(int(duration.count()));
    m_animation->setEasingCurve(curve);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &step) {
        m_value = step.toReal();
        if (m_changed)
            m_changed(m_value);
    });
    connect(m_animation, &QVariantAnimation::finished, this, &AnimatedValue::arrived);
}

void AnimatedValue::animateTo(qreal target)
{
    if (target == m_target)
        return;
    m_target = target;
    // Stopping first and starting from m_value lets a new target take over mid-flight, with no
    // jump back to the old start.
    m_animation->stop();
    m_animation->setStartValue(m_value);
    m_animation->setEndValue(target);
    m_animation->start();
}

void AnimatedValue::jumpTo(qreal value)
{
    m_animation->stop();
    // The target is set before the early return, so after jumpTo a later animateTo compares
    // against where the number now is.
    m_target = value;
    if (value == m_value)
        return;
    m_value = value;
    if (m_changed)
        m_changed(m_value);
}

#include "moc_animated_value.cpp"
