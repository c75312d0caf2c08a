#pragma once

#include "core/shared_instance.h"
#include "support/fake_color_scheme_source.h"
#include "ui/appearance.h"

#include <optional>

// The app's appearance over a desktop preference that the test sets by hand, registered as the
// shared one while it lives (the previous one comes back afterwards): for widget tests that build
// no AppServices. Make it before the widgets: bindings follow the appearance that is shared when
// they are made. Without a scheme the palette's lightness decides, as on a desktop that states
// no preference. Needs the application object.
class FakeAppearance
{
public:
    explicit FakeAppearance(std::optional<ColorScheme> scheme = std::nullopt)
    {
        m_source.setColorScheme(scheme);
        m_appearance.emplace(m_source);
        m_registration.emplace(*m_appearance);
    }
    FakeAppearance(const FakeAppearance &) = delete;
    FakeAppearance &operator=(const FakeAppearance &) = delete;

    // What the desktop prefers from now on.
    void setColorScheme(std::optional<ColorScheme> scheme) { m_source.setColorScheme(scheme); }

    Appearance &appearance() { return *m_appearance; }

private:
    FakeColorSchemeSource m_source;
    std::optional<Appearance> m_appearance;
    std::optional<SharedInstance<Appearance>::Registration> m_registration;
};
