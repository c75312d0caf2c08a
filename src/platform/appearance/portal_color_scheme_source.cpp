/*
 * Tracks the desktop portal's color-scheme setting over D-Bus. The constructor subscribes to
 * SettingChanged and then starts an asynchronous ReadOne, falling back to Read when the portal
 * does not know ReadOne. Both the reply and any change notice pass through fromPortalValue into
 * apply. apply stores the value and emits colorSchemeChanged only when it differs.
 */
#include "platform/appearance/portal_color_scheme_source.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
const QString kReadOne = QStringLiteral("ReadOne");
const QString kRead = QStringLiteral("Read");

// Read answers a variant inside a variant; ReadOne one variant. Unwrap whatever nesting arrives.
QVariant unwrap(QVariant value)
{
    // Looping rather than unwrapping once yields the plain number whether one or two layers
    // arrive.
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

PortalColorSchemeSource::PortalColorSchemeSource(QDBusConnection bus, QObject *parent)
    : ColorSchemeSource(parent)
    , m_bus(std::move(bus))
{
    // Without a connected bus nothing is subscribed or read, so colorScheme stays absent.
    if (!m_bus.isConnected())
        return;
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    read(kReadOne);
}

std::optional<ColorScheme> PortalColorSchemeSource::fromPortalValue(const QVariant &value)
{
    bool ok = false;
    // Examples: 1 gives dark, 2 gives light, and 0 or a non-numeric value give no preference.
    const uint number = unwrap(value).toUInt(&ok);
    if (!ok)
        return std::nullopt;
    if (number == 1)
        return ColorScheme::dark;
    if (number == 2)
        return ColorScheme::light;
    return std::nullopt;
}

void PortalColorSchemeSource::read(const QString &method)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    message.setArguments({kNamespace, kKey});
    message.setAutoStartService(false);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    // `method` is captured by value so the handler knows whether a fallback to Read is still
    // possible; an error from Read itself, any other error, or a reply without arguments leaves
    // the scheme as it was.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, method](QDBusPendingCallWatcher *call) {
        // The watcher is parented to this object and deleted once its reply has been handled.
        call->deleteLater();
        const QDBusMessage reply = call->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            apply(fromPortalValue(reply.arguments().constFirst()));
            return;
        }
        // Older portals know only Read.
        if (method == kReadOne && reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"))
            read(kRead);
    });
}

void PortalColorSchemeSource::onSettingChanged(const QString &nameSpace, const QString &key,
                                               const QDBusVariant &value)
{
    if (nameSpace == kNamespace && key == kKey)
        apply(fromPortalValue(value.variant()));
}

void PortalColorSchemeSource::apply(std::optional<ColorScheme> scheme)
{
    // Equal values, absent to absent included, emit nothing.
    if (m_colorScheme == scheme)
        return;
    m_colorScheme = scheme;
    Q_EMIT colorSchemeChanged();
}

#include "moc_portal_color_scheme_source.cpp"
