#include "ui/focus_visibility.h"

#include "ui/user_press.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return true;
    default:
        return false;
    }
}

} // namespace

FocusVisibility::FocusVisibility()
{
    QCoreApplication::instance()->installEventFilter(this);
}

FocusVisibility &FocusVisibility::instance()
{
    // Lives as long as the application: its filter watches every window the app opens.
    static auto *visibility = new FocusVisibility;
    return *visibility;
}

bool FocusVisibility::eventFilter(QObject *, QEvent *event)
{
    if (UserPress::isPointerPress(event)) {
        setShown(false);
    } else if (event->type() == QEvent::KeyPress) {
        // A modifier alone may start a click with it (Ctrl+click); a key of its own is the keyboard.
        if (!isModifierKey(static_cast<const QKeyEvent *>(event)->key()))
            setShown(true);
    }
    return false;
}

void FocusVisibility::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged(shown);
}

#include "moc_focus_visibility.cpp"
