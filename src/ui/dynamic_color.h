#pragma once

#include "platform/appearance/color_scheme.h"

#include <QColor>

// A colour with a light and a dark value, resolved anew each time it is drawn.
class DynamicColor
{
public:
    DynamicColor(QColor light, QColor dark);

    const QColor &light() const { return m_light; }
    const QColor &dark() const { return m_dark; }
    const QColor &resolve(ColorScheme scheme) const;
    // The value for the app's current appearance.
    const QColor &current() const;

private:
    QColor m_light;
    QColor m_dark;
};
