/*
 * Draws the image at the largest size that fits the widget with its aspect ratio kept, centred in
 * the space left over.
 */
#include "ui/fitted_image_view.h"

#include <QPainter>

FittedImageView::FittedImageView(const QImage &image, QWidget *parent)
    : QWidget(parent)
    , m_image(image)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void FittedImageView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QSizeF size = m_image.size();
    // A 400×200 image in a 300×300 widget becomes 300×150, drawn from y = 75.
    size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
}
