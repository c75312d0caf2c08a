#pragma once

#include <QRegion>

// A content of the overlay panel with parts that take the pointer before they are drawn in full:
// a menu fading in where the user's next click goes. The panel's input shape holds them from the
// first frame; what shows still follows the drawn pixels.
class PanelPointerArea
{
public:
    virtual ~PanelPointerArea() = default;

    // What takes the pointer beyond the pixels drawn now, in the content's coordinates.
    virtual QRegion pointerAreaBeyondDrawing() const = 0;
};
