#include "app/screen_switcher.h"

#include "ui/motion.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QVBoxLayout>

ScreenSwitcher::ScreenSwitcher(int fadeMilliseconds, QWidget *parent)
    : QWidget(parent)
    , m_fadeMilliseconds(fadeMilliseconds)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void ScreenSwitcher::showScreen(int kind, const Factory &factory)
{
    if (kind == m_kind)
        return;
    const int previous = m_kind;
    m_kind = kind;
    // The old screen may be the sender of the change (a button on it), so it goes later.
    if (m_screen) {
        m_screen->hide();
        m_screen->deleteLater();
    }
    m_screen = factory(this);
    m_layout->addWidget(m_screen);
    m_screen->show();
    if (previous != -1 && m_fadeMilliseconds > 0)
        fadeIn(m_screen);
}

void ScreenSwitcher::fadeIn(QWidget *screen)
{
    auto *effect = new QGraphicsOpacityEffect(screen);
    effect->setOpacity(0);
    screen->setGraphicsEffect(effect);
    auto *animation = new QPropertyAnimation(effect, "opacity", screen);
    animation->setDuration(m_fadeMilliseconds);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(Motion::easeInOut());
    // The effect is removed at the end: nested effects would otherwise stack up.
    connect(animation, &QPropertyAnimation::finished, screen, [screen] { screen->setGraphicsEffect(nullptr); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
