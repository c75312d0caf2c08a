/*
 * Returns whatever colour scheme the test last set, none at first; setColorScheme emits
 * colorSchemeChanged only on a real change.
 */
#pragma once

#include "platform/appearance/color_scheme_source.h"

// A colour-scheme source that tests set by hand.
class FakeColorSchemeSource final : public ColorSchemeSource
{
    Q_OBJECT

public:
    using ColorSchemeSource::ColorSchemeSource;

    std::optional<ColorScheme> colorScheme() const override { return m_colorScheme; }

    void setColorScheme(std::optional<ColorScheme> scheme)
    {
        // Repeating the same value, nullopt included, emits nothing.
        if (m_colorScheme == scheme)
            return;
        m_colorScheme = scheme;
        Q_EMIT colorSchemeChanged();
    }

private:
    std::optional<ColorScheme> m_colorScheme;
};
