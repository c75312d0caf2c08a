/*
 * Keeps one process-wide center: a static default made on first use, unless setShared installed
 * another. Posting only emits posted with the name and user info.
 */
#include "app/notification_center.h"

namespace {
NotificationCenter *g_sharedCenter = nullptr;
}

NotificationCenter *NotificationCenter::shared()
{
    if (!g_sharedCenter) {
        static NotificationCenter defaultCenter;
        g_sharedCenter = &defaultCenter;
    }
    return g_sharedCenter;
}

// Passing null makes the next shared() call fall back to the static default.
void NotificationCenter::setShared(NotificationCenter *center)
{
    g_sharedCenter = center;
}

void NotificationCenter::post(const QString &name, const QVariantMap &userInfo)
{
    Q_EMIT posted(name, userInfo);
}

std::optional<QString> NotificationCenter::eventId(const QVariantMap &userInfo)
{
    const QVariant value = userInfo.value(kEventIdKey);
    // An exact type match is required: an absent key or a non-string value gives nullopt, not a
    // converted string.
    if (value.metaType() != QMetaType::fromType<QString>())
        return std::nullopt;
    return value.toString();
}
