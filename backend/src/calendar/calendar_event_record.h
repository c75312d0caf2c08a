#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One event of a user's calendar as the backend keeps it.
struct CalendarEventRecord
{
    struct Attendee
    {
        std::optional<QString> email;
        std::optional<QString> displayName;
    };

    QString eventId;
    QString title;
    std::optional<QString> description;
    qint64 startMs = 0;
    qint64 endMs = 0;
    std::optional<QString> meetingUrl;
    std::optional<QString> meetingId;
    QString application; // "google_meet", "zoom", "microsoft_teams" or "other"
    std::optional<QString> joinHref;
    QList<Attendee> attendees;

    // The domains of attendees outside the given company domains, each once, in the order
    // the attendees come; an attendee without an e-mail domain counts for neither side.
    QStringList externalDomains(const QStringList &companyDomains) const;
    // The attendees whose e-mail address is at the domain (not its subdomains).
    QList<Attendee> attendeesAt(const QString &domain) const;

    // The calendar event record of the wire; absent optionals are left out.
    QJsonObject toJson(bool isExternalMeeting) const;

    static QJsonArray attendeesToJson(const QList<Attendee> &attendees);
    static QList<Attendee> attendeesFromJson(const QJsonArray &array);
};
