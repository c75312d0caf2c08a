/*
 * Draws one rounded capsule per page and animates a page change with a 0-to-1 animation value: the
 * dot being left narrows and fades while the new one widens and takes the accent colour. setPages
 * jumps with no animation; moveTo starts the animation, and when it finishes the previous page is
 * set to the current one, so every dot is drawn at rest again.
 */
#include "onboarding/page_dots.h"

#include "ui/color.h"
#include "ui/motion.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr int kDotWidth = 8;

Motion::Timing dotSpring()
{
    return Motion::springTiming<Motion::Spring{0.3, 0.825}>();
}

} // namespace

PageDots::PageDots(QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("pageDots"));
    m_animation->setObjectName(QStringLiteral("pageDotsAnimation"));
    const Motion::Timing spring = dotSpring();
    m_animation->setDuration(spring.milliseconds);
    m_animation->setEasingCurve(spring.curve);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // With previous equal to current, emphasis returns exactly 0 or 1 and no longer reads the
    // animation's value.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        m_previous = m_current;
        update();
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PageDots::setPages(int count, int current)
{
    // Stops a move under way; because previous is also set to current, the dots are drawn at rest
    // at once.
    m_animation->stop();
    const bool resized = count != m_count;
    m_count = count;
    m_current = current;
    m_previous = current;
    // Only a change of count changes sizeHint, so the layout is asked for a new size only then.
    if (resized)
        updateGeometry();
    update();
}

void PageDots::moveTo(int current)
{
    if (current == m_current)
        return;
    m_previous = m_current;
    m_current = current;
    // Restarting from 0 means that a move made during another move snaps the earlier old dot back
    // to plain, because only the last two pages take part.
    m_animation->stop();
    m_animation->start();
    update();
}

qreal PageDots::emphasis(int page) const
{
    if (m_previous == m_current)
        return page == m_current ? 1.0 : 0.0;
    const qreal progress = m_animation->currentValue().toReal();
    if (page == m_current)
        return progress;
    if (page == m_previous)
        return 1 - progress;
    return 0;
}

QRectF PageDots::dotRect(int page) const
{
    qreal x = 0;
    // Each earlier dot's width at this moment, plus spacing, gives the left edge. For example,
    // moving from page 0 to page 1 at progress 0.5, dot 0 is 8 + 16 * 0.5 = 16 wide, so dot 1
    // starts at 16 + 6 = 22.
    for (int index = 0; index < page; ++index)
        x += kDotWidth + (kCurrentWidth - kDotWidth) * emphasis(index) + kSpacing;
    const qreal width = kDotWidth + (kCurrentWidth - kDotWidth) * emphasis(page);
    return QRectF(x, (height() - kHeight) / 2.0, width, kHeight);
}

QSize PageDots::sizeHint() const
{
    // The widths always add up to one wide dot and the rest plain; a spring's swing beyond its end
    // takes a pixel more.
    return QSize(m_count > 0 ? kCurrentWidth + (m_count - 1) * (kDotWidth + kSpacing) + 1 : 0, kHeight);
}

void PageDots::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor plain = Color::textTertiary().withOpacity(0.3).current();
    const QColor accent = Color::accentPrimary().current();
    for (int page = 0; page < m_count; ++page) {
        // The colour follows the same emphasis as the width, so a dot halfway through a move is
        // also halfway between plain and accent.
        painter.setBrush(Motion::blend(plain, accent, emphasis(page)));
        const QRectF dot = dotRect(page);
        painter.drawRoundedRect(dot, kHeight / 2.0, kHeight / 2.0);
    }
}

#include "moc_page_dots.cpp"
