/*
 * Keeps keyboard focus inside a layer laid over its parent's widgets while the layer is shown. The
 * constructor watches every focus change in the application and pulls focus back through takeFocus
 * when it lands on a widget the layer covers. focusNextPrevChild cycles Tab through tabControls,
 * while event and keyPressEvent keep shortcuts and unhandled keys from reaching the widgets
 * beneath. showEvent records the focused widget outside the layer in m_focusBefore, and hideEvent
 * or the destructor hands focus back to it through returnFocus. m_leaving stops the focus watcher
 * from pulling focus back in while a shown layer is being destroyed.
 */
#include "ui/modal_layer.h"

#include "ui/first_control.h"

#include "ui/scroll_area.h"

#include <QApplication>
#include <QKeyEvent>

ModalLayer::ModalLayer(QWidget *parent)
    : QWidget(parent)
{
    // Without the m_leaving check, returnFocus in the destructor would move focus beneath, and
    // this handler, still connected while the layer is visible, would take it straight back.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (isVisible() && !m_leaving && now && isBeneath(now))
            takeFocus();
    });
}

void ModalLayer::takeFocus()
{
    const QList<QWidget *> controls = tabControls();
    // Direct children are checked in child order, and the first match wins: a child whose focus
    // proxy is one of the Tab controls, or a visible, enabled child that takes focus by click
    // only.
    for (QWidget *content : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (content->focusProxy() && controls.contains(content->focusProxy())) {
            content->focusProxy()->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (content->focusPolicy() == Qt::ClickFocus && content->isVisibleTo(this) && content->isEnabled()) {
            content->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // With no such content, focus goes to the first Tab control, else to the layer itself, so key
    // presses still arrive here.
    QWidget *target = controls.isEmpty() ? this : controls.constFirst();
    target->setFocus(Qt::OtherFocusReason);
}

QList<QWidget *> ModalLayer::tabControls() const
{
    QList<QWidget *> controls;
    // Walks the focus chain from the layer round to itself, so the list comes out in Tab order.
    // Widgets with a focus proxy are left out, leaving their proxy to stand for them.
    for (QWidget *widget = nextInFocusChain(); widget && widget != this; widget = widget->nextInFocusChain()) {
        if (isAncestorOf(widget) && widget->isVisibleTo(this) && widget->isEnabled() && !widget->focusProxy()
            && (widget->focusPolicy() & Qt::TabFocus))
            controls.append(widget);
    }
    return controls;
}

bool ModalLayer::isBeneath(const QWidget *widget) const
{
    const QWidget *over = parentWidget();
    // Only widgets strictly inside the parent and outside this layer count. The loop below also
    // rejects any widget under another layer on the way up, so two shown layers over the same
    // parent do not fight over focus.
    if (!over || widget == this || isAncestorOf(widget) || !over->isAncestorOf(widget))
        return false;
    for (const QWidget *ancestor = widget; ancestor != over; ancestor = ancestor->parentWidget()) {
        if (qobject_cast<const ModalLayer *>(ancestor))
            return false;
    }
    return true;
}

bool ModalLayer::event(QEvent *event)
{
    // Keys come to the controls inside as key presses, never as shortcuts of the widgets beneath.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting ShortcutOverride makes Qt deliver the key as a key press to the focused widget
        // instead of firing a shortcut.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

bool ModalLayer::focusNextPrevChild(bool next)
{
    // A hidden layer keeps Qt's default Tab handling.
    if (!isVisible())
        return QWidget::focusNextPrevChild(next);
    const QList<QWidget *> controls = tabControls();
    // With no controls, Tab is swallowed, so focus cannot leave the layer.
    if (controls.isEmpty())
        return true;
    const QWidget *focused = QApplication::focusWidget();
    qsizetype index = -1;
    // The focused widget may sit inside a control, so a control that is it or contains it gives
    // the index; the last such control wins.
    for (qsizetype i = 0; i < controls.size(); ++i) {
        if (controls[i] == focused || controls[i]->isAncestorOf(focused))
            index = i;
    }
    const qsizetype count = controls.size();
    // Wraps around. With 3 controls at index 2, Tab gives (2+1)%3 = 0; at index 0, Shift+Tab gives
    // (0+2)%3 = 2. With no index, Tab starts at the first control and Shift+Tab at the last.
    const qsizetype target = index < 0 ? (next ? 0 : count - 1) : (index + (next ? 1 : count - 1)) % count;
    controls[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void ModalLayer::keyPressEvent(QKeyEvent *event)
{
    // What the controls inside left alone does not reach the widgets beneath; a scrolling key
    // moves the layer's own content.
    ScrollArea::scrollNearFocus(this, event);
    event->accept();
}

void ModalLayer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only focus outside the layer is remembered, so a re-show with focus already inside keeps the
    // earlier opener.
    QWidget *focused = QApplication::focusWidget();
    if (focused && focused != this && !isAncestorOf(focused))
        m_focusBefore = focused;
    // Focus already inside the layer is left where it is.
    if (!focused || focused == this || !isAncestorOf(focused))
        takeFocus();
}

ModalLayer::~ModalLayer()
{
    // Destroyed while shown (a layer that faded out): the focus inside goes with it.
    if (isVisible()) {
        // Set before returnFocus so the focus watcher does not pull the returned focus back into
        // the dying layer.
        m_leaving = true;
        returnFocus();
    }
}

void ModalLayer::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    returnFocus();
}

void ModalLayer::returnFocus()
{
    QWidget *over = parentWidget();
    // Focus that has already moved somewhere outside the layer is left alone. Focus is given back
    // only when it is inside the layer, on it, or nowhere.
    const QWidget *focused = over ? over->window()->focusWidget() : nullptr;
    if (!over || (focused && focused != this && !isAncestorOf(focused)))
        return;
    // m_focusBefore is a QPointer, so an opener that has been deleted reads as null here.
    if (m_focusBefore && m_focusBefore->isVisible() && m_focusBefore->isEnabled()) {
        m_focusBefore->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The control that opened it is gone: the first one beneath, else what lies beneath itself,
    // where its keys (Escape) still arrive.
    if (!focusFirstControl(over, this))
        over->setFocus(Qt::OtherFocusReason);
}

#include "moc_modal_layer.cpp"
