#pragma once

#include <QString>

class StyledLabel;

namespace NavigationTitle {

// The title of a tab's screen, above its content at the screen's leading edge ("Today",
// "Meetings").
StyledLabel *make(const QString &text);

} // namespace NavigationTitle
