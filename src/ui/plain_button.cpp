/*
 * Takes its sizes from whatever layout is set on it and paints nothing, leaving the look to its
 * child widgets and subclasses.
 */
#include "ui/plain_button.h"

#include "ui/focus_ring.h"

#include <QLayout>

PlainButton::PlainButton(QWidget *parent)
    : QAbstractButton(parent)
{
    // Tab focus only, so a click does not move focus onto it.
    setFocusPolicy(Qt::TabFocus);
    FocusRing::attach(this, kFocusRingRadius);
}

QSize PlainButton::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QSize();
}

QSize PlainButton::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QSize();
}

void PlainButton::paintEvent(QPaintEvent *)
{
}

#include "moc_plain_button.cpp"
