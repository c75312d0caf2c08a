#include "ui/shown_view.h"

#include "ui/first_control.h"

#include <QApplication>
#include <QLayout>
#include <QWidget>

void replaceShownView(QWidget *&shown, QWidget *next, QLayout *layout)
{
    const QWidget *focused = QApplication::focusWidget();
    const bool heldFocus = shown && focused && (shown == focused || shown->isAncestorOf(focused));
    if (shown) {
        shown->hide();
        shown->deleteLater();
    }
    shown = next;
    layout->addWidget(next);
    // The keyboard stays on the page: the focus that went with the old view goes to the new one's
    // first control.
    if (heldFocus && layout->parentWidget() && layout->parentWidget()->isVisible()) {
        next->show();
        focusFirstControl(next);
    }
}
