#pragma once

#include "platform/appearance/color_scheme_source.h"

#include <QDBusConnection>
#include <QDBusVariant>

// Reads "color-scheme" of "org.freedesktop.appearance" from the desktop portal's settings on the
// session bus and follows its changes. Without a portal the scheme stays absent. The portal is
// never started on demand: asking must not launch services.
class PortalColorSchemeSource final : public ColorSchemeSource
{
    Q_OBJECT

public:
    explicit PortalColorSchemeSource(QDBusConnection bus = QDBusConnection::sessionBus(),
                                     QObject *parent = nullptr);

    std::optional<ColorScheme> colorScheme() const override { return m_colorScheme; }

    // The portal's value: 1 prefers dark, 2 prefers light, anything else states no preference.
    static std::optional<ColorScheme> fromPortalValue(const QVariant &value);

private Q_SLOTS:
    void onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    void read(const QString &method);
    void apply(std::optional<ColorScheme> scheme);

    QDBusConnection m_bus;
    std::optional<ColorScheme> m_colorScheme;
};
