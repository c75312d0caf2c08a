#include "ui/dynamic_color.h"

#include "ui/appearance.h"

DynamicColor::DynamicColor(QColor light, QColor dark)
    : m_light(std::move(light))
    , m_dark(std::move(dark))
{
}

const QColor &DynamicColor::resolve(ColorScheme scheme) const
{
    return scheme == ColorScheme::dark ? m_dark : m_light;
}

const QColor &DynamicColor::current() const
{
    return resolve(Appearance::shared()->colorScheme());
}
