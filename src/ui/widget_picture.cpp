#include "ui/widget_picture.h"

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

} // namespace

QImage of(QWidget *widget)
{
    const qreal ratio = widget->devicePixelRatioF();
    const QSize pixels = (QSizeF(widget->size()) * ratio).toSize();
    if (pixels.isEmpty())
        return {};
    QImage picture = blankPicture(pixels);
    if (picture.isNull())
        return {};
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    widget->render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return picture;
}

} // namespace WidgetPicture
