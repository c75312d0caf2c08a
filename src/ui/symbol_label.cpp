/*
 * Shows a symbol pixmap that ThemeBinding rebuilds for each colour scheme at the label's pixel
 * ratio. When the label is rotated, it paints that pixmap itself, turned about the label's centre.
 */
#include "ui/symbol_label.h"

#include "ui/symbol_icon.h"
#include "ui/theme_binding.h"

#include <QPainter>

SymbolLabel::SymbolLabel(const QString &symbolName, int pixelSize, const DynamicColor &color, QWidget *parent)
    : QLabel(parent)
{
    setObjectName(symbolName);
    ThemeBinding::bind(this, QStringLiteral("pixmap"), [this, symbolName, pixelSize, color](ColorScheme scheme) {
        setPixmap(SymbolIcon::pixmap(symbolName, pixelSize, color.resolve(scheme), devicePixelRatioF()));
    });
    setFixedSize(pixelSize, pixelSize);
}

void SymbolLabel::setRotation(qreal degrees)
{
    m_rotation = degrees;
    update();
}

void SymbolLabel::paintEvent(QPaintEvent *event)
{
    // With no rotation, QLabel paints the pixmap as it is.
    if (m_rotation == 0) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(QRectF(rect()).center());
    painter.rotate(m_rotation);
    const QPixmap shown = pixmap();
    // The logical size centres a high-density pixmap correctly: a 16-point pixmap at ratio 2 is
    // offset by 8, not by its 32 device pixels.
    const QSizeF size = shown.deviceIndependentSize();
    painter.drawPixmap(QPointF(-size.width() / 2, -size.height() / 2), shown);
}

#include "moc_symbol_label.cpp"
