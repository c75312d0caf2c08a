#pragma once

#include <optional>

namespace DesktopDisplays {

// The number of screens the GUI application shows; none when there is no GUI application, so no
// connection to a display.
std::optional<int> screenCount();

} // namespace DesktopDisplays
