/*
 * Paints blurred rounded-rectangle shadows from cached pixmaps. shadowPixmap draws the shape in
 * the shadow colour onto a transparent image padded by the reach on every side. It blurs that
 * image with three horizontal and three vertical box passes and caches it under a key holding
 * every input. paint draws the pixmap moved by the offset and back by the reach, and reach gives
 * the margins it covers.
 */
#include "ui/drop_shadow.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

#include <cmath>
#include <vector>

namespace {

// The blur is a Gaussian whose standard deviation is half the radius; beyond the radius
// (two deviations) the shadow is invisible.
qreal blurReach(qreal radius)
{
    // Rounded up so the padding and the pixmap's position stay whole logical pixels.
    return std::ceil(radius);
}

// One pass of a box blur of the given half width along rows (horizontal) or columns.
void boxBlur(QImage &image, int halfWidth, bool horizontal)
{
    const int length = horizontal ? image.width() : image.height();
    const int lines = horizontal ? image.height() : image.width();
    const int window = 2 * halfWidth + 1;
    // The line is copied first because the loop writes pixels that its later sums still read.
    std::vector<QRgb> source(static_cast<size_t>(length));
    for (int line = 0; line < lines; ++line) {
        auto pixel = [&](int i) -> QRgb & {
            return horizontal ? reinterpret_cast<QRgb *>(image.scanLine(line))[i]
                              : reinterpret_cast<QRgb *>(image.scanLine(i))[line];
        };
        for (int i = 0; i < length; ++i)
            source[size_t(i)] = pixel(i);
        int sums[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            // Pixels past the edge count as transparent zeros while the sum is still divided by
            // the full window, so the shadow fades toward the image borders.
            if (i < 0 || i >= length)
                return;
            const QRgb value = source[size_t(i)];
            sums[0] += sign * qAlpha(value);
            sums[1] += sign * qRed(value);
            sums[2] += sign * qGreen(value);
            sums[3] += sign * qBlue(value);
        };
        // Pre-fills the window for pixel 0 with indices -halfWidth to halfWidth-1; each step adds
        // the right end, writes the mean of 2*halfWidth+1 pixels and drops the left end.
        for (int i = -halfWidth; i < halfWidth; ++i)
            add(i, 1);
        for (int i = 0; i < length; ++i) {
            add(i + halfWidth, 1);
            pixel(i) = qRgba(sums[1] / window, sums[2] / window, sums[3] / window, sums[0] / window);
            add(i - halfWidth, -1);
        }
    }
}

QPixmap shadowPixmap(const QSizeF &shapeSize, qreal cornerRadius, const QColor &color, qreal radius, qreal dpr)
{
    const QString key = QStringLiteral("verbalo-shadow:%1x%2:%3:%4:%5:%6")
                            .arg(shapeSize.width())
                            .arg(shapeSize.height())
                            .arg(cornerRadius)
                            .arg(color.rgba(), 0, 16)
                            .arg(radius)
                            .arg(dpr);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;

    const qreal reach = blurReach(radius);
    const QSizeF logical(shapeSize.width() + 2 * reach, shapeSize.height() + 2 * reach);
    // Example: a 100×40 shape with radius 8 at ratio 2 gets reach 8 and a 116×56 logical image
    // (232×112 device pixels), with the shape drawn at 8,8.
    QImage image((logical * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(dpr, dpr);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(QPointF(reach, reach), shapeSize), cornerRadius, cornerRadius);
    }
    // Three box passes in each direction come close to a Gaussian of that deviation.
    const int halfWidth = qMax(1, int(std::lround(radius / 2 * dpr)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(image, halfWidth, true);
        boxBlur(image, halfWidth, false);
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(dpr);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace

DropShadow::DropShadow(QColor color, qreal radius, QPointF offset)
    : m_color(std::move(color))
    , m_radius(radius)
    , m_offset(offset)
{
}

void DropShadow::paint(QPainter &painter, const QRectF &shape, qreal cornerRadius) const
{
    // For a fully transparent colour or an empty shape nothing is drawn and no pixmap is made.
    if (m_color.alpha() == 0 || shape.isEmpty())
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const qreal reach = blurReach(m_radius);
    painter.drawPixmap(shape.topLeft() + m_offset - QPointF(reach, reach),
                       shadowPixmap(shape.size(), cornerRadius, m_color, m_radius, dpr));
}

QMarginsF DropShadow::reach() const
{
    const qreal blur = blurReach(m_radius);
    // Each side is the reach less the offset toward it, at least 0; radius 10 with offset 0,4
    // gives left 10, top 6, right 10, bottom 14.
    return QMarginsF(qMax(0.0, blur - m_offset.x()), qMax(0.0, blur - m_offset.y()),
                     qMax(0.0, blur + m_offset.x()), qMax(0.0, blur + m_offset.y()));
}
