#include "ui/widget_picture.h"

#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cstdlib>

#include <sys/mman.h>

namespace WidgetPicture {
namespace {

constexpr size_t kHugePage = size_t(2) << 20;

// Blank memory for a picture of that many pixels. A window-sized picture is megabytes the
// process has not touched before; taken 4 KB at a time (a page fault each, far dearer on a
// virtual machine) they were most of what the fade cost when the app starts, so a picture of a
// huge page or more is asked for in huge pages. Smaller ones, or when that memory is not to be
// had, are an ordinary image.
QImage blankPicture(QSize pixels)
{
    const qsizetype bytesPerLine = qsizetype(pixels.width()) * 4;
    const size_t used = size_t(bytesPerLine) * size_t(pixels.height());
    const size_t bytes = (used + kHugePage - 1) / kHugePage * kHugePage;
    void *memory = used >= kHugePage ? std::aligned_alloc(kHugePage, bytes) : nullptr;
    if (!memory)
        return QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    ::madvise(memory, bytes, MADV_HUGEPAGE);
    return QImage(
        static_cast<uchar *>(memory), pixels.width(), pixels.height(), bytesPerLine,
        QImage::Format_ARGB32_Premultiplied, [](void *taken) { std::free(taken); }, memory);
}

// A blank picture of the widget's size at its pixel ratio; null for a widget without area.
QImage pictureFor(const QWidget *widget, const QColor &fill)
{
    const qreal ratio = widget->devicePixelRatioF();
    const QSize pixels = (QSizeF(widget->size()) * ratio).toSize();
    if (pixels.isEmpty())
        return {};
    QImage picture = blankPicture(pixels);
    if (picture.isNull())
        return {};
    picture.setDevicePixelRatio(ratio);
    picture.fill(fill);
    return picture;
}

} // namespace

QImage of(QWidget *widget)
{
    QImage picture = pictureFor(widget, Qt::transparent);
    // Not the palette's window colour where the widget fills none: what lies beneath shows there
    // (a card's own colour, say).
    if (!picture.isNull())
        widget->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

QImage beneath(QWidget *widget)
{
    QWidget *parent = widget->parentWidget();
    QImage picture = pictureFor(widget, parent->palette().color(QPalette::Window));
    if (picture.isNull())
        return picture;
    QPainter painter(&picture);
    // The parent's children are in their stacking order, the lowest first.
    for (QObject *child : parent->children()) {
        if (child == widget)
            break;
        auto *sibling = qobject_cast<QWidget *>(child);
        if (!sibling || sibling->isWindow() || !sibling->isVisible() || !sibling->geometry().intersects(widget->geometry()))
            continue;
        sibling->render(&painter, sibling->pos() - widget->pos(), QRegion(), QWidget::DrawChildren);
    }
    return picture;
}

QImage shown(QWidget *widget)
{
    QWidget *window = widget->window();
    QScreen *screen = widget->screen();
    if (!screen || !window->isVisible() || window->isMinimized() || widget->size().isEmpty())
        return {};
    const QPoint origin = widget->mapTo(window, QPoint(0, 0));
    QImage picture =
        screen->grabWindow(window->winId(), origin.x(), origin.y(), widget->width(), widget->height()).toImage();
    if (!picture.isNull())
        picture.setDevicePixelRatio(widget->devicePixelRatioF());
    return picture;
}

} // namespace WidgetPicture
