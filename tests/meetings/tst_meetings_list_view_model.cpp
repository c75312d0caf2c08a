/*
 * Tests MeetingsListViewModel in three areas: how it splits loaded meetings into recent ones and
 * month sections under a set clock and time zone; how it pages through the backend 30 meetings at
 * a time; and how it behaves on overlapping requests, failures and deletion while a reply is
 * pending. Each test passes a FakeClock and a FakeMeetingsClient to the view model, calls
 * loadMeetings or loadMoreMeetings, then answers or fails the call recorded in
 * client.userMeetingCalls and reads the view model's state right after. Helpers give every meeting
 * a fresh identifier and a title, so lists are compared by title alone.
 */
#include "meetings/meetings_list_view_model.h"

#include "meetings/month_key.h"
#include "platform/clock/clock.h"
#include "support/fake_clock.h"
#include "support/fake_meetings_client.h"

#include <QPointer>
#include <QSet>
#include <QTest>
#include <QTimeZone>

#include <ctime>

namespace {

// Sets the process's time zone for one test and puts the previous one back.
class TimeZoneScope
{
public:
    // Records both the old value and whether TZ was set at all, so the destructor can unset TZ
    // instead of setting it when it was absent before.
    explicit TimeZoneScope(const QByteArray &zone)
        : m_previous(qgetenv("TZ"))
        , m_hadPrevious(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        // tzset makes the C library read TZ again, so later local-time conversions in this process
        // use the new zone and not the one cached at start-up.
        tzset();
    }
    // Created as a local in a test, this runs when the test function returns, including the early
    // return of a failed QCOMPARE, so one row's zone never leaks into the next.
    ~TimeZoneScope()
    {
        if (m_hadPrevious)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_previous;
    bool m_hadPrevious;
};

// Parses ISO text such as "2026-06-10T12:00:00Z"; toUTC keeps the result in UTC even when the text
// carries another offset.
QDateTime utc(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODate).toUTC();
}

// A meeting known by its title, with a fresh identifier.
Meeting meeting(const QString &title, const QDateTime &start)
{
    Meeting value;
    value.id = QUuid::createUuid();
    value.meetingTitle = title;
    value.startTimestampUtc = start;
    // Every meeting lasts a fixed 1800 seconds, so only the start differs between meetings built
    // here.
    value.endTimestampUtc = start.addSecs(1800);
    return value;
}

// Builds titles m<first> to m<first+size-1>, each one day older than the one before it, counted
// from a fixed newest date. For example, page(2, 30) gives m30 at 2026-12-16T12:00Z and m31 a day
// earlier. So page(30) followed by page(30, 30) has the same titles, in the same order, as
// page(60).
QList<Meeting> page(int size, int first = 0)
{
    QList<Meeting> meetings;
    const QDateTime newest = utc(QStringLiteral("2027-01-15T12:00:00Z"));
    for (int index = first; index < first + size; ++index)
        meetings.append(meeting(QStringLiteral("m%1").arg(index), newest.addDays(-index)));
    return meetings;
}

QStringList titles(const QList<Meeting> &meetings)
{
    QStringList result;
    for (const Meeting &item : meetings)
        result.append(item.meetingTitle);
    return result;
}

// "Month yyyy: title, title" per month section in display order.
QStringList monthSections(const MeetingsListViewModel &viewModel)
{
    // Takes the section order from sortedMonthKeys and the titles from the map; a key missing from
    // the map would give a section with no titles after the colon.
    const QMap<int, QList<Meeting>> byMonth = viewModel.previousMeetingsByMonth();
    QStringList sections;
    for (int key : viewModel.sortedMonthKeys())
        sections.append(MonthKey::title(key) + QStringLiteral(": ") + titles(byMonth.value(key)).join(QStringLiteral(", ")));
    return sections;
}

} // namespace

class MeetingsListViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // US English makes MonthKey::title produce the month names the expected rows spell out, such
    // as "May 2026".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void groupsRecentMeetingsAndMonths_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QStringList>("starts"); // meeting i is called "m<i>", in this order
        QTest::addColumn<QStringList>("recent");
        QTest::addColumn<QStringList>("months");

        // m2 starts two days after now and still counts as recent, so the recent group takes
        // meetings later than the clock as well as the past week.
        QTest::newRow("all within the week: no month")
            << QByteArray("UTC") << "2026-06-10T12:00:00Z"
            << QStringList{"2026-06-10T09:00:00Z", "2026-06-05T09:00:00Z", "2026-06-12T09:00:00Z"}
            << QStringList{"m0", "m1", "m2"} << QStringList{};
        QTest::newRow("none within the week: no recent")
            << QByteArray("UTC") << "2026-06-10T12:00:00Z"
            << QStringList{"2026-05-20T09:00:00Z", "2026-04-02T09:00:00Z"}
            << QStringList{} << QStringList{"May 2026: m0", "April 2026: m1"};
        // The lower bound is inclusive: a start exactly seven days before now is recent, and one
        // millisecond earlier falls into its month.
        QTest::newRow("exactly seven days ago is recent, a millisecond earlier is not")
            << QByteArray("UTC") << "2026-06-10T12:00:00Z"
            << QStringList{"2026-06-03T12:00:00.000Z", "2026-06-03T11:59:59.999Z"}
            << QStringList{"m0"} << QStringList{"June 2026: m1"};
        // Summer time began on 29 March: seven calendar days before 2 April 12:00 (UTC+2) is
        // 26 March 12:00 (UTC+1), an hour closer than 168 hours.
        QTest::newRow("the week across a daylight-saving change")
            << QByteArray("Europe/Berlin") << "2026-04-02T10:00:00Z"
            << QStringList{"2026-03-26T11:00:00Z", "2026-03-26T10:30:00Z"}
            << QStringList{"m0"} << QStringList{"March 2026: m1"};
        // New York is still at UTC-5 on 1 March, so 2026-03-01T03:00Z is 28 February at 22:00
        // local time, and both meetings land in February.
        QTest::newRow("the month of the local day, west of UTC")
            << QByteArray("America/New_York") << "2026-06-10T12:00:00Z"
            << QStringList{"2026-03-01T03:00:00Z", "2026-02-28T12:00:00Z"}
            << QStringList{} << QStringList{"February 2026: m0, m1"};
        // Tokyo is at UTC+9, so 2026-02-28T16:00Z is 1 March at 01:00 local time, and both
        // meetings land in March.
        QTest::newRow("the month of the local day, east of UTC")
            << QByteArray("Asia/Tokyo") << "2026-06-10T12:00:00Z"
            << QStringList{"2026-03-01T03:00:00Z", "2026-02-28T16:00:00Z"}
            << QStringList{} << QStringList{"March 2026: m0, m1"};
        // In UTC, 2025-12-31T23:00Z stays in December. The sections run newest key first across
        // the year change, and December 2024 comes last even though it shares a name with December
        // 2025.
        QTest::newRow("newest month first across a year boundary, not by name")
            << QByteArray("UTC") << "2026-03-10T12:00:00Z"
            << QStringList{"2025-11-03T09:00:00Z", "2026-01-20T09:00:00Z", "2025-12-31T23:00:00Z", "2024-12-01T09:00:00Z"}
            << QStringList{} << QStringList{"January 2026: m1", "December 2025: m2", "November 2025: m0", "December 2024: m3"};
        // m1 (20 April) comes before m3 (11 April) because a section keeps the order of the reply
        // instead of sorting by start.
        QTest::newRow("a month keeps the backend's order")
            << QByteArray("UTC") << "2026-06-10T12:00:00Z"
            << QStringList{"2026-04-02T09:00:00Z", "2026-04-20T09:00:00Z", "2026-06-09T09:00:00Z", "2026-04-11T09:00:00Z"}
            << QStringList{"m2"} << QStringList{"April 2026: m0, m1, m3"};
    }

    void groupsRecentMeetingsAndMonths()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, now);
        QFETCH(QStringList, starts);
        QFETCH(QStringList, recent);
        QFETCH(QStringList, months);
        // The zone is set before the reply is answered, so the grouping computed from it uses this
        // row's zone.
        const TimeZoneScope timeZone(zone);
        FakeClock clock(utc(now));
        FakeMeetingsClient client;
        MeetingsListViewModel viewModel(client, clock);
        QList<Meeting> meetings;
        for (int index = 0; index < starts.size(); ++index)
            meetings.append(meeting(QStringLiteral("m%1").arg(index), utc(starts[index])));
        viewModel.loadMeetings();
        // The reply is delivered inside answer; the checks that follow run synchronously and see
        // its result.
        client.userMeetingCalls[0].reply.answer(meetings);

        QCOMPARE(titles(viewModel.recentMeetings()), recent);
        QCOMPARE(monthSections(viewModel), months);
    }

    // Recent is worked out from the clock when it is read, not when the meeting was loaded. After
    // six days, now is 16 June 12:00 and the bound is 9 June 12:00, so m0 (5 June) moves into June
    // 2026 without a reload.
    void theBoundFollowsTheClock()
    {
        FakeClock clock(utc(QStringLiteral("2026-06-10T12:00:00Z")));
        FakeMeetingsClient client;
        MeetingsListViewModel viewModel(client, clock);
        viewModel.loadMeetings();
        client.userMeetingCalls[0].reply.answer({meeting(QStringLiteral("m0"), utc(QStringLiteral("2026-06-05T12:00:00Z")))});
        QCOMPARE(titles(viewModel.recentMeetings()), QStringList{QStringLiteral("m0")});

        // Six days in milliseconds: 6 × 24 × 3600 × 1000 = 518,400,000.
        clock.advance(6LL * 24 * 3600 * 1000);
        QVERIFY(viewModel.recentMeetings().isEmpty());
        QCOMPARE(monthSections(viewModel), QStringList{QStringLiteral("June 2026: m0")});
    }

    // Each row lists the sizes of successive replies and the offsets the view model should
    // request; the page size it asks for is 30.
    void pagesThroughTheMeetings_data()
    {
        QTest::addColumn<QList<int>>("pageSizes");
        QTest::addColumn<QList<int>>("requestedOffsets");
        QTest::addColumn<bool>("hasMore");

        QTest::newRow("one short page") << QList<int>{12} << QList<int>{0} << false;
        QTest::newRow("an empty first page") << QList<int>{0} << QList<int>{0} << false;
        QTest::newRow("a full page may have more") << QList<int>{30} << QList<int>{0} << true;
        QTest::newRow("a full page, then a short one") << QList<int>{30, 5} << QList<int>{0, 30} << false;
        QTest::newRow("a full page, then an empty one") << QList<int>{30, 0} << QList<int>{0, 30} << false;
        QTest::newRow("three full pages") << QList<int>{30, 30, 30} << QList<int>{0, 30, 60} << true;
    }

    void pagesThroughTheMeetings()
    {
        QFETCH(QList<int>, pageSizes);
        QFETCH(QList<int>, requestedOffsets);
        QFETCH(bool, hasMore);
        // The clock's time is not used here, so the default FakeClock is enough.
        FakeClock clock;
        FakeMeetingsClient client;
        MeetingsListViewModel viewModel(client, clock);

        viewModel.loadMeetings();
        int first = 0;
        for (int index = 0; index < pageSizes.size(); ++index) {
            // The first page comes from loadMeetings and every later page from loadMoreMeetings.
            if (index > 0)
                viewModel.loadMoreMeetings();
            QCOMPARE(client.userMeetingCalls.size(), index + 1);
            // isLoading must be true from the request until its reply, and false once the reply is
            // handled.
            QVERIFY(viewModel.isLoading());
            client.userMeetingCalls[index].reply.answer(page(pageSizes[index], first));
            // first carries the title number on, so each page continues m0, m1, … where the
            // previous page stopped.
            first += pageSizes[index];
            QVERIFY(!viewModel.isLoading());
        }

        QList<int> offsets;
        for (const auto &call : std::as_const(client.userMeetingCalls)) {
            QCOMPARE(call.limit, 30);
            offsets.append(call.offset);
        }
        QCOMPARE(offsets, requestedOffsets);
        QCOMPARE(viewModel.meetings().size(), first);
        // The pages are appended in the order they arrived, so the list equals one page built with
        // the total size.
        QCOMPARE(titles(viewModel.meetings()), titles(page(first)));
        QCOMPARE(viewModel.hasMore(), hasMore);
        // currentOffset is the offset of the last page requested, so three full pages end at 60,
        // not 90.
        QCOMPARE(viewModel.currentOffset(), requestedOffsets.last());

        // With nothing more, "Load more" asks for nothing.
        viewModel.loadMoreMeetings();
        // Only when hasMore is true does the extra call count as one more request.
        QCOMPARE(client.userMeetingCalls.size(), pageSizes.size() + (hasMore ? 1 : 0));
    }

    // The second reply is [m29, m30 … m58, m34]. It repeats the first page's last meeting and its
    // own sixth entry. The merged list must still be m0 to m58, each title once.
    void aFurtherPageSkipsMeetingsAlreadyListed()
    {
        FakeClock clock;
        FakeMeetingsClient client;
        MeetingsListViewModel viewModel(client, clock);
        const QList<Meeting> first = page(30);
        viewModel.loadMeetings();
        client.userMeetingCalls[0].reply.answer(first);

        // A meeting recorded meanwhile shifted the offsets: the second page starts with the
        // last meeting of the first, and lists one meeting twice.
        QList<Meeting> second = page(29, 30);
        second.prepend(first.last());
        second.append(second[5]);
        viewModel.loadMoreMeetings();
        client.userMeetingCalls[1].reply.answer(second);

        QCOMPARE(titles(viewModel.meetings()), titles(page(59)));
        QVERIFY(viewModel.hasMore()); // the page itself was full
    }

    // While the first load is pending, neither another load nor a "Load more" reaches the client.
    // After it is answered, only the first "Load more" goes out, and the two calls that follow it
    // are dropped while it runs.
    void aSecondRequestIsTurnedAwayWhileOneRuns()
    {
        FakeClock clock;
        FakeMeetingsClient client;
        MeetingsListViewModel viewModel(client, clock);
        viewModel.loadMeetings();
        viewModel.loadMeetings();
        viewModel.loadMoreMeetings();
        QCOMPARE(client.userMeetingCalls.size(), 1);
        client.userMeetingCalls[0].reply.answer(page(30));
        viewModel.loadMoreMeetings();
        viewModel.loadMoreMeetings();
        viewModel.loadMeetings();
        QCOMPARE(client.userMeetingCalls.size(), 2);
    }

    // The error text is a fixed prefix followed by the error's own description. hasMore stays true
    // after a failed first load.
    void failuresKeepWhatIsListed()
    {
        FakeClock clock;
        FakeMeetingsClient client;
        MeetingsListViewModel viewModel(client, clock);
        viewModel.loadMeetings();
        client.userMeetingCalls[0].reply.fail(APIError::unauthorized());
        QCOMPARE(viewModel.errorMessage(), std::optional(QStringLiteral("Failed to load meetings: Authentication required or token expired")));
        QVERIFY(viewModel.meetings().isEmpty());
        QVERIFY(viewModel.hasMore());
        QVERIFY(!viewModel.isLoading());

        // The next first-page load clears the error at its start.
        viewModel.loadMeetings();
        QVERIFY(!viewModel.errorMessage());
        client.userMeetingCalls[1].reply.answer(page(30));

        // A failed "Load more" asks for the same page again next time; the error stays until
        // the first page is loaded again.
        viewModel.loadMoreMeetings();
        client.userMeetingCalls[2].reply.fail(APIError::serverError(500, QStringLiteral("boom")));
        QCOMPARE(viewModel.errorMessage(), std::optional(QStringLiteral("Failed to load more meetings: Server error (500): boom")));
        // The failed page leaves the offset at the first page's 0, which is why the retry asks for
        // 30 again.
        QCOMPARE(viewModel.currentOffset(), 0);
        QCOMPARE(viewModel.meetings().size(), 30);
        QVERIFY(viewModel.hasMore());
        viewModel.loadMoreMeetings();
        QCOMPARE(client.userMeetingCalls[3].offset, 30);
        // A short page of 10 ends the paging (hasMore becomes false); the old error text is still
        // there afterwards.
        client.userMeetingCalls[3].reply.answer(page(10, 30));
        QCOMPARE(viewModel.meetings().size(), 40);
        QVERIFY(viewModel.errorMessage());

        // A failed reload keeps the list and the pages loaded with "Load more".
        viewModel.loadMeetings();
        QVERIFY(!viewModel.errorMessage());
        client.userMeetingCalls[4].reply.fail(APIError::unauthorized());
        QCOMPARE(viewModel.meetings().size(), 40);
        // hasMore stays false, the value the short page of 10 set; the failed reload changes
        // neither the list nor hasMore.
        QVERIFY(!viewModel.hasMore());
    }

    // A reload sets the offset back to 0 as soon as it is requested, but it leaves the 60 meetings
    // in place until its reply replaces the whole list.
    void aReloadDropsFurtherPages()
    {
        FakeClock clock;
        FakeMeetingsClient client;
        MeetingsListViewModel viewModel(client, clock);
        viewModel.loadMeetings();
        client.userMeetingCalls[0].reply.answer(page(30));
        viewModel.loadMoreMeetings();
        client.userMeetingCalls[1].reply.answer(page(30, 30));
        QCOMPARE(viewModel.currentOffset(), 30);

        viewModel.loadMeetings();
        QCOMPARE(client.userMeetingCalls[2].offset, 0);
        QCOMPARE(viewModel.currentOffset(), 0);
        QCOMPARE(viewModel.meetings().size(), 60); // on screen until the first page arrives
        client.userMeetingCalls[2].reply.answer(page(30));
        QCOMPARE(titles(viewModel.meetings()), titles(page(30)));
    }

    // Both replies arrive after their view model was deleted: one is a failure during "Load more"
    // and one is a success of a first load. The test passes if neither delivery touches the
    // deleted object. QPointer becomes null on delete, which the last check confirms.
    void aLoadOutlivingItsViewModelEndsQuietly()
    {
        FakeClock clock;
        FakeMeetingsClient client;
        QPointer<MeetingsListViewModel> viewModel = new MeetingsListViewModel(client, clock);
        viewModel->loadMeetings();
        client.userMeetingCalls[0].reply.answer(page(30));
        viewModel->loadMoreMeetings();
        delete viewModel;
        client.userMeetingCalls[1].reply.fail(APIError::unauthorized());

        viewModel = new MeetingsListViewModel(client, clock);
        viewModel->loadMeetings();
        delete viewModel;
        client.userMeetingCalls[2].reply.answer(page(30));
        QVERIFY(!viewModel);
    }
};

// Nothing here needs widgets, so the test runs under a GUI-less application.
QTEST_GUILESS_MAIN(MeetingsListViewModelTest)
#include "tst_meetings_list_view_model.moc"
