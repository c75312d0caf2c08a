#pragma once

#include <QColor>

#include <cstdlib>

// The same colour give or take that much on each channel (a drawn pixel is rounded to 8 bits; a
// blended one twice).
inline bool nearColour(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}
