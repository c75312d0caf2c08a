/*
 * Clears only the minimised bit, so a maximised window stays maximised. Qt's activation is the
 * fallback.
 */
#include "app/window_activation.h"

#include "ui/x11_activation.h"

#include <QWidget>

void bringToFront(QWidget &window)
{
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    if (!X11Activation::activate(window))
        window.activateWindow();
}
