/*
 * Holds a root page and the pages pushed over it in a stacked layout, showing the last one. push
 * wraps each page in a frame with a Back link on top; pop removes and deletes the last frame and
 * shows the one under it. Escape and Alt+Left go back through goBackFromFocus. refreshBackKeys
 * enables them only while depth exceeds one, so a stack at its root leaves those keys to other
 * widgets.
 */
#include "ui/navigation_stack.h"

#include "ui/back_button.h"

#include <QApplication>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
// With the link's own room for its ring, its chevron starts 24 from the window's edge.
const QMargins kBackMargins(20, 12, 20, 4);
}

NavigationStack::NavigationStack(QWidget *root, QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
{
    m_stack->addWidget(root);
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)}) {
        auto *shortcut = new QShortcut(keys, this);
        // The keys act while focus is anywhere inside this stack.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // Nested stacks both hold the keys: whichever is told goes back in the innermost.
        connect(shortcut, &QShortcut::activated, this, &NavigationStack::goBackFromFocus);
        connect(shortcut, &QShortcut::activatedAmbiguously, this, &NavigationStack::goBackFromFocus);
        m_backKeys.append(shortcut);
    }
    refreshBackKeys();
}

void NavigationStack::goBackFromFocus()
{
    // Walks up from the focused widget, so the nearest stack that can go back is the one that
    // pops. When none can, the key does nothing.
    for (QWidget *widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        auto *stack = qobject_cast<NavigationStack *>(widget);
        if (stack && stack->depth() > 1) {
            stack->pop();
            return;
        }
    }
}

void NavigationStack::refreshBackKeys()
{
    for (QShortcut *shortcut : std::as_const(m_backKeys))
        shortcut->setEnabled(depth() > 1);
}

void NavigationStack::push(QWidget *page)
{
    // The frame, not the page, goes into the stack; the page becomes the frame's child, so
    // deleting the frame in pop deletes the page too.
    auto *frame = new QWidget(this);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *back = new BackButton(QStringLiteral("Back"), frame);
    back->setCursor(Qt::PointingHandCursor);
    back->setObjectName(QStringLiteral("navigationBack"));
    connect(back, &BackButton::clicked, this, &NavigationStack::pop);
    // Off the window's corner, with room for its focus ring.
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(kBackMargins);
    bar->addWidget(back);
    bar->addStretch();
    column->addLayout(bar);
    column->addWidget(page, 1);
    m_stack->addWidget(frame);
    m_stack->setCurrentWidget(frame);
    refreshBackKeys();
}

void NavigationStack::pop()
{
    // The root is never popped.
    if (m_stack->count() <= 1)
        return;
    QWidget *leaving = m_stack->widget(m_stack->count() - 1);
    m_stack->removeWidget(leaving);
    // Makes the new last entry current explicitly.
    m_stack->setCurrentIndex(m_stack->count() - 1);
    // deleteLater is used because pop can run from the clicked signal of the Back button inside
    // this very frame.
    leaving->deleteLater();
    refreshBackKeys();
}

int NavigationStack::depth() const
{
    return m_stack->count();
}

QWidget *NavigationStack::top() const
{
    return m_stack->currentWidget();
}

#include "moc_navigation_stack.cpp"
