/*
 * Tells pointer presses by event type alone: mouse presses and double clicks, touch begins and pen
 * presses.
 */
#include "ui/user_press.h"

#include <QEvent>

namespace UserPress {

bool isPointerPress(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        return true;
    default:
        return false;
    }
}

} // namespace UserPress
