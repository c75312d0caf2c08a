#pragma once

class QEvent;

// Whether an input event is the user pressing the pointer: a mouse button, a touch, a pen.
namespace UserPress {

bool isPointerPress(const QEvent *event);

} // namespace UserPress
