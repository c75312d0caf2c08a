#pragma once

#include "calendar/calendar_event_record.h"

#include <QList>
#include <QString>

#include <optional>

class Database;
class QSqlQuery;

// The users' calendars. Every read is confined to one user in one company: an event of
// another user, or one the user kept from a company they left, is as absent as an unknown one.
class CalendarStore
{
public:
    struct DemoCalendarOwner
    {
        QString userId;
        QString companyId;
    };

    explicit CalendarStore(const Database &database);

    // A user with a company may be read unless access was denied.
    bool hasAccess(const QString &userId, const QString &companyId) const;
    void denyAccess(const QString &userId) const;

    // The events that end at or after fromMs and start before toMs, by start.
    QList<CalendarEventRecord> events(const QString &userId, const QString &companyId, qint64 fromMs,
                                      qint64 toMs) const;
    std::optional<CalendarEventRecord> event(const QString &userId, const QString &companyId,
                                             const QString &eventId) const;
    void add(const QString &userId, const QString &companyId, const CalendarEventRecord &event) const;

    // Replaces the user's demo events by these and remembers that the user has a demo calendar
    // in this company; events added by hand stay.
    void replaceDemoEvents(const QString &userId, const QString &companyId,
                           const QList<CalendarEventRecord> &events) const;
    // The users who still belong to the company in which they got a demo calendar.
    QList<DemoCalendarOwner> demoCalendarOwners() const;

private:
    void insert(const QString &userId, const QString &companyId, const CalendarEventRecord &event, bool isDemo) const;
    static CalendarEventRecord eventFrom(const QSqlQuery &query);

    const Database &m_database;
};
