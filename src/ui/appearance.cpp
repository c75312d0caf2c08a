/*
 * Decides light or dark from the forced scheme, then the source's preference, then the application
 * palette's window lightness, in that order. The constructor records the first decision without
 * emitting. Afterwards, a source change, a forced-scheme change or an application palette change
 * makes update decide again. Only an actual change applies the tooltip palette, emits
 * colorSchemeChanged and repaints the top-level widgets.
 */
#include "ui/appearance.h"

#include "core/shared_instance.h"
#include "platform/appearance/color_scheme_source.h"
#include "ui/stock_palette.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

namespace {
// QColor lightness runs 0 to 255: a window colour of lightness 40 picks dark, one of 240 picks
// light.
constexpr int kDarkWindowLightness = 128;
} // namespace

Appearance::Appearance(ColorSchemeSource &source, std::optional<ColorScheme> forced, QObject *parent)
    : QObject(parent)
    , m_source(source)
    , m_forced(forced)
{
    connect(&m_source, &ColorSchemeSource::colorSchemeChanged, this, &Appearance::update);
    // With no application object yet, nothing is filtered, so palette changes are not seen by this
    // appearance.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    m_colorScheme = decide();
    StockPalette::applyToToolTips(m_colorScheme);
}

void Appearance::setForcedScheme(std::optional<ColorScheme> forced)
{
    m_forced = forced;
    update();
}

std::optional<ColorScheme> Appearance::parseForcedScheme(const QString &text)
{
    // Trimmed and lower-cased first, so " Dark " forces dark and "grey" forces nothing.
    const QString value = text.trimmed().toLower();
    if (value == QLatin1String("dark"))
        return ColorScheme::dark;
    if (value == QLatin1String("light"))
        return ColorScheme::light;
    return std::nullopt;
}

Appearance *Appearance::shared()
{
    return &SharedInstance<Appearance>::get();
}

bool Appearance::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        update();
    return QObject::eventFilter(watched, event);
}

void Appearance::update()
{
    const ColorScheme scheme = decide();
    if (scheme == m_colorScheme)
        return;
    m_colorScheme = scheme;
    StockPalette::applyToToolTips(m_colorScheme);
    Q_EMIT colorSchemeChanged();
    // Widgets that resolve their colour tokens while painting draw again in the new scheme.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows)
            window->update();
    }
}

ColorScheme Appearance::decide() const
{
    if (m_forced)
        return *m_forced;
    if (const std::optional<ColorScheme> preferred = m_source.colorScheme())
        return *preferred;
    // The palette is read only when a GUI application exists; otherwise the decision falls through
    // to light.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        && QGuiApplication::palette().color(QPalette::Window).lightness() < kDarkWindowLightness)
        return ColorScheme::dark;
    return ColorScheme::light;
}

#include "moc_appearance.cpp"
