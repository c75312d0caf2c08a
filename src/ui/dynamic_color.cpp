/*
 * Holds a light and a dark QColor and picks one by scheme. current asks the shared Appearance for
 * the scheme, and the derived tokens change both values alike.
 */
#include "ui/dynamic_color.h"

#include "ui/appearance.h"

namespace {

QColor withAlpha(QColor color, qreal opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

} // namespace

DynamicColor::DynamicColor(QColor light, QColor dark)
    : m_light(std::move(light))
    , m_dark(std::move(dark))
{
}

const QColor &DynamicColor::resolve(ColorScheme scheme) const
{
    // Any scheme other than dark gives the light value.
    return scheme == ColorScheme::dark ? m_dark : m_light;
}

const QColor &DynamicColor::current() const
{
    return resolve(Appearance::shared()->colorScheme());
}

DynamicColor DynamicColor::withOpacity(qreal opacity) const
{
    return DynamicColor(withAlpha(m_light, opacity), withAlpha(m_dark, opacity));
}

DynamicColor DynamicColor::lighter(int factor) const
{
    return DynamicColor(m_light.lighter(factor), m_dark.lighter(factor));
}
