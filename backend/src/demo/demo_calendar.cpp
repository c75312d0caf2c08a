/*
 * Lays out one owner's demo calendar around the current time: a meeting that ended earlier today,
 * one in progress, one starting after the given lead, three spread over the rest of the day, and
 * fixed times tomorrow and next week. Layout collects the events and gives each an id derived from
 * the owner and a slot name, so laying out again for the same owner yields the same ids. Attendee
 * lists start with the owner, then known colleagues, then outside guests.
 */
#include "demo/demo_calendar.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>
#include <initializer_list>

namespace {

using Attendee = CalendarEventRecord::Attendee;

constexpr qint64 kMinuteMs = 60 * 1000;

// Namespace of the name-based (version 5) event ids; changing it changes every demo event id.
const QUuid kEventNamespace(QStringLiteral("{6f1c2a53-8d7e-4b0a-9c39-5d2e71a4b8f0}"));

struct Person
{
    const char *email;
    const char *name; // nullptr: the calendar knows only the address
};

// The only colleagues attendees() adds; a colleague address not listed here is dropped.
const Person kColleagues[] = {
    {"alex.morgan@northwind-analytics.example", "Alex Morgan"},
    {"sam.taylor@northwind-analytics.example", "Sam Taylor"},
    {"riley.park@northwind-analytics.example", "Riley Park"},
};

// Maps a null pointer to an empty optional rather than to an empty string.
std::optional<QString> optionalText(const char *text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

// Holds a reference to the owner, so the owner must outlive the Layout.
class Layout
{
public:
    Layout(const DemoCalendar::Owner &owner)
        : m_owner(owner)
    {
    }

    // The owner first, then the named colleagues (never the owner twice), then the guests.
    QList<Attendee> attendees(std::initializer_list<const char *> colleagueEmails,
                              std::initializer_list<Person> guests) const
    {
        QList<Attendee> list{{m_owner.email, m_owner.displayName}};
        for (const char *email : colleagueEmails) {
            const QString address = QString::fromUtf8(email);
            // This test ignores case, but the colleague match below is exact, so a colleague
            // address is added only when written exactly as in kColleagues.
            if (address.compare(m_owner.email, Qt::CaseInsensitive) == 0)
                continue;
            for (const Person &colleague : kColleagues) {
                if (address == QLatin1String(colleague.email))
                    list.append({address, optionalText(colleague.name)});
            }
        }
        for (const Person &guest : guests)
            list.append({QString::fromUtf8(guest.email), optionalText(guest.name)});
        return list;
    }

    // The owner and every demo colleague but the owner.
    QList<Attendee> team() const
    {
        return attendees({kColleagues[0].email, kColleagues[1].email, kColleagues[2].email}, {});
    }

    void add(const char *slot, const char *title, const char *description, qint64 startMs, int minutes,
             const char *application, const char *url, const char *meetingId, QList<Attendee> attendees)
    {
        CalendarEventRecord event;
        // The id hashes the owner's user id and the slot, so the same owner and slot give the same
        // id on every layout, and different owners get different ids.
        event.eventId = QUuid::createUuidV5(kEventNamespace, m_owner.userId + QLatin1Char('/') + QLatin1String(slot))
                            .toString(QUuid::WithoutBraces);
        event.title = QString::fromUtf8(title);
        event.description = optionalText(description);
        event.startMs = startMs;
        // For example, 45 minutes add 2,700,000 ms to the start.
        event.endMs = startMs + minutes * kMinuteMs;
        event.application = QString::fromLatin1(application);
        event.meetingUrl = optionalText(url);
        event.joinHref = optionalText(url);
        event.meetingId = optionalText(meetingId);
        event.attendees = std::move(attendees);
        m_events.append(event);
    }

    QList<CalendarEventRecord> events() const { return m_events; }

private:
    const DemoCalendar::Owner &m_owner;
    QList<CalendarEventRecord> m_events;
};

// The instant of a local time of day on the day daysAhead days after today.
qint64 localTime(const QDate &today, int daysAhead, int hour, int minute)
{
    // Built from the calendar date, so across a daylight-saving change the result is still that
    // local time on that day, not a multiple of 24 hours.
    return QDateTime(today.addDays(daysAhead), QTime(hour, minute), QTimeZone::systemTimeZone()).toMSecsSinceEpoch();
}

qint64 roundUpToFiveMinutes(qint64 ms)
{
    constexpr qint64 kFive = 5 * kMinuteMs;
    // Integer ceiling to the next multiple of five minutes: 12:01:00.001 becomes 12:05, and an
    // exact multiple stays as it is.
    return (ms + kFive - 1) / kFive * kFive;
}

} // namespace

const QString DemoCalendar::kColleagueDomain = QStringLiteral("northwind-analytics.example");

QList<CalendarEventRecord> DemoCalendar::layOut(const Owner &owner, qint64 nowMs, qint64 leadMs)
{
    // Day boundaries follow the system time zone, so a day may be 23 or 25 hours long.
    const QDate today = QDateTime::fromMSecsSinceEpoch(nowMs, QTimeZone::systemTimeZone()).date();
    const qint64 startOfToday = today.startOfDay(QTimeZone::systemTimeZone()).toMSecsSinceEpoch();
    const qint64 endOfToday = today.addDays(1).startOfDay(QTimeZone::systemTimeZone()).toMSecsSinceEpoch();
    // The current time truncated to the whole minute, e.g. 10:07:42 becomes 10:07.
    const qint64 minute = nowMs - nowMs % kMinuteMs;

    // Earlier today, unless the day is too young for a meeting to have ended in it.
    qint64 endedStart = std::max(startOfToday, minute - 150 * kMinuteMs);
    // The ended meeting starts 150 minutes back but not before midnight, ends at least 5 minutes
    // before now and lasts up to 30 minutes: at 10:07 it starts at 07:37 and lasts 30 minutes; at
    // 00:20 it starts at 00:00 and lasts 15.
    int endedMinutes = int(std::min<qint64>(30, (minute - 5 * kMinuteMs - endedStart) / kMinuteMs));
    // With under 5 minutes available, e.g. 3 at 00:08, the meeting moves to 150 minutes back, into
    // yesterday, and lasts 30 minutes.
    if (endedMinutes < 5) {
        endedStart = minute - 150 * kMinuteMs;
        endedMinutes = 30;
    }
    // The lead is added to now truncated to the second, so the meeting starts leadMs from the
    // current second.
    const qint64 soonStart = nowMs - nowMs % 1000 + leadMs;
    // Later today: three meetings spread over what is left of the day, a quarter apart.
    const qint64 laterBase = soonStart + 30 * kMinuteMs;
    // A quarter of the time from laterBase to midnight, held between 15 and 75 minutes. With
    // laterBase at 14:00 the quarter is 2.5 h, clamped to 75 minutes, so the three meetings start
    // at 15:15, 16:30 and 17:45; with laterBase at 23:30 the 15-minute floor gives 23:45, 00:00
    // and 00:15.
    const qint64 laterStep = std::clamp<qint64>((endOfToday - laterBase) / 4, 15 * kMinuteMs, 75 * kMinuteMs);

    Layout layout(owner);
    layout.add("ended-earlier", "Security review with Acme Logistics",
               "Walk Marcus's team through the security questionnaire and the SOC 2 report.", endedStart,
               endedMinutes, "zoom", "https://zoom.us/j/5550100300", "555 010 0300",
               layout.attendees({"riley.park@northwind-analytics.example"},
                                {{"marcus.lee@acme-logistics.example", "Marcus Lee"}}));
    // It starts 15 minutes before the current minute and lasts 45, so it is running now.
    layout.add("in-progress", "Brightwave Health – CFO business case",
               "The return on reducing no-shows by 10 % across 22 clinics.", minute - 15 * kMinuteMs, 45,
               "google_meet", "https://meet.google.com/bwh-cfoq-case", "bwh-cfoq-case",
               layout.attendees({"sam.taylor@northwind-analytics.example"},
                                {{"elena.vasquez@brightwave-health.example", "Elena Vasquez"},
                                 {"jordan.kim@brightwave-health.example", "Jordan Kim"}}));
    layout.add("starting-soon", "Acme Logistics – pilot kick-off",
               "Kick off the 90-day pilot for North-East and Midlands: data access, success criteria, timeline.",
               soonStart, 30, "microsoft_teams",
               "https://teams.microsoft.com/l/meetup-join/19%3ameeting_acme-pilot-kickoff%40thread.v2/0", nullptr,
               layout.attendees({"riley.park@northwind-analytics.example"},
                                {{"priya.shah@acme-logistics.example", "Priya Shah"},
                                 {"marcus.lee@acme-logistics.example", nullptr}}));
    // Rounding up keeps the starts on the five-minute grid whatever leadMs is, and because the
    // step is at least 15 minutes, the rounded starts stay apart and in order.
    layout.add("later-pipeline", "Pipeline review", "Forecast, stuck deals and next week's priorities.",
               roundUpToFiveMinutes(laterBase + laterStep), 30, "other", nullptr, nullptr, layout.team());
    layout.add("later-contoso", "Intro call with Contoso Retail", nullptr,
               roundUpToFiveMinutes(laterBase + 2 * laterStep), 45, "zoom", "https://zoom.us/j/5550100400",
               "555 010 0400",
               layout.attendees({}, {{"ana.souza@contoso-retail.example", "Ana Souza"},
                                     {"dmitri.ivanov@contoso-retail.example", nullptr}}));
    layout.add("later-tailspin", "Coffee chat with Tailspin Toys", "They found us at the analytics meetup.",
               roundUpToFiveMinutes(laterBase + 3 * laterStep), 30, "google_meet",
               "https://meet.google.com/tsp-toys-chat", "tsp-toys-chat",
               layout.attendees({}, {{"kai.nakamura@tailspin-toys.example", "Kai Nakamura"}}));
    // Fixed local times on days counted from today's date, whatever the time of day of nowMs.
    layout.add("tomorrow-brightwave", "Brightwave Health – security questionnaire walkthrough", nullptr,
               localTime(today, 1, 10, 0), 60, "microsoft_teams",
               "https://teams.microsoft.com/l/meetup-join/19%3ameeting_brightwave-security%40thread.v2/0", nullptr,
               layout.attendees({}, {{"jordan.kim@brightwave-health.example", "Jordan Kim"},
                                     {"it-security@brightwave-health.example", nullptr}}));
    layout.add("tomorrow-lunch", "Lunch & learn: new dashboard features", "Riley shows the new forecasting views.",
               localTime(today, 1, 13, 0), 45, "other", nullptr, nullptr, layout.team());
    layout.add("tomorrow-fabrikam", "Fabrikam Foods – product demo", nullptr, localTime(today, 1, 15, 30), 60,
               "google_meet", "https://meet.google.com/fab-food-demo", "fab-food-demo",
               layout.attendees({"riley.park@northwind-analytics.example"},
                                {{"lena.fischer@fabrikam-foods.example", "Lena Fischer"}}));
    layout.add("next-week-acme", "Acme Logistics – quarterly business review", "Pilot results and the annual licence.",
               localTime(today, 7, 11, 0), 60, "zoom", "https://zoom.us/j/5550100500", "555 010 0500",
               layout.attendees({"alex.morgan@northwind-analytics.example"},
                                {{"priya.shah@acme-logistics.example", "Priya Shah"},
                                 {"marcus.lee@acme-logistics.example", "Marcus Lee"}}));
    layout.add("next-week-planning", "Quarterly planning", nullptr, localTime(today, 8, 14, 0), 90, "other", nullptr,
               nullptr, layout.team());
    layout.add("next-week-woodgrove", "Woodgrove Bank – discovery call", nullptr, localTime(today, 9, 9, 30), 45,
               "microsoft_teams",
               "https://teams.microsoft.com/l/meetup-join/19%3ameeting_woodgrove-discovery%40thread.v2/0", nullptr,
               layout.attendees({}, {{"omar.haddad@woodgrove-bank.example", "Omar Haddad"}}));
    // A copy of the events in the order they were added.
    return layout.events();
}
