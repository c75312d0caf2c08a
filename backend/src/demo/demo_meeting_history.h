#pragma once

#include "meetings/meeting_store.h"

#include <QList>
#include <QString>
#include <QStringList>

class CalendarStore;
class Clock;
class Database;
class UserDirectory;

// The recorded meetings of a demo user, enough for the history to page and group by month:
// kMeetingCount meetings going back about fifteen months from now (a few in the last week,
// more in the month before, then every ten days or so), with accounts of its own, in every
// meeting application, most processed into notes by the note generator and some still
// waiting, taken down by hand, or without anything recorded; with and without calendar events
// and customer domains. The history is made from fixed building blocks and depends only on
// the user, the company and the time of seeding. The meetings tell the story of the demo
// data: the user sells Northwind Analytics' product. The user's own lines are spoken by "You",
// as in a meeting the app transcribed. The calendar events of the meetings are kept in the
// user's calendar too (so their preparations can be opened); only meetings that ended before
// the calendar's look-back of a day have one, so the coming meetings of the calendar stay as
// the demo calendar lays them out.
class DemoMeetingHistory
{
public:
    static constexpr int kMeetingCount = 64;

    struct Owner
    {
        QString companyId;
        QString userId;
        QString fullName;   // the user as a calendar attendee
        QString email;
    };

    DemoMeetingHistory(const Database &database, const MeetingStore &meetings, const CalendarStore &calendars,
                       const UserDirectory &users, const Clock &clock);

    // Stores the history of a user in a company, dated back from now, all or nothing.
    void seed(const QString &companyId, const QString &userId) const;

    // The meetings of the history of an owner, newest first.
    static QList<MeetingStore::NewMeeting> meetings(const Owner &owner, qint64 nowMs);

private:
    const Database &m_database;
    const MeetingStore &m_meetings;
    const CalendarStore &m_calendars;
    const UserDirectory &m_users;
    const Clock &m_clock;
};
