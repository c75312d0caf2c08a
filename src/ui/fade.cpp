#include "ui/fade.h"

#include "ui/motion.h"
#include "ui/widget_picture.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QVariantAnimation>
#include <QWidget>

namespace Fade {
namespace {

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
            m_picture = WidgetPicture::of(m_widget);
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
