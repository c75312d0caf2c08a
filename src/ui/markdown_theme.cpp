/*
 * Builds the Markdown theme for a colour scheme: each colour is picked from a light and a dark hex
 * value, code-block text and table borders reuse the text and quote-bar colours, and sizes keep
 * the defaults from the struct.
 */
#include "ui/markdown_theme.h"

#include "ui/color.h"

namespace {

// Every scheme other than dark gets the light value.
QColor pick(ColorScheme scheme, QStringView light, QStringView dark)
{
    return Color::fromHex(scheme == ColorScheme::dark ? dark : light);
}

} // namespace

MarkdownTheme MarkdownTheme::forScheme(ColorScheme scheme)
{
    MarkdownTheme theme;
    theme.text = pick(scheme, u"#141112", u"#F9F2ED");
    theme.inlineCodeForeground = pick(scheme, u"#868685", u"#83828A");
    theme.inlineCodeBackground = pick(scheme, u"#F2F2F2", u"#2F2F2F");
    theme.link = pick(scheme, u"#6F00FF", u"#8B5CF6");
    theme.quoteBar = pick(scheme, u"#717171", u"#4C4C4C");
    theme.codeBlockForeground = theme.text;
    theme.codeBlockBackground = pick(scheme, u"#F2F2F2", u"#2F2F2F");
    theme.tableBorder = theme.quoteBar;
    return theme;
}
