#include "ui/transition.h"

#include "ui/frame_pacing.h"
#include "ui/widget_picture.h"

#include <QCoreApplication>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>

namespace Transition {
namespace {

const char *const kStandInProperty = "transitionStandIn";

enum class Kind { crossfade, reveal, conceal };

// Stands in the layout for the widget while the change runs. Progress 0 is the old state, 1 the
// new one (a spring may go a little beyond either). Its clock keeps to the frames it draws.
class StandIn final : public QWidget
{
public:
    StandIn(QWidget *widget, Kind kind, QImage before, QImage after, int fromHeight, int toHeight)
        : QWidget(widget->parentWidget())
        , m_widget(widget)
        , m_kind(kind)
        , m_before(std::move(before))
        , m_after(std::move(after))
        , m_fromHeight(fromHeight)
        , m_toHeight(toHeight)
        , m_animation(new QVariantAnimation(this))
        , m_pacing(*m_animation, *this)
    {
        setObjectName(QStringLiteral("transitionStandIn"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy(widget->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed));
        setMinimumWidth(widget->minimumWidth());
        m_animation->setObjectName(QStringLiteral("transitionAnimation"));
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        setProgress(0);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            if (!m_pacing.holdBack())
                setProgress(value.toReal());
        });
        connect(m_animation, &QVariantAnimation::finished, this, &StandIn::finish);
        widget->setProperty(kStandInProperty, QVariant::fromValue(static_cast<QObject *>(this)));
        if (QLayout *layout = widget->parentWidget()->layout())
            delete layout->replaceWidget(widget, this);
        widget->hide();
        show();
    }

    QVariantAnimation *start(const Motion::Timing &timing)
    {
        m_animation->setDuration(timing.milliseconds);
        m_animation->setEasingCurve(timing.curve);
        m_animation->start();
        return m_animation;
    }

    // Ends the change at once, as if it had run to its end.
    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        m_animation->stop();
        if (m_widget) {
            m_widget->setProperty(kStandInProperty, QVariant());
            if (QLayout *layout = parentWidget()->layout())
                delete layout->replaceWidget(this, m_widget);
            m_widget->setVisible(m_kind != Kind::conceal);
        }
        hide();
        deleteLater();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        m_pacing.frameDrawn();
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const qreal shown = std::clamp(m_progress, 0.0, 1.0);
        switch (m_kind) {
        case Kind::crossfade:
            // The old content goes in the first half and the new comes in the second, so their
            // texts never lie over each other.
            painter.setOpacity(std::max(0.0, 1 - 2 * shown));
            painter.drawImage(0, 0, m_before);
            painter.setOpacity(std::max(0.0, 2 * shown - 1));
            painter.drawImage(0, 0, m_after);
            break;
        case Kind::reveal:
        case Kind::conceal: {
            // The picture hangs from the stand-in's bottom edge: as the room opens it comes down
            // from the top.
            const QImage &picture = m_kind == Kind::reveal ? m_after : m_before;
            const qreal fraction = m_kind == Kind::reveal ? shown : 1 - shown;
            painter.setOpacity(fraction);
            painter.drawImage(QPointF(0, height() - picture.height() / picture.devicePixelRatio()), picture);
            break;
        }
        }
    }

private:
    void setProgress(qreal progress)
    {
        m_progress = progress;
        setFixedHeight(std::max(0, qRound(m_fromHeight + (m_toHeight - m_fromHeight) * progress)));
        update();
    }

    QPointer<QWidget> m_widget;
    Kind m_kind;
    QImage m_before;
    QImage m_after;
    int m_fromHeight;
    int m_toHeight;
    QVariantAnimation *m_animation;
    FramePacing m_pacing;
    qreal m_progress = 0;
    bool m_finished = false;
};

// Lays the widget out at the width its column gives it and the height it asks for; gives that height.
int layOut(QWidget *widget)
{
    widget->show();
    // Children just added to a shown widget are shown by a queued call: show them now, so that the
    // layouts count them.
    for (QWidget *child : widget->findChildren<QWidget *>()) {
        if (child->isHidden() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide) && !child->isWindow())
            child->show();
    }
    // Widgets just made inside it have their layouts done on these requests.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (QLayout *layout = widget->parentWidget()->layout())
        layout->activate();
    const int width = widget->width();
    int hint = widget->hasHeightForWidth() ? widget->heightForWidth(width) : -1;
    if (hint <= 0)
        hint = widget->sizeHint().height();
    const int height = std::clamp(hint, widget->minimumHeight(), widget->maximumHeight());
    widget->resize(width, height);
    return height;
}

QVariantAnimation *begin(QWidget *widget, Kind kind, QImage before, QImage after, int fromHeight, int toHeight,
                         const Motion::Timing &timing)
{
    return (new StandIn(widget, kind, std::move(before), std::move(after), fromHeight, toHeight))->start(timing);
}

} // namespace

void finish(QWidget *widget)
{
    if (auto *running = static_cast<StandIn *>(widget->property(kStandInProperty).value<QObject *>()))
        running->finish();
}

QVariantAnimation *crossfade(QWidget *widget, const QImage &before, const Motion::Timing &timing)
{
    finish(widget);
    const int fromHeight = qRound(before.height() / before.devicePixelRatio());
    const int toHeight = layOut(widget);
    return begin(widget, Kind::crossfade, before, WidgetPicture::of(widget), fromHeight, toHeight, timing);
}

QVariantAnimation *reveal(QWidget *widget, const Motion::Timing &timing)
{
    finish(widget);
    const int toHeight = layOut(widget);
    return begin(widget, Kind::reveal, QImage(), WidgetPicture::of(widget), 0, toHeight, timing);
}

QVariantAnimation *conceal(QWidget *widget, const Motion::Timing &timing)
{
    finish(widget);
    return begin(widget, Kind::conceal, WidgetPicture::of(widget), QImage(), widget->height(), 0, timing);
}

} // namespace Transition
