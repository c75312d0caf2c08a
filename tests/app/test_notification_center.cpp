/*
 * Checks NotificationCenter's delivery rules. An observer's callback runs for posts under the name
 * it registered and receives the posted userInfo map. It stops once its context QObject is
 * destroyed, or once the connection returned by observe is disconnected.
 */
#include "app/notification_center.h"

#include <QTest>

#include <memory>

class TestNotificationCenter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void observersHearOnlyTheirNameWhileTheirContextLives()
    {
        NotificationCenter center;
        auto context = std::make_unique<QObject>();
        QList<QVariantMap> heard;
        center.observe(NotificationCenter::kShowMeetingPrep, context.get(),
                       [&heard](const QVariantMap &userInfo) { heard.append(userInfo); });

        // A post under another name must not reach this observer, so only the second post is
        // heard.
        center.post(NotificationCenter::kCompanyDidChange);
        center.post(NotificationCenter::kShowMeetingPrep, {{NotificationCenter::kEventIdKey, QStringLiteral("E1")}});
        QCOMPARE(heard.size(), 1);
        QCOMPARE(heard[0].value(NotificationCenter::kEventIdKey).toString(), QStringLiteral("E1"));

        // Destroying the context object ends the observation, so the E2 post leaves the list at
        // one entry.
        context.reset();
        center.post(NotificationCenter::kShowMeetingPrep, {{NotificationCenter::kEventIdKey, QStringLiteral("E2")}});
        QCOMPARE(heard.size(), 1);
    }

    void disconnectingEndsTheObservation()
    {
        NotificationCenter center;
        int count = 0;
        const QMetaObject::Connection connection =
            center.observe(NotificationCenter::kCompanyDidChange, this, [&count](const QVariantMap &) { ++count; });
        center.post(NotificationCenter::kCompanyDidChange);
        disconnect(connection);
        center.post(NotificationCenter::kCompanyDidChange);
        QCOMPARE(count, 1);
    }
};

QTEST_GUILESS_MAIN(TestNotificationCenter)
#include "test_notification_center.moc"
