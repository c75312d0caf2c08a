#include "ui/fade.h"

#include "ui/motion.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QVariantAnimation>
#include <QWidget>

#include <cstdlib>

#include <sys/mman.h>

namespace Fade {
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
    return QImage(static_cast<uchar *>(memory), pixels.width(), pixels.height(), bytesPerLine,
                  QImage::Format_ARGB32_Premultiplied, [](void *taken) { std::free(taken); }, memory);
}

// A picture of the widget as QWidget::grab takes it. Null for a widget without area.
QImage pictureOf(QWidget *widget)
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

// Covers a widget with its picture over the background, at the opacity the animation gives.
// Opaque, so nothing beneath it is drawn while it fades. The picture is taken at the first step,
// when the widget has been laid out, and again after the widget changed its size. The widget may
// go first (its screen replaced in the same frame): the cover then stops drawing it.
class FadeCover final : public QWidget
{
public:
    FadeCover(QWidget *widget, QColor background)
        : QWidget(widget->parentWidget())
        , m_widget(widget)
        , m_background(background)
    {
        setObjectName(QStringLiteral("fadeCover"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(widget->geometry());
        widget->installEventFilter(this);
        raise();
        show();
    }

    void setOpacity(qreal opacity)
    {
        if (!m_widget)
            return;
        if (m_picture.isNull())
            m_picture = pictureOf(m_widget);
        m_opacity = opacity;
        update();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Resize)
            m_picture = QImage();
        if (watched == m_widget && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
            setGeometry(m_widget->geometry());
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_background);
        painter.setOpacity(m_opacity);
        painter.drawImage(0, 0, m_picture);
    }

private:
    QPointer<QWidget> m_widget;
    QImage m_picture;
    QColor m_background;
    qreal m_opacity = 0;
};

QPropertyAnimation *animateOpacity(QWidget *widget, int milliseconds, qreal from, qreal to)
{
    auto *effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(from);
    widget->setGraphicsEffect(effect);
    auto *animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setDuration(milliseconds);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setEasingCurve(Motion::easeInOut());
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

} // namespace

QAbstractAnimation *in(QWidget *widget, int milliseconds)
{
    auto *cover = new FadeCover(widget, widget->parentWidget()->palette().color(QPalette::Window));
    auto *animation = new QVariantAnimation(cover);
    animation->setDuration(milliseconds);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(Motion::easeInOut());
    QObject::connect(animation, &QVariantAnimation::valueChanged, cover,
                     [cover](const QVariant &value) { cover->setOpacity(value.toReal()); });
    QObject::connect(animation, &QVariantAnimation::finished, cover, &QObject::deleteLater);
    // A widget that goes first stops the fade at once and takes its cover with it.
    QObject::connect(widget, &QObject::destroyed, cover, [cover, animation] {
        animation->stop();
        cover->hide();
        cover->deleteLater();
    });
    animation->start();
    return animation;
}

void outAndDelete(QWidget *widget, int milliseconds)
{
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    QObject::connect(animateOpacity(widget, milliseconds, 1.0, 0.0), &QPropertyAnimation::finished, widget,
                     &QWidget::deleteLater);
}

} // namespace Fade
