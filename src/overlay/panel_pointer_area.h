#pragma once

#include <QRegion>

// A content of the overlay panel with parts that take the pointer beyond the pixels it draws: a
// menu fading in where the user's next click goes, a header that drags the panel though it is
// clear but for its handle. The panel's input shape holds them; what shows still follows the
// drawn pixels.
class PanelPointerArea
{
public:
    virtual ~PanelPointerArea() = default;

    // What takes the pointer beyond the pixels drawn now, in the content's coordinates.
    virtual QRegion pointerAreaBeyondDrawing() const = 0;
};
