#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The user's calendar as a live meeting sees it: the event that a meeting names when it
// starts, in the wire form of the calendar event record, with the customer domains among its
// attendees (those outside the user's company).
class LinkedCalendarEvents
{
public:
    struct Linked
    {
        QJsonObject event;
        QStringList customerDomains;
    };

    virtual ~LinkedCalendarEvents() = default;

    // The user's own event in the company; none for an unknown event or another user's.
    virtual std::optional<Linked> find(const QString &userId, const QString &companyId,
                                       const QString &eventId) const = 0;
};
