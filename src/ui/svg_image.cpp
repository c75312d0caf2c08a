/*
 * Renders an SVG scaled to fit the widget's fixed size and centred in it. The drawing goes into an
 * offscreen image at the screen's pixel ratio, is recoloured there when a tint is set, and that
 * image is then drawn onto the widget.
 */
#include "ui/svg_image.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

SvgImage::SvgImage(const QString &path, QSize size, QWidget *parent)
    : QWidget(parent)
    , m_renderer(new QSvgRenderer(path, this))
{
    setFixedSize(size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SvgImage::setTint(const DynamicColor &tint)
{
    m_tint = tint;
    update();
}

void SvgImage::paintEvent(QPaintEvent *)
{
    // For example, a 24×12 default size in a 20×20 widget scales to 20×10 and sits 5 down from the
    // top.
    const QSizeF fitted = QSizeF(m_renderer->defaultSize()).scaled(size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    const qreal ratio = devicePixelRatioF();
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter imagePainter(&image);
        imagePainter.setRenderHint(QPainter::Antialiasing);
        m_renderer->render(&imagePainter, target);
        if (m_tint) {
            // SourceIn keeps the tint only where the rendered SVG has alpha, so the shapes take
            // the tint with their antialiased edges. Doing this offscreen keeps the mode away from
            // the widget's background.
            imagePainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            imagePainter.fillRect(QRectF(QPointF(), QSizeF(size())), m_tint->current());
        }
    }
    QPainter(this).drawImage(QPointF(), image);
}
