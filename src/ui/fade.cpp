#include "ui/fade.h"

#include "ui/frame_pacing.h"
#include "ui/motion.h"
#include "ui/user_press.h"
#include "ui/widget_picture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace Fade {
namespace {

// Covers a widget while it fades: what lies beneath it, then `before` at the falling opacity and
// the widget's own picture at the rising one (none when the widget is the one leaving). Opaque,
// so nothing beneath it, the widget included, is drawn while it fades. The pictures of the
// widget and of what lies beneath are taken at the first step, when the widget has been laid
// out, and again after the widget changed its size. The fade's clock keeps to the frames the
// cover draws: however long the new screen takes to be laid out and pictured, its first frame
// shows at most a step of the fade, and each frame moves it on by a step at most. The widget may go
// first (its screen replaced in the same frame): the cover then stops drawing it. The user acting
// in the window (a press, a key, the wheel) ends the fade at once: what they did shows then, not the
// pictures taken before it (a ring that a click hid, a tab it chose).
class FadeCover final : public QWidget
{
public:
    FadeCover(QWidget *widget, QImage before, bool widgetLeaves)
        : QWidget(widget->parentWidget())
        , m_widget(widget)
        , m_animation(new QVariantAnimation(this))
        , m_pacing(*m_animation, *this)
        , m_before(std::move(before))
        , m_widgetLeaves(widgetLeaves)
    {
        setObjectName(QStringLiteral("fadeCover"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(widget->geometry());
        widget->installEventFilter(this);
        // Right above the widget: layers raised above it later stay above the fade.
        stackUnder(widget);
        widget->stackUnder(this);
        show();
    }

    // Runs the fade from progress 0 to 1 over `milliseconds`, paced by the frames drawn. From the
    // next event on (not the one that began the fade), what the user does in the window ends it
    // (finished as if its time ran out) with the cover gone at once.
    QVariantAnimation *start(int milliseconds)
    {
        m_animation->setObjectName(QStringLiteral("fadeAnimation"));
        m_animation->setDuration(milliseconds);
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        m_animation->setEasingCurve(Motion::easeInOut());
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            if (!m_pacing.holdBack())
                setProgress(value.toReal());
        });
        connect(m_animation, &QVariantAnimation::finished, this, &QObject::deleteLater);
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_endsOnInput = true;
                QCoreApplication::instance()->installEventFilter(this);
            },
            Qt::QueuedConnection);
        m_animation->start();
        return m_animation;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (isUserInput(event)) {
            const auto *receiver = qobject_cast<QWidget *>(watched);
            if (m_endsOnInput && m_animation->state() != QAbstractAnimation::Stopped && receiver
                && receiver->window() == window()) {
                hide();
                m_animation->setCurrentTime(m_animation->totalDuration());
            }
            return false;
        }
        if (watched == m_widget && event->type() == QEvent::Resize) {
            m_beneath = QImage();
            m_picture = QImage();
        }
        if (watched == m_widget && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
            setGeometry(m_widget->geometry());
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override
    {
        m_pacing.frameDrawn();
        QPainter painter(this);
        if (m_beneath.isNull()) // until the first step, or retaken at the next one after a resize
            painter.fillRect(rect(), parentWidget()->palette().color(QPalette::Window));
        painter.drawImage(0, 0, m_beneath);
        painter.setOpacity(1 - m_progress);
        painter.drawImage(0, 0, m_before);
        painter.setOpacity(m_progress);
        painter.drawImage(0, 0, m_picture);
    }

private:
    void setProgress(qreal progress)
    {
        if (!m_widget)
            return;
        m_progress = progress;
        update();
        // Not before the widget has been laid out (nor, then, what lies beneath it, such as the
        // main layout under the tutorial): pictures taken earlier would be of no use.
        if (!m_widget->testAttribute(Qt::WA_Resized))
            return;
        if (m_beneath.isNull())
            m_beneath = WidgetPicture::beneath(m_widget);
        if (m_picture.isNull() && !m_widgetLeaves)
            m_picture = WidgetPicture::of(m_widget);
    }

    static bool isUserInput(const QEvent *event)
    {
        return UserPress::isPointerPress(event) || event->type() == QEvent::KeyPress || event->type() == QEvent::Wheel;
    }

    QPointer<QWidget> m_widget;
    QVariantAnimation *m_animation;
    FramePacing m_pacing;
    QImage m_before;
    QImage m_beneath;
    QImage m_picture;
    bool m_widgetLeaves;
    bool m_endsOnInput = false;
    qreal m_progress = 0;
};

// Runs a cover over the widget from progress 0 to 1; a widget that goes first stops the fade at
// once and takes its cover with it.
QVariantAnimation *run(QWidget *widget, QImage before, bool widgetLeaves, int milliseconds)
{
    auto *cover = new FadeCover(widget, std::move(before), widgetLeaves);
    QVariantAnimation *animation = cover->start(milliseconds);
    QObject::connect(widget, &QObject::destroyed, cover, [cover, animation] {
        animation->stop();
        cover->hide();
        cover->deleteLater();
    });
    return animation;
}

} // namespace

QAbstractAnimation *in(QWidget *widget, int milliseconds)
{
    return run(widget, QImage(), false, milliseconds);
}

QAbstractAnimation *replace(QWidget *widget, const QImage &before, int milliseconds)
{
    return run(widget, before, false, milliseconds);
}

void outAndDelete(QWidget *widget, int milliseconds)
{
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    QObject::connect(run(widget, WidgetPicture::of(widget), true, milliseconds), &QVariantAnimation::finished, widget,
                     &QWidget::deleteLater);
}

} // namespace Fade
