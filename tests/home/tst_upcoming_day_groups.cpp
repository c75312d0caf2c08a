// The day groups of the upcoming list and their headings, in the user's time zone.
#include "home/upcoming_day_groups.h"

#include <QtTest>

#include <ctime>

namespace {

CalendarEvent eventAt(const QString &id, const std::optional<QDateTime> &start)
{
    CalendarEvent event;
    event.eventId = id;
    event.startTimestampUtc = start;
    return event;
}

QDateTime utc(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODate);
}

} // namespace

class UpcomingDayGroupsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Tokyo (UTC+9): 16:00 UTC is already the next day there.
        qputenv("TZ", "Asia/Tokyo");
        tzset();
    }

    void groupsByLocalDayEarliestFirst()
    {
        const QList<CalendarEvent> events{
            eventAt(QStringLiteral("wed late"), utc(QStringLiteral("2026-06-10T16:00:00Z"))), // Thursday 01:00 local
            eventAt(QStringLiteral("wed"), utc(QStringLiteral("2026-06-10T02:00:00Z"))),
            eventAt(QStringLiteral("no start"), std::nullopt),
            eventAt(QStringLiteral("tue"), utc(QStringLiteral("2026-06-09T03:00:00Z"))),
            eventAt(QStringLiteral("wed again"), utc(QStringLiteral("2026-06-10T01:00:00Z"))),
        };
        const QList<UpcomingDayGroup> groups = groupUpcomingByDay(events);
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups.at(0).day, QDate(2026, 6, 9));
        QCOMPARE(groups.at(1).day, QDate(2026, 6, 10));
        QCOMPARE(groups.at(2).day, QDate(2026, 6, 11));
        // Within a day, the order of the list they came from.
        QCOMPARE(groups.at(1).events.size(), 2);
        QCOMPARE(groups.at(1).events.at(0).eventId, QStringLiteral("wed"));
        QCOMPARE(groups.at(1).events.at(1).eventId, QStringLiteral("wed again"));
        QCOMPARE(groups.at(2).events.at(0).eventId, QStringLiteral("wed late"));
        QVERIFY(groupUpcomingByDay({eventAt(QStringLiteral("x"), std::nullopt)}).isEmpty());
    }

    void headerTitles_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("title");
        // Now: Wednesday 10 June 2026, 23:30 in Tokyo.
        QTest::newRow("today") << QDate(2026, 6, 10) << "Today";
        QTest::newRow("tomorrow") << QDate(2026, 6, 11) << "Tomorrow";
        QTest::newRow("two days") << QDate(2026, 6, 12) << "Friday";
        QTest::newRow("six days: weekday") << QDate(2026, 6, 16) << "Tuesday";
        // A week ahead is still headed by its weekday, the same as today's; a day more by its date.
        QTest::newRow("seven days: weekday") << QDate(2026, 6, 17) << "Wednesday";
        QTest::newRow("eight days: month and day") << QDate(2026, 6, 18) << "June 18";
        QTest::newRow("yesterday") << QDate(2026, 6, 9) << "June 9";
        QTest::newRow("next year") << QDate(2027, 1, 2) << "January 2";
    }

    void headerTitles()
    {
        QFETCH(QDate, day);
        QFETCH(QString, title);
        const QDateTime now = utc(QStringLiteral("2026-06-10T14:30:00Z"));
        QCOMPARE(dayHeaderTitle(day, now, QLocale(QLocale::English, QLocale::UnitedStates)), title);
    }

    void headerTitlesCountCalendarDays()
    {
        // From Saturday 24 October 2026 in Berlin a week has one hour more (the clocks go back on
        // the 25th): the day seven days ahead is still headed by its weekday, the eighth by its date.
        qputenv("TZ", "Europe/Berlin");
        tzset();
        const QDateTime now = utc(QStringLiteral("2026-10-24T06:00:00Z"));
        QCOMPARE(dayHeaderTitle(QDate(2026, 10, 31), now, QLocale(QLocale::English)), QStringLiteral("Saturday"));
        QCOMPARE(dayHeaderTitle(QDate(2026, 11, 1), now, QLocale(QLocale::English)), QStringLiteral("November 1"));
        QCOMPARE(dayHeaderTitle(QDate(2026, 10, 27), now, QLocale(QLocale::German)), QStringLiteral("Dienstag"));
        qputenv("TZ", "Asia/Tokyo");
        tzset();
    }
};

QTEST_GUILESS_MAIN(UpcomingDayGroupsTest)
#include "tst_upcoming_day_groups.moc"
