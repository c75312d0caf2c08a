/*
 * Shared setup for the home-screen tests. HomeTestData builds JSON replies for the calendar
 * status, upcoming-events and stored-meetings endpoints and installs them on a FakeBackend.
 * HomeViewModelFixture wires one HomeViewModel to that backend through API services that share one
 * QNetworkAccessManager, a fake clock and fake timers. A test calls replyWith to set the three GET
 * replies before load runs loadMeetings to completion. The fixture's members are built in
 * declaration order, and later members take earlier ones, so that order must be kept.
 */
#pragma once

#include "api/json_writer.h"
#include "api/meetings_api_service.h"
#include "detection/calendar_event_monitor.h"
#include "home/home_api_service.h"
#include "home/home_view_model.h"
#include "platform/clock/clock.h"
#include "support/fake_authorization_source.h"
#include "support/fake_backend.h"
#include "support/fake_clock.h"
#include "support/fake_timer_source.h"
#include "support/task_runner.h"

#include <QNetworkAccessManager>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <ctime>

// Replies of the calendar and meetings endpoints, and what the home screen is built on.
namespace HomeTestData {

// These are the three GET paths a load reads. replyWith answers each one with status 200, and
// tests hold or release requests by these same strings.
inline const QString kStatus = QStringLiteral("/calendar/status");
inline const QString kEvents = QStringLiteral("/calendar/upcoming-meetings");
inline const QString kMeetings = QStringLiteral("/meeting/user");

// Runs the test in one time zone, so local days are what the test expects.
inline void useTimeZone(const QByteArray &zone)
{
    // tzset makes the C library read TZ again after qputenv. Without it, local-time conversions in
    // this process could keep the old zone.
    qputenv("TZ", zone);
    tzset();
}

// A calendar event `startMinutes` from `now`, lasting `minutes` (no end for 0).
inline QJsonObject eventJson(const QString &id, const QDateTime &now, int startMinutes, int minutes = 30)
{
    // The start is now plus startMinutes. For example, startMinutes 60 with the default 30 gives
    // an event from now+60 min to now+90 min. The qint64 cast keeps large offsets from overflowing
    // int seconds.
    QJsonObject json{{QStringLiteral("event_id"), id},
                     {QStringLiteral("event_title"), id},
                     {QStringLiteral("start_timestamp_utc"), toJsonValue(now.addSecs(qint64(startMinutes) * 60))},
                     {QStringLiteral("meeting_app"), QStringLiteral("zoom")},
                     {QStringLiteral("is_external_meeting"), false}};
    // A length of 0 or less leaves out end_timestamp_utc entirely, for an event with no end.
    if (minutes > 0)
        json.insert(QStringLiteral("end_timestamp_utc"), toJsonValue(now.addSecs(qint64(startMinutes + minutes) * 60)));
    return json;
}

// A recorded meeting titled "Meeting <number>", `number` days before `now`.
inline QJsonObject meetingJson(int number, const QDateTime &now)
{
    // Each call makes a fresh random UUID, so the meeting, company, user and owner ids all differ,
    // within one meeting and between meetings.
    const auto uuid = [] { return JsonWriting::uuidText(QUuid::createUuid()); };
    // The start is `number` days before now and the end 1800 s (30 min) after it, so meeting 1 is
    // the most recent. List fields are empty arrays, and type and notes are empty strings.
    return QJsonObject{
        {QStringLiteral("id"), uuid()},
        {QStringLiteral("company_id"), uuid()},
        {QStringLiteral("user_id"), uuid()},
        {QStringLiteral("meeting_owner"),
         QJsonObject{{QStringLiteral("id"), uuid()},
                     {QStringLiteral("email"), QStringLiteral("a@b.example")},
                     {QStringLiteral("first_name"), QStringLiteral("A")},
                     {QStringLiteral("last_name"), QStringLiteral("B")}}},
        {QStringLiteral("meeting_customer_domains"), QJsonArray()},
        {QStringLiteral("meeting_title"), QStringLiteral("Meeting %1").arg(number)},
        {QStringLiteral("meeting_application"), QStringLiteral("zoom")},
        {QStringLiteral("start_timestamp_utc"), toJsonValue(now.addDays(-number))},
        {QStringLiteral("end_timestamp_utc"), toJsonValue(now.addDays(-number).addSecs(1800))},
        {QStringLiteral("transcript"), QJsonArray()},
        {QStringLiteral("instant_answer_logs"), QJsonArray()},
        {QStringLiteral("meeting_type"), QString()},
        {QStringLiteral("meeting_notes"), QString()},
        {QStringLiteral("knowledge_analysis"),
         QJsonObject{{QStringLiteral("discovered_knowledge_gaps"), QJsonArray()},
                     {QStringLiteral("discovered_new_knowledge_items"), QJsonArray()}}},
    };
}

// Builds meetings numbered 1 to count, newest first. A count of 0 or less gives an empty array.
inline QJsonArray meetings(int count, const QDateTime &now)
{
    QJsonArray list;
    for (int number = 1; number <= count; ++number)
        list.append(meetingJson(number, now));
    return list;
}

// The fixed replies of one load.
inline void replyWith(FakeBackend &backend, bool hasAccess, const QJsonArray &events, const QJsonArray &storedMeetings)
{
    // has_access is the only field of the status reply.
    backend.setReply("GET", kStatus, FakeReply::json(200, QJsonObject{{QStringLiteral("has_access"), hasAccess}}));
    backend.setReply("GET", kEvents, FakeReply::json(200, events));
    backend.setReply("GET", kMeetings, FakeReply::json(200, storedMeetings));
}

// Collects each event's eventId in list order, so tests can compare which events a list holds and
// in what sequence.
inline QStringList idsOf(const QList<CalendarEvent> &events)
{
    QStringList ids;
    for (const CalendarEvent &calendarEvent : events)
        ids.append(calendarEvent.eventId);
    return ids;
}

} // namespace HomeTestData

// A home view model on the fake backend, signed in, at a fixed moment.
struct HomeViewModelFixture
{
    FakeBackend backend;
    FakeAuthorizationSource auth{QStringLiteral("Bearer t")};
    QNetworkAccessManager network;
    HomeAPIService homeService{network, backend.baseURL()};
    MeetingsAPIService meetingsService{network, backend.baseURL()};
    CalendarEventMonitor monitor;
    // The clock stands at 12:00 UTC on 10 June 2026 unless a test moves it, so now() and every
    // time derived from it repeat from run to run.
    FakeClock clock{QDateTime(QDate(2026, 6, 10), QTime(12, 0), Qt::UTC)};
    FakeTimerSource timers;
    // Declared last because it takes references to the services, monitor, clock and timers, which
    // must already be built.
    HomeViewModel viewModel{{homeService, meetingsService, monitor, clock, timers}};

    QDateTime now() const { return clock.now(); }
    void replyWith(bool hasAccess, const QJsonArray &events, const QJsonArray &storedMeetings)
    {
        HomeTestData::replyWith(backend, hasAccess, events, storedMeetings);
    }
    // Runs the view model's load to its end through TestTasks and reports success. Set the replies
    // with replyWith first.
    bool load() { return TestTasks::run(viewModel.loadMeetings()).succeeded(); }
};
