/*
 * Gives one vertical scroll bar the app's slim look through a style sheet whose handle colour is
 * bound to the theme.
 */
#include "ui/scroll_bar_style.h"

#include "ui/color.h"
#include "ui/theme_binding.h"

#include <QScrollBar>

namespace ScrollBarStyle {

void applyTo(QScrollBar *scrollBar)
{
    // The %1 placeholder takes the handle colour, half-transparent tertiary text; zero-height
    // add-line and sub-line hide the arrows, and transparent pages leave no track. Only vertical
    // selectors are set, so a horizontal bar keeps its look.
    ThemeBinding::bindStyleSheet(scrollBar,
                                 QStringLiteral("QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"
                                                "QScrollBar::handle:vertical { background: %1; border-radius: 3px;"
                                                " min-height: 32px; }"
                                                "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical"
                                                " { height: 0; }"
                                                "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical"
                                                " { background: transparent; }"),
                                 {Color::textTertiary().withOpacity(0.5)});
}

} // namespace ScrollBarStyle
