/*
 * Draws a glass button from one animated press progress, 0 at rest and 1 pressed: tint opacity,
 * scale and glow radius each interpolate with it between a rest value and a pressed value. Mouse
 * press and release call setPressed, which restarts the animation from wherever the progress
 * stands, and every animation step repaints. paintEvent scales about the button's centre, then
 * paints glow, glass fill, tint and border, and finally the optional symbol and the label centred
 * together. The contents margins hold the glow, and hitButton limits clicks to the inner button
 * rectangle.
 */
#include "ui/liquid_glass_button.h"

#include "ui/appearance.h"
#include "ui/color.h"
#include "ui/drop_shadow.h"
#include "ui/focus_ring.h"
#include "ui/font.h"
#include "ui/glass_material.h"
#include "ui/motion.h"
#include "ui/symbol_icon.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr int kFontPixelSize = 13;
// The symbol before the text, a size above the text's.
constexpr int kSymbolPixelSize = 14;
constexpr int kHorizontalPadding = 14;
constexpr int kVerticalPadding = 9;
constexpr int kSymbolSpacing = 6;
// Room around the button for the glow; the faint rest of a wide glow is cut off.
constexpr int kGlowMargin = 10;
// Size factor at full press, so a 100-pixel-wide button is drawn 98 pixels wide.
constexpr qreal kPressedScale = 0.98;
constexpr qreal kGlowOpacity = 0.25;
// The glow narrows from 18 to 8 as the press completes. At progress 0.5 its radius is 13.
constexpr qreal kGlowRadiusAtRest = 18;
constexpr qreal kGlowRadiusPressed = 8;
// The focus ring keeps this gap from the glass.
constexpr int kFocusRingGap = 3;

// Tint opacity of one kind, at rest and fully pressed.
struct KindLook
{
    qreal opacityAtRest;
    qreal opacityPressed;
};

KindLook lookOf(LiquidGlassButton::Kind kind)
{
    switch (kind) {
    case LiquidGlassButton::Kind::primary:
        return {0.4, 0.5};
    case LiquidGlassButton::Kind::destructive:
        return {0.22, 0.3};
    case LiquidGlassButton::Kind::neutral:
        return {0.18, 0.25};
    }
    // Reached only for a value outside the enum, which then looks neutral.
    return {0.18, 0.25};
}

qreal between(qreal from, qreal to, qreal progress)
{
    return from + (to - from) * progress;
}

QFont labelFont()
{
    return Font::system(kFontPixelSize, QFont::DemiBold);
}

} // namespace

LiquidGlassButton::LiquidGlassButton(Kind kind, const QString &text, const QString &symbolName, qreal cornerRadius,
                                     QWidget *parent)
    : QAbstractButton(parent)
    , m_kind(kind)
    , m_symbolName(symbolName)
    , m_cornerRadius(cornerRadius)
    , m_pressAnimation(new QVariantAnimation(this))
{
    setText(text);
    setFont(labelFont());
    setCursor(Qt::PointingHandCursor);
    // Ten pixels on every side stay free for the glow, so contentsRect is the button itself.
    setContentsMargins(kGlowMargin, kGlowMargin, kGlowMargin, kGlowMargin);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    // The ring sits 3 pixels outside the glass, 7 pixels inside the widget edge. Its radius grows
    // by the same 3 pixels to stay concentric with the glass corners.
    const int ringMargin = kGlowMargin - kFocusRingGap;
    FocusRing::attach(this, cornerRadius + kFocusRingGap, QMargins(ringMargin, ringMargin, ringMargin, ringMargin));
    m_pressAnimation->setDuration(kAnimationMilliseconds);
    m_pressAnimation->setEasingCurve(Motion::easeOut());
    // Start and end are both 0, so pressProgress reads 0 until the first press.
    m_pressAnimation->setStartValue(0.0);
    m_pressAnimation->setEndValue(0.0);
    // Each new animation value schedules a repaint, which is what moves the drawing along.
    connect(m_pressAnimation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

qreal LiquidGlassButton::pressProgress() const
{
    return m_pressAnimation->currentValue().toReal();
}

QColor LiquidGlassButton::tint() const
{
    switch (m_kind) {
    case Kind::primary:
        return Color::glassAccent();
    case Kind::destructive:
        return Color::glassDestructive();
    case Kind::neutral:
        return Color::glassNeutral();
    }
    return Color::glassNeutral();
}

qreal LiquidGlassButton::tintOpacity() const
{
    const KindLook look = lookOf(m_kind);
    return between(look.opacityAtRest, look.opacityPressed, pressProgress());
}

qreal LiquidGlassButton::scale() const
{
    return between(1.0, kPressedScale, pressProgress());
}

QColor LiquidGlassButton::glowColor() const
{
    if (m_kind != Kind::primary)
        return QColor(Qt::transparent);
    QColor glow = Color::glassAccent();
    glow.setAlphaF(float(kGlowOpacity));
    return glow;
}

qreal LiquidGlassButton::glowRadius() const
{
    return between(kGlowRadiusAtRest, kGlowRadiusPressed, pressProgress());
}

QRectF LiquidGlassButton::buttonRect() const
{
    return QRectF(contentsRect());
}

QSize LiquidGlassButton::sizeHint() const
{
    // Example: 60-pixel text with a symbol gives 60 + 14 + 6 = 80, then 80 + 28 + 20 = 108 wide.
    // The height is the larger of the font height and 14, plus 18 and 20.
    const QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(text());
    if (!m_symbolName.isEmpty())
        width += kSymbolPixelSize + (text().isEmpty() ? 0 : kSymbolSpacing);
    const int height = qMax(metrics.height(), m_symbolName.isEmpty() ? 0 : kSymbolPixelSize);
    return QSize(width + 2 * kHorizontalPadding + 2 * kGlowMargin, height + 2 * kVerticalPadding + 2 * kGlowMargin);
}

void LiquidGlassButton::setPressed(bool pressed)
{
    // Repeated presses or releases neither restart the animation nor emit the signal again.
    if (m_isPressed == pressed)
        return;
    m_isPressed = pressed;
    m_pressAnimation->stop();
    // Starting from the current value avoids a jump when the direction reverses mid-animation. A
    // release at progress 0.6 animates from 0.6 to 0 over the full 150 milliseconds.
    m_pressAnimation->setStartValue(pressProgress());
    m_pressAnimation->setEndValue(pressed ? 1.0 : 0.0);
    m_pressAnimation->start();
    Q_EMIT isPressedChanged();
}

void LiquidGlassButton::mousePressEvent(QMouseEvent *event)
{
    // The base class runs first and handles the press and click logic, which consults hitButton.
    // Only a left press inside the button rectangle then starts the pressed look.
    QAbstractButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && hitButton(event->position().toPoint()))
        setPressed(true);
}

void LiquidGlassButton::mouseReleaseEvent(QMouseEvent *event)
{
    QAbstractButton::mouseReleaseEvent(event);
    // Any left release clears the look, even one outside the button, which the base class does not
    // count as a click.
    if (event->button() == Qt::LeftButton)
        setPressed(false);
}

bool LiquidGlassButton::hitButton(const QPoint &pos) const
{
    // Excludes the glow margins, so only the visible glass takes clicks.
    return buttonRect().contains(pos);
}

void LiquidGlassButton::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = Appearance::shared()->colorScheme();
    const QRectF button = buttonRect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // Translating to the centre, scaling, and translating back shrinks the drawing about the
    // button's centre instead of toward its top-left corner.
    const qreal factor = scale();
    painter.translate(button.center());
    painter.scale(factor, factor);
    painter.translate(-button.center());

    // Paint order matters: the glow lies under the glass, the tint over the fill, and the border
    // on top of both.
    DropShadow(glowColor(), glowRadius(), QPointF()).paint(painter, button, m_cornerRadius);
    GlassMaterial::paintFill(painter, button, m_cornerRadius, scheme);
    QColor tinted = tint();
    tinted.setAlphaF(float(tintOpacity()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tinted);
    painter.drawRoundedRect(button, m_cornerRadius, m_cornerRadius);
    GlassMaterial::paintBorder(painter, button, m_cornerRadius);

    const QRectF label = button.adjusted(kHorizontalPadding, kVerticalPadding, -kHorizontalPadding, -kVerticalPadding);
    const QColor foreground = GlassMaterial::primary(scheme);
    const QFontMetricsF metrics(font());
    const qreal textWidth = metrics.horizontalAdvance(text());
    const qreal symbolWidth = m_symbolName.isEmpty() ? 0 : kSymbolPixelSize + (text().isEmpty() ? 0 : kSymbolSpacing);
    // Symbol and text are centred as one run. The symbol's width already includes the spacing, so
    // the text starts right after it.
    qreal x = label.center().x() - (textWidth + symbolWidth) / 2;
    if (!m_symbolName.isEmpty()) {
        SymbolIcon::paint(painter, QRectF(x, label.top(), kSymbolPixelSize, label.height()), m_symbolName,
                          kSymbolPixelSize, foreground);
        x += symbolWidth;
    }
    painter.setFont(font());
    painter.setPen(foreground);
    painter.drawText(QRectF(x, label.top(), textWidth + 1, label.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

#include "moc_liquid_glass_button.cpp"
