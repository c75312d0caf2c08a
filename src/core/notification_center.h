#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

// The app's in-process notices, by name, with optional user information. Observers are tied to a
// context object and stop hearing when it goes.
class NotificationCenter : public QObject
{
    Q_OBJECT

public:
    // A company has been connected to the signed-in user; no user information.
    static constexpr QLatin1String kCompanyDidChange{"companyDidChange"};
    // Open the preparation page of the calendar event in kEventIdKey (a string).
    static constexpr QLatin1String kShowMeetingPrep{"showMeetingPrep"};
    static constexpr QLatin1String kEventIdKey{"eventId"};

    using QObject::QObject;

    // The app's one centre, registered by the composition root.
    static NotificationCenter *shared();

    void post(const QString &name, const QVariantMap &userInfo = {});

    // The event identifier of a showMeetingPrep notice: present only when kEventIdKey holds text.
    static std::optional<QString> eventId(const QVariantMap &userInfo);

    // Runs handler(userInfo) for every notice of that name while context lives. Disconnect the
    // returned connection to stop observing earlier.
    template<typename Handler>
    QMetaObject::Connection observe(const QString &name, const QObject *context, Handler handler)
    {
        return connect(this, &NotificationCenter::posted, context,
                       [name, handler = std::move(handler)](const QString &posted, const QVariantMap &userInfo) {
                           if (posted == name)
                               handler(userInfo);
                       });
    }

Q_SIGNALS:
    void posted(const QString &name, const QVariantMap &userInfo);
};
