/*
 * Paints a button as an optional rounded fill, then a centred row of symbol and text in the
 * foreground colour, and sizes it to that row plus padding. Each setter stores its field and then
 * asks only for what that field affects: a new geometry when the size can change (symbol, padding,
 * spacing), a repaint when only colour or shape changes. sizeHint and paintEvent measure the row
 * the same way, so the painted content fits the hinted size. The focus ring is attached at
 * construction and attached again whenever the corner radius changes, so it keeps the button's
 * shape.
 */
#include "ui/filled_button.h"

#include "ui/focus_ring.h"
#include "ui/symbol_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal kDisabledFillOpacity = 0.6;
constexpr qreal kDisabledLabelOpacity = 0.4;
} // namespace

FilledButton::FilledButton(const QString &text, const QFont &font, const DynamicColor &foreground,
                           const std::optional<DynamicColor> &fill, QWidget *parent)
    : QAbstractButton(parent)
    , m_font(font)
    , m_foreground(foreground)
    , m_fill(fill)
{
    setText(text);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Attaches with the default radius of 8; setCornerRadius reshapes the same ring later.
    FocusRing::attach(this, m_cornerRadius);
}

void FilledButton::setSymbol(const QString &symbolName, int pixelSize)
{
    m_symbol = symbolName;
    m_symbolPixelSize = pixelSize;
    updateGeometry();
    update();
}

void FilledButton::setForeground(const DynamicColor &foreground)
{
    m_foreground = foreground;
    update();
}

void FilledButton::setFill(const std::optional<DynamicColor> &fill)
{
    m_fill = fill;
    update();
}

void FilledButton::setPadding(const QMargins &padding)
{
    m_padding = padding;
    updateGeometry();
}

void FilledButton::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    FocusRing::attach(this, radius);
    update();
}

void FilledButton::setSpacing(int spacing)
{
    m_spacing = spacing;
    updateGeometry();
}

int FilledButton::symbolSize() const
{
    if (m_symbol.isEmpty())
        return 0;
    // Falls back to the font's pixel size, then to 13 for a font sized in points, whose
    // pixelSize() is -1.
    return m_symbolPixelSize > 0 ? m_symbolPixelSize : (m_font.pixelSize() > 0 ? m_font.pixelSize() : 13);
}

QSize FilledButton::sizeHint() const
{
    const QFontMetrics metrics(m_font);
    const int textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    const int symbolWidth = symbolSize();
    // The gap counts only when both parts show, so a symbol-only button with default padding and a
    // 13-pixel symbol is 16 + 13 + 16 = 45 wide.
    const int gap = textWidth > 0 && symbolWidth > 0 ? m_spacing : 0;
    const int contentHeight = std::max(metrics.height(), symbolWidth);
    return QSize(m_padding.left() + symbolWidth + gap + textWidth + m_padding.right(),
                 m_padding.top() + contentHeight + m_padding.bottom());
}

void FilledButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_fill) {
        QColor fill = m_fill->current();
        if (!isEnabled())
            fill.setAlphaF(fill.alphaF() * kDisabledFillOpacity);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
        painter.fillPath(shape, fill);
    }
    QColor foreground = m_foreground.current();
    // A filled button already shows that it is disabled through its fainter fill, so only a button
    // without a fill dims its label.
    if (!isEnabled() && !m_fill)
        foreground.setAlphaF(foreground.alphaF() * kDisabledLabelOpacity);

    const QFontMetrics metrics(m_font);
    const int textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    const int symbolWidth = symbolSize();
    const int gap = textWidth > 0 && symbolWidth > 0 ? m_spacing : 0;
    const qreal contentWidth = symbolWidth + gap + textWidth;
    // Centres the measured row; a button stretched wider than its hint splits the extra width
    // evenly on both sides.
    qreal x = (width() - contentWidth) / 2.0;
    if (symbolWidth > 0) {
        SymbolIcon::paint(painter, QRectF(x, (height() - symbolWidth) / 2.0, symbolWidth, symbolWidth), m_symbol,
                          symbolWidth, foreground);
        x += symbolWidth + gap;
    }
    if (textWidth > 0) {
        painter.setFont(m_font);
        painter.setPen(foreground);
        // The rect spans the button's full height so that AlignVCenter centres the text line
        // vertically.
        painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
}

#include "moc_filled_button.cpp"
