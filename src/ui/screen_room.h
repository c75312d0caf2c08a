#pragma once

#include <QSize>

#include <functional>

class QWidget;

// How much of its screen a window may take un-maximised: the available area of the screen it is on
// (else the primary screen's), less the frame the window manager draws around it un-maximised
// (asked of the window manager once the window has its native window, before it is first shown;
// a maximised window's thinner frame is not
// the room it has once restored). Counted in the screen's device pixels, so that at a fractional
// display scale too the window with its frame never exceeds the available area.
class ScreenRoom
{
public:
    static QSize of(const QWidget &widget);

    // Calls `changed` whenever that room may have changed: the widget's window shown in a new
    // handle or exposed, moved to another screen, or that screen's available area changed. It
    // stops with the widget.
    static void watch(QWidget &widget, std::function<void()> changed);

    // Keeps `widget`'s minimum size at `wanted`, or within the room of its window where that is
    // smaller, so that a window never has to be larger than its screen: looked at again whenever
    // the window is shown or exposed, moves to another screen, or that screen's available area
    // changes. What no longer fits then scrolls, or is squeezed by its layout.
    static void keepMinimum(QWidget &widget, QSize wanted);
};
