/*
 * Builds a QPalette from the app's colour tokens resolved for one scheme. It either sets that
 * palette on tooltips or binds it to a widget through ThemeBinding, so the palette is rebuilt
 * whenever the scheme changes. bindSelection binds only the two highlight roles and leaves the
 * rest of the widget's palette as it is.
 */
#include "ui/stock_palette.h"

#include "ui/color.h"
#include "ui/theme_binding.h"

#include <QApplication>
#include <QToolTip>
#include <QWidget>

namespace StockPalette {

QPalette of(ColorScheme scheme)
{
    const auto color = [scheme](const DynamicColor &token) { return token.resolve(scheme); };
    const QColor window = color(Color::appBackground());
    const QColor text = color(Color::textPrimary());
    const QColor base = color(Color::cardBackground());
    const QColor button = color(Color::secondaryBackground());
    const QColor border = color(Color::borderPrimary());
    // The constructor takes, in order, window text, button, light, dark, mid, text, bright text,
    // base and window; light and dark are derived from the button and border tokens with
    // lighter(130) and darker(120).
    QPalette palette(text, button, button.lighter(130), border.darker(120), border, text, Qt::white, base, window);
    palette.setColor(QPalette::AlternateBase, color(Color::secondaryBackground()));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::PlaceholderText, color(Color::textTertiary()));
    palette.setColor(QPalette::Highlight, color(Color::accentPrimary()));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, color(Color::accentPrimary()));
    palette.setColor(QPalette::ToolTipBase, color(Color::elevatedBackground()));
    palette.setColor(QPalette::ToolTipText, text);
    // Only the Disabled group of these three roles gets the tertiary text colour; the active and
    // inactive groups keep the colours set above.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, color(Color::textTertiary()));
    return palette;
}

void applyToToolTips(ColorScheme scheme)
{
    // QToolTip needs a widget application; under a plain QCoreApplication the cast gives null and
    // no palette is set.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QToolTip::setPalette(of(scheme));
}

void bind(QWidget *widget)
{
    ThemeBinding::bind(widget, QStringLiteral("stockPalette"),
                       [widget](ColorScheme scheme) { widget->setPalette(of(scheme)); });
}

void bindSelection(QWidget *widget)
{
    ThemeBinding::bindPalette(widget, QPalette::Highlight, Color::accentPrimary());
    ThemeBinding::bindPalette(widget, QPalette::HighlightedText, DynamicColor::fixed(Qt::white));
}

} // namespace StockPalette
