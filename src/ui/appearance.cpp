#include "ui/appearance.h"

#include "platform/appearance/color_scheme_source.h"
#include "platform/appearance/portal_color_scheme_source.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

namespace {

Appearance *g_sharedAppearance = nullptr;

constexpr int kDarkWindowLightness = 128;

} // namespace

Appearance::Appearance(std::unique_ptr<ColorSchemeSource> source, std::optional<ColorScheme> forced,
                       QObject *parent)
    : QObject(parent)
    , m_source(std::move(source))
    , m_forced(forced)
{
    if (m_source)
        connect(m_source.get(), &ColorSchemeSource::colorSchemeChanged, this, &Appearance::update);
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    m_colorScheme = decide();
}

Appearance::~Appearance()
{
    if (g_sharedAppearance == this)
        g_sharedAppearance = nullptr;
}

void Appearance::setForcedScheme(std::optional<ColorScheme> forced)
{
    m_forced = forced;
    update();
}

std::optional<ColorScheme> Appearance::parseForcedScheme(const QString &text)
{
    const QString value = text.trimmed().toLower();
    if (value == QLatin1String("dark"))
        return ColorScheme::dark;
    if (value == QLatin1String("light"))
        return ColorScheme::light;
    return std::nullopt;
}

Appearance *Appearance::shared()
{
    if (!g_sharedAppearance) {
        // Owned by the application object, so it goes before the bus connection does.
        g_sharedAppearance = new Appearance(std::make_unique<PortalColorSchemeSource>(),
                                            parseForcedScheme(qEnvironmentVariable("VERBALO_COLOR_SCHEME")),
                                            QCoreApplication::instance());
    }
    return g_sharedAppearance;
}

void Appearance::setShared(Appearance *appearance)
{
    g_sharedAppearance = appearance;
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
    if (m_source) {
        if (const std::optional<ColorScheme> preferred = m_source->colorScheme())
            return *preferred;
    }
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        && QGuiApplication::palette().color(QPalette::Window).lightness() < kDarkWindowLightness)
        return ColorScheme::dark;
    return ColorScheme::light;
}
