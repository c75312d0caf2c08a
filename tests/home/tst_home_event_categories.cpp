// How the home screen splits the calendar events, over time zones and days with a clock change.
// Each row runs with its own TZ, the way the user's machine sets it.
#include "home/home_event_categories.h"

#include <QtTest>

#include <ctime>

namespace {

// One event of a test row, kept as plain strings so rows stay readable; an empty start or end
// leaves that CalendarEvent field unset.
struct EventSpec
{
    QString id;
    QString start; // ISO 8601 in UTC, or empty for none
    // Same format as start; empty means the event has no end.
    QString end;
};

// The trailing Z makes the parsed value a UTC instant, so parsing does not depend on the TZ a row
// sets. ISODateWithMs also accepts fractions such as 21:59:59.500Z.
QDateTime utc(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

// Empty strings are skipped rather than parsed, so a missing time stays unset instead of becoming
// an invalid date.
QList<CalendarEvent> eventsOf(const QList<EventSpec> &specs)
{
    QList<CalendarEvent> events;
    for (const EventSpec &spec : specs) {
        CalendarEvent event;
        event.eventId = spec.id;
        if (!spec.start.isEmpty())
            event.startTimestampUtc = utc(spec.start);
        if (!spec.end.isEmpty())
            event.endTimestampUtc = utc(spec.end);
        events.append(event);
    }
    return events;
}

// Categories are compared as id lists, so each check covers order as well as membership.
QStringList idsOf(const QList<CalendarEvent> &events)
{
    QStringList ids;
    for (const CalendarEvent &event : events)
        ids.append(event.eventId);
    return ids;
}

// qputenv alone does not change the zone the C library has cached; tzset makes it reread TZ before
// the next local-time conversion.
void setTimeZone(const QByteArray &zone)
{
    qputenv("TZ", zone);
    tzset();
}

} // namespace

// Needed so a QList<EventSpec> can be a test data column and be read back with QFETCH.
Q_DECLARE_METATYPE(QList<EventSpec>)

class HomeEventCategoriesTest : public QObject
{
    Q_OBJECT

private:
    // Read when the object is constructed, before any row changes TZ. An empty value is restored
    // as unset, so a TZ that was set but empty comes back unset.
    QByteArray m_originalZone = qgetenv("TZ");

private Q_SLOTS:
    // Runs once after every test function, so later tests in the same process see the user's own
    // zone again.
    void cleanupTestCase()
    {
        if (m_originalZone.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_originalZone);
        tzset();
    }

    // The ongoing column holds one id, or an empty string for none. The upcoming and today columns
    // are ordered id lists.
    void categories_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QList<EventSpec>>("events");
        QTest::addColumn<QString>("ongoing");
        QTest::addColumn<QStringList>("upcoming");
        QTest::addColumn<QStringList>("today");

        // A start equal to now already counts as ongoing, so upcoming needs a start strictly after
        // now.
        QTest::newRow("starts exactly now: ongoing, not upcoming")
            << QByteArray("UTC") << "2026-06-10T12:00:00Z"
            << QList<EventSpec>{{"a", "2026-06-10T12:00:00Z", "2026-06-10T13:00:00Z"}} << "a" << QStringList{}
            << QStringList{"a"};
        // The end is inclusive: an event ending at 12:00 is still ongoing at 12:00.
        QTest::newRow("ends exactly now: still ongoing")
            << QByteArray("UTC") << "2026-06-10T12:00:00Z"
            << QList<EventSpec>{{"a", "2026-06-10T11:00:00Z", "2026-06-10T12:00:00Z"}} << "a" << QStringList{}
            << QStringList{"a"};
        // An event without an end is never ongoing and never in today. "past" vanishes entirely,
        // while "later" can only be upcoming.
        QTest::newRow("no end: upcoming at most, never handed over")
            << QByteArray("UTC") << "2026-06-10T12:00:00Z"
            << QList<EventSpec>{{"past", "2026-06-10T11:00:00Z", ""}, {"later", "2026-06-10T13:00:00Z", ""}} << ""
            << QStringList{"later"} << QStringList{};
        // "x" appears in no list. Upcoming and today are ordered by start, so "a" at 13:00 comes
        // before "b" at 14:00 even though it is listed last.
        QTest::newRow("no start: sorts first, never anything")
            << QByteArray("UTC") << "2026-06-10T12:00:00Z"
            << QList<EventSpec>{{"b", "2026-06-10T14:00:00Z", "2026-06-10T15:00:00Z"},
                                {"x", "", "2026-06-10T13:00:00Z"},
                                {"a", "2026-06-10T13:00:00Z", "2026-06-10T13:30:00Z"}}
            << "" << QStringList{"a", "b"} << QStringList{"a", "b"};
        // Both events are running at 12:00. The earliest start wins as ongoing, and "late" is not
        // upcoming because it has already begun.
        QTest::newRow("two at once: the earlier start is ongoing, both handed over")
            << QByteArray("UTC") << "2026-06-10T12:00:00Z"
            << QList<EventSpec>{{"late", "2026-06-10T11:30:00Z", "2026-06-10T12:30:00Z"},
                                {"early", "2026-06-10T11:00:00Z", "2026-06-10T13:00:00Z"}}
            << "early" << QStringList{} << QStringList{"early", "late"};
        // Ties on start keep the input order in every list: "first" wins as ongoing, and "u2"
        // stays ahead of "u1" even though "u1" ends earlier.
        QTest::newRow("equal starts keep the backend's order")
            << QByteArray("UTC") << "2026-06-10T12:00:00Z"
            << QList<EventSpec>{{"first", "2026-06-10T11:00:00Z", "2026-06-10T12:30:00Z"},
                                {"second", "2026-06-10T11:00:00Z", "2026-06-10T13:00:00Z"},
                                {"u2", "2026-06-10T15:00:00Z", "2026-06-10T16:00:00Z"},
                                {"u1", "2026-06-10T15:00:00Z", "2026-06-10T15:30:00Z"}}
            << "first" << QStringList{"u2", "u1"} << QStringList{"first", "second", "u2", "u1"};
        // Berlin in summer (UTC+2): the local day runs from 22:00 to 21:59:59 UTC.
        QTest::newRow("Berlin: the local day's edges")
            << QByteArray("Europe/Berlin") << "2026-06-10T10:00:00Z"
            << QList<EventSpec>{{"from yesterday", "2026-06-09T21:00:00Z", "2026-06-09T22:30:00Z"},
                                {"ends at midnight", "2026-06-09T21:00:00Z", "2026-06-09T22:00:00Z"},
                                {"ended yesterday", "2026-06-09T20:00:00Z", "2026-06-09T21:59:59Z"},
                                {"last second", "2026-06-10T21:59:59Z", "2026-06-10T22:30:00Z"},
                                {"after the last second", "2026-06-10T21:59:59.500Z", "2026-06-10T22:30:00Z"},
                                {"tomorrow", "2026-06-10T22:00:00Z", "2026-06-10T23:00:00Z"}}
            << "" << QStringList{"last second", "after the last second", "tomorrow"}
            << QStringList{"from yesterday", "ends at midnight", "last second"};
        // 29 March 2026 in Berlin has 23 hours: 00:00 CET is 23:00 UTC the day before, 23:59:59 CEST
        // is 21:59:59 UTC. A day of 24 hours would reach 22:59:59 UTC.
        QTest::newRow("Berlin: the day the clocks go forward")
            << QByteArray("Europe/Berlin") << "2026-03-29T10:00:00Z"
            << QList<EventSpec>{{"over midnight", "2026-03-28T22:30:00Z", "2026-03-28T23:30:00Z"},
                                {"half past eleven", "2026-03-29T21:30:00Z", "2026-03-29T21:45:00Z"},
                                {"half past midnight", "2026-03-29T22:30:00Z", "2026-03-29T23:00:00Z"}}
            << "" << QStringList{"half past eleven", "half past midnight"}
            << QStringList{"over midnight", "half past eleven"};
        // 1 November 2026 in New York has 25 hours: 00:00 EDT is 04:00 UTC, 23:59:59 EST is 04:59:59
        // UTC the next day.
        QTest::newRow("New York: the day the clocks go back")
            << QByteArray("America/New_York") << "2026-11-01T17:00:00Z"
            << QList<EventSpec>{{"before midnight", "2026-11-01T03:30:00Z", "2026-11-01T03:59:00Z"},
                                {"half past eleven", "2026-11-02T04:30:00Z", "2026-11-02T04:45:00Z"},
                                {"midnight", "2026-11-02T05:00:00Z", "2026-11-02T05:30:00Z"}}
            << "" << QStringList{"half past eleven", "midnight"} << QStringList{"half past eleven"};
        // 02:00 on 11 June in Kiritimati (UTC+14): the same UTC date is not the same local day.
        QTest::newRow("Kiritimati: fourteen hours ahead")
            << QByteArray("Pacific/Kiritimati") << "2026-06-10T12:00:00Z"
            << QList<EventSpec>{{"yesterday evening", "2026-06-10T09:00:00Z", "2026-06-10T09:30:00Z"},
                                {"going on", "2026-06-10T11:30:00Z", "2026-06-10T12:30:00Z"},
                                {"this morning", "2026-06-10T18:00:00Z", "2026-06-10T18:30:00Z"}}
            << "going on" << QStringList{"this morning"} << QStringList{"going on", "this morning"};
        // 01:30 on 11 June in Kolkata (UTC+5:30).
        QTest::newRow("Kolkata: half an hour off the hour")
            << QByteArray("Asia/Kolkata") << "2026-06-10T20:00:00Z"
            << QList<EventSpec>{{"before midnight", "2026-06-10T18:00:00Z", "2026-06-10T18:20:00Z"},
                                {"after midnight", "2026-06-10T18:30:00Z", "2026-06-10T18:45:00Z"}}
            << "" << QStringList{} << QStringList{"after midnight"};
    }

    // In the Berlin edges row, today starts at 22:00 UTC. "ends at midnight" ends exactly then and
    // is in today, while "ended yesterday" ends one second earlier and is not. "after the last
    // second" starts half a second past the day's end, so it is only upcoming.
    void categories()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, now);
        QFETCH(QList<EventSpec>, events);
        QFETCH(QString, ongoing);
        QFETCH(QStringList, upcoming);
        QFETCH(QStringList, today);
        // The zone must be set before categorizing, because the local day is worked out from the
        // current TZ.
        setTimeZone(zone);

        // Now is passed in explicitly, so every row gives the same result whatever the wall clock
        // reads.
        const HomeEventCategories categories = categorizeHomeEvents(eventsOf(events), utc(now));
        // A missing ongoing event reads as an empty string, matching the "" used in the rows.
        QCOMPARE(categories.ongoing ? categories.ongoing->eventId : QString(), ongoing);
        QCOMPARE(idsOf(categories.upcoming), upcoming);
        QCOMPARE(idsOf(categories.today), today);
    }

    // Expected bounds are given in UTC. The end is the day's last whole second, not the next
    // midnight.
    void localDayEndsAtTheLastSecond_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // In UTC the day runs from 00:00:00 to 23:59:59.
        QTest::newRow("UTC") << QByteArray("UTC") << "2026-06-10T12:00:00Z" << "2026-06-10T00:00:00Z" << "2026-06-10T23:59:59Z";
        // From start to end is 22:59:59 here, one hour short of a plain day.
        QTest::newRow("23-hour day") << QByteArray("Europe/Berlin") << "2026-03-29T10:00:00Z" << "2026-03-28T23:00:00Z"
                                     << "2026-03-29T21:59:59Z";
        // From start to end is 24:59:59 here, one hour longer than a plain day.
        QTest::newRow("25-hour day") << QByteArray("America/New_York") << "2026-11-01T17:00:00Z" << "2026-11-01T04:00:00Z"
                                     << "2026-11-02T04:59:59Z";
        // Santiago's clocks go forward at midnight: 6 September 2026 begins at 01:00 (UTC-3).
        QTest::newRow("day without a midnight") << QByteArray("America/Santiago") << "2026-09-06T15:00:00Z"
                                                << "2026-09-06T04:00:00Z" << "2026-09-07T02:59:59Z";
    }

    // In the Santiago row, the start of 04:00 UTC is 01:00 local, so LocalDay.start cannot be
    // found by asking for local midnight.
    void localDayEndsAtTheLastSecond()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, now);
        QFETCH(QString, start);
        QFETCH(QString, end);
        setTimeZone(zone);
        // Both bounds are converted to UTC before comparing, so the expected values can stay in Z
        // form.
        const LocalDay day = LocalDay::containing(utc(now));
        QCOMPARE(day.start.toUTC(), utc(start));
        QCOMPARE(day.end.toUTC(), utc(end));
    }
};

// Builds main around a QCoreApplication; the tests only need time-zone behaviour, no GUI.
QTEST_GUILESS_MAIN(HomeEventCategoriesTest)
#include "tst_home_event_categories.moc"
