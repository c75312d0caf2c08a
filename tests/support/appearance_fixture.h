#pragma once

#include "core/shared_instance.h"
#include "support/fake_color_scheme_source.h"
#include "ui/appearance.h"

// The app's appearance over a desktop preference that the test sets, registered as the shared one
// while it lives: for widget tests that build no AppServices. Needs the application object.
struct AppearanceFixture
{
    FakeColorSchemeSource source;
    Appearance appearance{source};
    SharedInstance<Appearance>::Registration registration{appearance};
};
