/*
 * Makes a screen heading in the primary text colour with 24-point side margins and 8 below,
 * setting it off from the content under it.
 */
#include "ui/navigation_title.h"

#include "ui/color.h"
#include "ui/font.h"
#include "ui/styled_label.h"

namespace NavigationTitle {

StyledLabel *make(const QString &text)
{
    auto *title = (new StyledLabel(text, Font::heading2()))->color(Color::textPrimary());
    title->setObjectName(QStringLiteral("navigationTitle"));
    title->setContentsMargins(24, 0, 24, 8);
    return title;
}

} // namespace NavigationTitle
