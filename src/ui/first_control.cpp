/*
 * Walks the focus chain from root until it wraps back to root, focusing the first descendant
 * outside `except` that Tab can reach.
 */
#include "ui/first_control.h"

#include <QWidget>

bool focusFirstControl(QWidget *root, const QWidget *except)
{
    for (QWidget *next = root->nextInFocusChain(); next && next != root; next = next->nextInFocusChain()) {
        if (root->isAncestorOf(next) && !(except && (next == except || except->isAncestorOf(next))) && next->isVisible()
            && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)) {
            next->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return false;
}
