/*
 * Draws a two-line rounded ring as a transparent child over a control, visible only while the
 * control (or its focus proxy) has focus and FocusVisibility shows focus. An event filter on the
 * control keeps the ring sized and on top, keeps the layout margins clear of it, and turns Enter
 * into a click for buttons. attach() looks for an existing ring among the control's direct
 * children, so repeated calls reshape one ring rather than stacking new ones.
 */
#include "ui/focus_ring.h"

#include "ui/color.h"
#include "ui/focus_visibility.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>

FocusRing::FocusRing(QWidget *control, qreal cornerRadius, const QMargins &inset)
    : QWidget(control)
    , m_control(control)
    , m_cornerRadius(cornerRadius)
    , m_inset(inset)
{
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    control->installEventFilter(this);
    // A control that hands its focus on (a date box to its text) has it when that part has it.
    if (QWidget *proxy = control->focusProxy())
        proxy->installEventFilter(this);
    connect(&FocusVisibility::instance(), &FocusVisibility::shownChanged, this, &FocusRing::follow);
    keepLayoutClear();
    follow();
}

FocusRing *FocusRing::attach(QWidget *control, qreal cornerRadius, const QMargins &inset)
{
    FocusRing *ring = of(control);
    if (!ring)
        return new FocusRing(control, cornerRadius, inset);
    // Re-running keepLayoutClear and follow applies a new inset or radius at once instead of at
    // the control's next event.
    ring->m_cornerRadius = cornerRadius;
    ring->m_inset = inset;
    ring->keepLayoutClear();
    ring->follow();
    return ring;
}

FocusRing *FocusRing::of(const QWidget *control)
{
    return control->findChild<FocusRing *>(QString(), Qt::FindDirectChildrenOnly);
}

bool FocusRing::isEnterPress(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

QRectF FocusRing::ringRect() const
{
    // Pulls the accent line's centre in by half its width, so a 2-pixel pen covers the control's
    // outer pixels 0 to 2 and nothing is clipped at the edge.
    const qreal half = kWidth / 2;
    return QRectF(m_control->rect().marginsRemoved(m_inset)).adjusted(half, half, -half, -half);
}

void FocusRing::keepLayoutClear()
{
    QLayout *layout = m_control->layout();
    if (!layout)
        return;
    const QMargins margins = layout->contentsMargins();
    // With no inset, each side needs 5 (two 2-pixel lines and a pixel's gap); margins only ever
    // grow to that, never shrink below what the layout already had.
    const QMargins needed = m_inset + QMargins(kClearance, kClearance, kClearance, kClearance);
    const QMargins clear(qMax(margins.left(), needed.left()), qMax(margins.top(), needed.top()),
                         qMax(margins.right(), needed.right()), qMax(margins.bottom(), needed.bottom()));
    if (clear != margins)
        layout->setContentsMargins(clear);
}

void FocusRing::follow()
{
    setGeometry(m_control->rect());
    setVisible(m_control->hasFocus() && FocusVisibility::instance().isShown());
    // Raised on every follow because a child added later (ChildAdded) would otherwise stack above
    // the ring.
    raise();
    update();
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_control) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            follow();
        return false;
    }
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Resize:
    case QEvent::ChildAdded:
        follow();
        break;
    case QEvent::LayoutRequest:
        keepLayoutClear();
        break;
    case QEvent::KeyPress:
        // Returning true consumes Enter even on a disabled button, so the key goes no further to
        // the button or its parents.
        if (auto *button = qobject_cast<QAbstractButton *>(m_control); button && isEnterPress(event)) {
            if (button->isEnabled())
                button->click();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

void FocusRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const QRectF outline = ringRect();
    painter.setPen(QPen(Color::cardBackground().current(), kWidth));
    // The card line sits one pen width inside the accent line, with its radius shrunk to match and
    // kept at zero or above.
    const qreal inner = qMax<qreal>(m_cornerRadius - kWidth, 0);
    painter.drawRoundedRect(outline.adjusted(kWidth, kWidth, -kWidth, -kWidth), inner, inner);
    painter.setPen(QPen(Color::accentPrimary().current(), kWidth));
    painter.drawRoundedRect(outline, m_cornerRadius, m_cornerRadius);
}

#include "moc_focus_ring.cpp"
