/*
 * Relays posted notices to observers through one signal that each observe() connection filters by
 * name.
 */
#include "core/notification_center.h"

#include "core/shared_instance.h"

NotificationCenter *NotificationCenter::shared()
{
    return &SharedInstance<NotificationCenter>::get();
}

void NotificationCenter::post(const QString &name, const QVariantMap &userInfo)
{
    Q_EMIT posted(name, userInfo);
}

std::optional<QString> NotificationCenter::eventId(const QVariantMap &userInfo)
{
    const QVariant value = userInfo.value(kEventIdKey);
    // An exact type check: a number under the key gives none instead of a converted text.
    if (value.metaType() != QMetaType::fromType<QString>())
        return std::nullopt;
    return value.toString();
}

#include "moc_notification_center.cpp"
