#include "ui/fade.h"

#include "ui/motion.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QWidget>

namespace Fade {
namespace {
QPropertyAnimation *animateOpacity(QWidget *widget, int milliseconds, qreal from, qreal to)
{
    auto *effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(from);
    widget->setGraphicsEffect(effect);
    auto *animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setDuration(milliseconds);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setEasingCurve(Motion::easeInOut());
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}
} // namespace

void in(QWidget *widget, int milliseconds)
{
    // The effect goes at the end: nested effects would otherwise stack up.
    QObject::connect(animateOpacity(widget, milliseconds, 0.0, 1.0), &QPropertyAnimation::finished, widget,
                     [widget] { widget->setGraphicsEffect(nullptr); });
}

void outAndDelete(QWidget *widget, int milliseconds)
{
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    QObject::connect(animateOpacity(widget, milliseconds, 1.0, 0.0), &QPropertyAnimation::finished, widget,
                     &QWidget::deleteLater);
}

} // namespace Fade
