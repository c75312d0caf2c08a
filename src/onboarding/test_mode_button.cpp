/*
 * Paints its own pill: a faint shadow one point lower, a light fill that darkens on hover, a thin
 * grey outline and the centred title, all at half opacity when faded. The widget is the pill's
 * height plus the shadow's reach. The enter and leave handlers keep the hover state and switch the
 * cursor with it.
 */
#include "onboarding/test_mode_button.h"

#include "ui/focus_ring.h"
#include "ui/font.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kHeight = 50;
constexpr qreal kRadius = 25;
constexpr int kShadowReach = 2; // the shadow lies one point below the pill
}

TestModeButton::TestModeButton(const QString &title, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(title);
    setFont(Font::system(16, QFont::Medium));
    setFixedHeight(kHeight + kShadowReach);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::ArrowCursor);
    // Round the pill, above the shadow's extra height.
    FocusRing::attach(this, kRadius, QMargins(0, 0, 0, kShadowReach));
}

QSize TestModeButton::sizeHint() const
{
    // The width is the text's advance plus 48, that is 24 on each side; for example, a title 180
    // wide asks for 228.
    return {fontMetrics().horizontalAdvance(text()) + 48, kHeight + kShadowReach};
}

void TestModeButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_isFaded ? 0.5 : 1.0);
    // The half-pixel inset puts the 1-wide outline on whole pixels; the pill stays 50 high,
    // leaving the bottom 2 for the shadow.
    const QRectF pill(0.5, 0.5, width() - 1.0, kHeight);
    // The shadow: black at 10 %, one point down.
    QPainterPath shadow;
    shadow.addRoundedRect(pill.translated(0, 1), kRadius, kRadius);
    painter.fillPath(shadow, QColor(0, 0, 0, 26));
    QPainterPath shape;
    shape.addRoundedRect(pill, kRadius, kRadius);
    painter.fillPath(shape, m_isHovered ? QColor::fromRgbF(0.95f, 0.95f, 0.97f) : QColor::fromRgbF(0.98f, 0.98f, 0.99f));
    painter.setPen(QPen(QColor::fromRgbF(0.8f, 0.8f, 0.85f), 1));
    painter.drawPath(shape);
    painter.setPen(QColor::fromRgbF(0, 0, 0, 0.9f));
    painter.drawText(pill, Qt::AlignCenter, text());
}

void TestModeButton::setFaded(bool faded)
{
    m_isFaded = faded;
    update();
}

void TestModeButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    setHovered(true);
}

void TestModeButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    setHovered(false);
}

void TestModeButton::setHovered(bool hovered)
{
    m_isHovered = hovered;
    // The cursor is switched together with the hover flag, so the pointing hand shows exactly
    // while the darker fill does.
    setCursor(hovered ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

#include "moc_test_mode_button.cpp"
