#pragma once

class QWidget;

// Enables or disables a control without sending the keyboard focus elsewhere. Qt hands the focus
// of a control that goes disabled to the next one in the tab chain (and scrolls to it), so the
// next Space or Return would press whatever lies there. Here the control's container holds the
// focus while the control is disabled, and gives it back when the control is enabled again.
namespace FocusHold {

void setEnabled(QWidget *control, bool enabled);

} // namespace FocusHold
