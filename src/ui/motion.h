#pragma once

#include <QEasingCurve>

// The timing curves of the app's animations.
namespace Motion {

// Starts fast and slows into its end.
QEasingCurve easeOut();
// Slow at both ends.
QEasingCurve easeInOut();

} // namespace Motion
