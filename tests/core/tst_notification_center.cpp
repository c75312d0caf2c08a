/*
 * Tests NotificationCenter's observers and its event id helper. An observer is tied to one
 * notification name and a context QObject, and posts reach only observers of that name. Delivery
 * ends when the context is destroyed or when the returned connection is disconnected. eventId
 * yields a value only when the event id key holds a QString.
 */
#include "core/notification_center.h"

#include <QTest>

#include <memory>
#include <optional>

// Lets std::optional<QString> serve as a QTest column in eventIdMustBeText_data.
Q_DECLARE_METATYPE(std::optional<QString>)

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

        // Posting a different name must not reach the kShowMeetingPrep observer.
        center.post(NotificationCenter::kCompanyDidChange);
        center.post(NotificationCenter::kShowMeetingPrep, {{NotificationCenter::kEventIdKey, QStringLiteral("E1")}});
        QCOMPARE(heard.size(), 1);
        QCOMPARE(heard[0].value(NotificationCenter::kEventIdKey).toString(), QStringLiteral("E1"));

        // Destroying the context alone ends the observation, with no explicit disconnect, so the
        // E2 post is not heard.
        context.reset();
        center.post(NotificationCenter::kShowMeetingPrep, {{NotificationCenter::kEventIdKey, QStringLiteral("E2")}});
        QCOMPARE(heard.size(), 1);
    }

    // Only a QString under the exact key counts. Even an empty QString gives a present, empty id.
    // A number, a QByteArray, a key differing in case, or no entry gives nothing.
    void eventIdMustBeText_data()
    {
        QTest::addColumn<QVariantMap>("userInfo");
        QTest::addColumn<std::optional<QString>>("expected");
        const QString key = NotificationCenter::kEventIdKey;
        QTest::newRow("text") << QVariantMap{{key, QStringLiteral("E1")}} << std::optional<QString>(QStringLiteral("E1"));
        QTest::newRow("empty text") << QVariantMap{{key, QString()}} << std::optional<QString>(QString());
        QTest::newRow("no user information") << QVariantMap() << std::optional<QString>();
        QTest::newRow("other key") << QVariantMap{{QStringLiteral("eventID"), QStringLiteral("E1")}} << std::optional<QString>();
        QTest::newRow("number") << QVariantMap{{key, 42}} << std::optional<QString>();
        QTest::newRow("bytes") << QVariantMap{{key, QByteArrayLiteral("E1")}} << std::optional<QString>();
    }

    void eventIdMustBeText()
    {
        QFETCH(QVariantMap, userInfo);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(NotificationCenter::eventId(userInfo), expected);
    }

    // observe returns a QMetaObject::Connection. Disconnecting it stops delivery while the context
    // object is still alive.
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
#include "tst_notification_center.moc"
