/*
 * Parks the keyboard focus on the control's parent while the control is disabled, recording the
 * control in a property on the parent, and gives it back on enabling only while the focus still
 * sits on the parent for that same control.
 */
#include "ui/focus_hold.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace FocusHold {
namespace {
// The control whose focus the container holds, kept on the container.
constexpr char kHeldFor[] = "focusHeldFor";
} // namespace

void setEnabled(QWidget *control, bool enabled)
{
    QWidget *holder = control->parentWidget();
    if (!holder) {
        control->setEnabled(enabled);
        return;
    }
    // Moving the focus before disabling leaves Qt no focused control to pass along the tab chain.
    if (!enabled && control->window()->focusWidget() == control) {
        holder->setProperty(kHeldFor, QVariant::fromValue(QPointer<QObject>(control)));
        holder->setFocus(Qt::OtherFocusReason);
    }
    control->setEnabled(enabled);
    if (enabled && control->window()->focusWidget() == holder
        && holder->property(kHeldFor).value<QPointer<QObject>>() == control) {
        holder->setProperty(kHeldFor, QVariant());
        control->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace FocusHold
