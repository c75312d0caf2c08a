#pragma once

#include "platform/appearance/color_scheme.h"

#include <QColor>

// A colour with a light and a dark value: a colour token. Widgets keep tokens, never resolved
// colours, so they can show the other value when the scheme changes (theme_binding.h).
class DynamicColor
{
public:
    DynamicColor(QColor light, QColor dark);
    // The same colour in both schemes.
    static DynamicColor fixed(const QColor &color) { return DynamicColor(color, color); }

    const QColor &light() const { return m_light; }
    const QColor &dark() const { return m_dark; }
    const QColor &resolve(ColorScheme scheme) const;
    // The value for the app's current appearance: for painting, which happens anew after every
    // change of the scheme. Anything kept beyond one paint binds the token instead.
    const QColor &current() const;

    // Both values with this opacity (the alpha replaced, not multiplied).
    DynamicColor withOpacity(qreal opacity) const;
    // Both values lightened as QColor::lighter does.
    DynamicColor lighter(int factor) const;

private:
    QColor m_light;
    QColor m_dark;
};
