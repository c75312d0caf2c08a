#pragma once

#include "platform/appearance/fake_color_scheme_source.h"
#include "ui/appearance.h"

#include <memory>

// The app's appearance while it lives, decided by a colour-scheme source that the test sets by
// hand (the previous appearance comes back afterwards). Make it before the widgets: bindings
// follow the appearance that is shared when they are made.
class FakeAppearance
{
public:
    explicit FakeAppearance(ColorScheme scheme)
        : m_previous(Appearance::shared())
    {
        auto source = std::make_unique<FakeColorSchemeSource>();
        source->setColorScheme(scheme);
        m_source = source.get();
        m_appearance = std::make_unique<Appearance>(std::move(source));
        Appearance::setShared(m_appearance.get());
    }
    ~FakeAppearance() { Appearance::setShared(m_previous); }
    FakeAppearance(const FakeAppearance &) = delete;
    FakeAppearance &operator=(const FakeAppearance &) = delete;

    // What the desktop prefers from now on.
    void setColorScheme(ColorScheme scheme) { m_source->setColorScheme(scheme); }

private:
    Appearance *m_previous;
    FakeColorSchemeSource *m_source = nullptr;
    std::unique_ptr<Appearance> m_appearance;
};
