/*
 * Exercises the calendar endpoints against a TestBackend: who may use them, the demo calendar that
 * the backend lays out around its clock's time at each start, and events added by hand with their
 * validation. Helpers at the top turn wire timestamps into milliseconds and local dates, fetch the
 * upcoming list while recording a failure on a non-200 answer, and build add-event bodies in UTC.
 * Because the layout happens at start, tests that depend on a given time set or move the fake
 * clock and then call restart before signing in.
 */
#include "support/expectations.h"
#include "support/test_backend.h"

#include <QSet>
#include <QTest>
#include <QTimeZone>

namespace {

constexpr qint64 kMinuteMs = 60 * 1000;
// The default lead of the meeting about to start, from seconds to milliseconds.
constexpr qint64 kLeadMs = BackendOptions::kDefaultDemoMeetingLead * 1000;
const QString kOwnDomain = QStringLiteral("northwind-analytics.example");

qint64 msOf(const QJsonValue &event, const char *key)
{
    // Parses the field as an ISO timestamp with milliseconds and returns milliseconds since the
    // epoch.
    return QDateTime::fromString(jsonText(event, key), Qt::ISODateWithMs).toMSecsSinceEpoch();
}

QDate localDateOf(qint64 ms)
{
    // Dates are taken in the system time zone, the same zone the test uses for today.
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::systemTimeZone()).date();
}

QJsonArray upcoming(TestBackend &backend, const QString &accessToken)
{
    const HttpReply reply = backend.http().get(QStringLiteral("/calendar/upcoming-meetings"), accessToken);
    // QCOMPARE returns on failure, so it sits in a void lambda inside this value-returning helper.
    [&] { QCOMPARE(reply.status, 200); }();
    return reply.array();
}

// Whether an attendee's address lies outside the demo company's domain.
bool hasOutsideAttendee(const QJsonValue &event)
{
    for (const QJsonValue &attendee : event.toObject().value(QLatin1String("meeting_attendees")).toArray()) {
        const QString email = jsonText(attendee, "email").toLower();
        // Lower-cased before comparing. An address without '@' never counts as outside; any other
        // address counts unless what follows '@' is exactly the own domain.
        if (email.contains(QLatin1Char('@')) && !email.endsWith(QLatin1Char('@') + kOwnDomain))
            return true;
    }
    return false;
}

QJsonObject manualEvent(const QString &title, qint64 startMs, qint64 endMs, const QJsonArray &attendees)
{
    // Both times are written in UTC ISO form with milliseconds.
    return {
        {QStringLiteral("event_title"), title},
        {QStringLiteral("start_timestamp_utc"), QDateTime::fromMSecsSinceEpoch(startMs, Qt::UTC).toString(Qt::ISODateWithMs)},
        {QStringLiteral("end_timestamp_utc"), QDateTime::fromMSecsSinceEpoch(endMs, Qt::UTC).toString(Qt::ISODateWithMs)},
        {QStringLiteral("meeting_attendees"), attendees},
    };
}

} // namespace

// The users' calendars: access, the demo calendar laid out around the current day, and
// meetings added by hand.
class TestBackendCalendar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void calendarAccessDependsOnTheAccount_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("hasAccess");
        QTest::addColumn<bool>("hasEvents");
        QTest::newRow("admin") << TestBackend::kAdmin << true << true;
        QTest::newRow("plain user") << TestBackend::kPlainUser << true << true;
        QTest::newRow("enterprise admin without access") << TestBackend::kEnterpriseAdmin << false << false;
        // An address outside the seeded accounts signs in as a new user with no company.
        QTest::newRow("new user without a company") << "new.seller@nowhere.example" << false << false;
    }

    void calendarAccessDependsOnTheAccount()
    {
        QFETCH(QString, email);
        QFETCH(bool, hasAccess);
        QFETCH(bool, hasEvents);
        TestBackend backend;
        const auto session = backend.signIn().signIn(email);

        const HttpReply status = backend.http().get(QStringLiteral("/calendar/status"), session.accessToken);
        QCOMPARE(status.status, 200);
        // The status object holds has_access and nothing else.
        QCOMPARE(status.object(), QJsonObject({{QStringLiteral("has_access"), hasAccess}}));
        QCOMPARE(upcoming(backend, session.accessToken).isEmpty(), !hasEvents);
        // Without access, adding an event is refused with 403 and a message as well.
        if (!hasAccess) {
            const qint64 now = backend.clock().now().toMSecsSinceEpoch();
            const HttpReply refused = backend.http().post(QStringLiteral("/calendar/add-event"),
                                                          manualEvent(QStringLiteral("Call"), now, now + kMinuteMs, {}),
                                                          session.accessToken);
            QCOMPARE(refused.status, 403);
            QVERIFY(!jsonText(refused.object(), "message").isEmpty());
        }
    }

    void calendarNeedsSignIn()
    {
        TestBackend backend;
        // Without a token each calendar path answers 401.
        for (const QString &path : {QStringLiteral("/calendar/status"), QStringLiteral("/calendar/upcoming-meetings")})
            QCOMPARE(backend.http().get(path).status, 401);
        // The empty body does not matter: without a token the answer is 401.
        QCOMPARE(backend.http().post(QStringLiteral("/calendar/add-event"), {}).status, 401);
    }

    // The backend's clock is set to a local time of day of today, and the demo calendar laid
    // out again, as at a start at that time.
    void demoCalendarIsLaidOutAroundNow_data()
    {
        QTest::addColumn<QTime>("localTime");
        QTest::newRow("morning") << QTime(9, 0);
        QTest::newRow("afternoon") << QTime(15, 47, 23);
        // Before 00:20, so the ended meeting may fall on yesterday's date.
        QTest::newRow("just after midnight") << QTime(0, 10);
        // After 18:00, so the check that three meetings remain today is skipped.
        QTest::newRow("late evening") << QTime(22, 30);
    }

    void demoCalendarIsLaidOutAroundNow()
    {
        QFETCH(QTime, localTime);
        TestBackend backend;
        const QDate today = QDate::currentDate();
        // Today's date with the chosen time of day in the system zone; the clock takes it in UTC.
        const QDateTime now(today, localTime, QTimeZone::systemTimeZone());
        backend.clock().set(now.toUTC());
        // The demo calendar is laid out at start, so restarting makes it follow the clock just
        // set.
        backend.restart();
        const auto session = backend.signIn().signIn(TestBackend::kAdmin);
        const qint64 nowMs = now.toMSecsSinceEpoch();
        const QJsonArray events = upcoming(backend, session.accessToken);
        // The admin's demo calendar holds twelve events.
        QCOMPARE(events.size(), 12);

        qint64 previousStart = 0;
        // Counters for the six time slots that every event must fall into.
        int ended = 0, inProgress = 0, startingSoon = 0, laterToday = 0, tomorrow = 0, nextWeek = 0;
        QSet<QString> applications;
        bool internal = false, external = false, unnamed = false, named = false;
        for (const QJsonValue &event : events) {
            QVERIFY(isWireTimestamp(jsonText(event, "start_timestamp_utc")));
            QVERIFY(isWireTimestamp(jsonText(event, "end_timestamp_utc")));
            const qint64 start = msOf(event, "start_timestamp_utc");
            const qint64 end = msOf(event, "end_timestamp_utc");
            // The list must come sorted by start; 0 lies below every start.
            QVERIFY(start >= previousStart);
            QVERIFY(end > start);
            previousStart = start;
            QVERIFY(!jsonText(event, "event_id").isEmpty());
            QVERIFY(!jsonText(event, "event_title").isEmpty());
            applications.insert(jsonText(event, "meeting_app"));
            const bool isExternal = event.toObject().value(QLatin1String("is_external_meeting")).toBool();
            // The backend's flag must agree with hasOutsideAttendee, and both kinds must occur.
            QCOMPARE(isExternal, hasOutsideAttendee(event));
            (isExternal ? external : internal) = true;
            for (const QJsonValue &attendee : event.toObject().value(QLatin1String("meeting_attendees")).toArray())
                (attendee.toObject().contains(QLatin1String("display_name")) ? named : unnamed) = true;
            if (!jsonText(event, "meeting_url").isEmpty())
                QCOMPARE(jsonText(event, "join_meeting_href"), jsonText(event, "meeting_url"));

            // The branches run in this order, so each event falls into the first slot it fits:
            // ended, in progress, starting exactly kLeadMs after now, later today, tomorrow, or
            // seven to nine days on.
            if (end <= nowMs) {
                ++ended;
                // Just after midnight the ended meeting may have started yesterday, so its date is
                // checked only from 00:20.
                if (localTime >= QTime(0, 20)) // the day is old enough for a meeting to have ended in it
                    QCOMPARE(localDateOf(start), today);
            } else if (start <= nowMs) {
                ++inProgress;
                // The meeting in progress must use the one application checked here, with a join
                // link on that application's host.
                QCOMPARE(jsonText(event, "meeting_app"), QStringLiteral("google_meet"));
                QVERIFY(jsonText(event, "join_meeting_href").startsWith(QLatin1String("https://meet.google.com/")));
            } else if (start == nowMs + kLeadMs) {
                ++startingSoon;
                QVERIFY(event.toObject().value(QLatin1String("is_external_meeting")).toBool());
            } else if (localDateOf(start) == today) {
                ++laterToday;
            } else if (localDateOf(start) == today.addDays(1)) {
                ++tomorrow;
            } else if (localDateOf(start) >= today.addDays(7) && localDateOf(start) <= today.addDays(9)) {
                ++nextWeek;
            } else {
                // Any start outside these slots fails the test, naming its timestamp.
                QFAIL(qPrintable(QStringLiteral("Unexpected start ") + jsonText(event, "start_timestamp_utc")));
            }
        }
        QCOMPARE(ended, 1);
        QCOMPARE(inProgress, 1);
        QCOMPARE(startingSoon, 1);
        // Late in the evening the rest of today's meetings move past midnight.
        QCOMPARE(laterToday + tomorrow, 6);
        // Up to 18:00 three of the six stay today.
        if (localTime <= QTime(18, 0))
            QCOMPARE(laterToday, 3);
        QCOMPARE(nextWeek, 3);
        // Exactly these four applications appear, none missing and no other.
        QCOMPARE(applications, QSet<QString>({QStringLiteral("google_meet"), QStringLiteral("zoom"),
                                              QStringLiteral("microsoft_teams"), QStringLiteral("other")}));
        // Internal and external meetings both occur, and so do named and unnamed attendees.
        QVERIFY(internal && external && named && unnamed);
    }

    void eachUserHasAnOwnCalendar()
    {
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const auto colleague = backend.signIn().signIn(TestBackend::kPlainUser);
        const QJsonArray adminEvents = upcoming(backend, admin.accessToken);
        const QJsonArray colleagueEvents = upcoming(backend, colleague.accessToken);
        // Each user gets a calendar of the same size, with identifiers that no other user's events
        // share.
        QCOMPARE(colleagueEvents.size(), adminEvents.size());
        for (const QString &id : jsonTexts(adminEvents, "event_id"))
            QVERIFY(!jsonTexts(colleagueEvents, "event_id").contains(id));
        // Everyone is an attendee of their own meetings.
        for (const QJsonValue &event : colleagueEvents) {
            const QJsonArray attendees = event.toObject().value(QLatin1String("meeting_attendees")).toArray();
            // The first attendee of each meeting is the signed-in user, with the seeded display
            // name.
            QCOMPARE(jsonText(attendees.first(), "email"), QString::fromLatin1(TestBackend::kPlainUser));
            QCOMPARE(jsonText(attendees.first(), "display_name"), QStringLiteral("Sam Taylor"));
        }
    }

    void addedEventIsStoredAndListed()
    {
        TestBackend backend;
        // A fixed clock before the event's start, so that the added event counts as upcoming.
        backend.clock().set(QDateTime(QDate(2031, 3, 4), QTime(7, 0), Qt::UTC));
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const auto colleague = backend.signIn().signIn(TestBackend::kPlainUser);
        // The body mixes cases: a title with spaces, a start with a +02:00 offset, an attendee
        // without an address whose name is a space, and a key the endpoint does not define.
        const QByteArray body = R"({"event_title":"  Call with Priya  ","event_description":"Pilot data access",
            "start_timestamp_utc":"2031-03-04T10:15:30.250+02:00","end_timestamp_utc":"2031-03-04T09:00:00Z",
            "meeting_attendees":[{"name":"Priya Shah","email":"priya.shah@acme-logistics.example"},{"name":" "}],
            "unknown_key":1})";

        const HttpReply added = backend.http().postRaw(QStringLiteral("/calendar/add-event"), body, admin.accessToken);
        QCOMPARE(added.status, 200);
        const QJsonObject event = added.object();
        QVERIFY(!jsonText(event, "event_id").isEmpty());
        // The title comes back untrimmed.
        QCOMPARE(jsonText(event, "event_title"), QStringLiteral("  Call with Priya  "));
        QCOMPARE(jsonText(event, "event_description"), QStringLiteral("Pilot data access"));
        // 10:15:30.250+02:00 is 08:15:30.250 in UTC; the reply always gives UTC with milliseconds,
        // so 09:00:00Z becomes 09:00:00.000Z.
        QCOMPARE(jsonText(event, "start_timestamp_utc"), QStringLiteral("2031-03-04T08:15:30.250Z"));
        QCOMPARE(jsonText(event, "end_timestamp_utc"), QStringLiteral("2031-03-04T09:00:00.000Z"));
        // Without a meeting link the application is "other", and no join link is given.
        QCOMPARE(jsonText(event, "meeting_app"), QStringLiteral("other"));
        // The attendee's address outside the own domain makes the meeting external.
        QCOMPARE(event.value(QLatin1String("is_external_meeting")), QJsonValue(true));
        // "name" is returned as "display_name", and an attendee without an address keeps only that
        // field.
        QCOMPARE(event.value(QLatin1String("meeting_attendees")),
                 QJsonValue(QJsonArray({QJsonObject{{QStringLiteral("email"), QStringLiteral("priya.shah@acme-logistics.example")},
                                                    {QStringLiteral("display_name"), QStringLiteral("Priya Shah")}},
                                        QJsonObject{{QStringLiteral("display_name"), QStringLiteral(" ")}}})));
        QVERIFY(!event.contains(QLatin1String("join_meeting_href")));

        const QJsonArray listed = upcoming(backend, admin.accessToken);
        // The listing holds the very object that the add returned, and the colleague's listing
        // does not.
        QVERIFY(listed.contains(event));
        QVERIFY(!jsonTexts(upcoming(backend, colleague.accessToken), "event_id").contains(jsonText(event, "event_id")));
    }

    void externalMeetingFollowsTheAttendeesDomains_data()
    {
        QTest::addColumn<QJsonArray>("attendees");
        QTest::addColumn<bool>("external");
        const auto person = [](const char *name, const char *email) {
            QJsonObject object{{QStringLiteral("name"), QString::fromUtf8(name)}};
            if (email)
                object.insert(QStringLiteral("email"), QString::fromUtf8(email));
            return object;
        };
        // clang-format off
        QTest::newRow("nobody") << QJsonArray() << false;
        QTest::newRow("a colleague") << QJsonArray{person("Riley", "riley.park@northwind-analytics.example")} << false;
        // Case does not matter.
        QTest::newRow("own domain in capitals") << QJsonArray{person("Riley", "RILEY@Northwind-Analytics.EXAMPLE")} << false;
        // A subdomain of the own domain counts as inside.
        QTest::newRow("own subdomain") << QJsonArray{person("Eu", "ops@eu.northwind-analytics.example")} << false;
        QTest::newRow("name only") << QJsonArray{person("Somebody", nullptr)} << false;
        // A value without '@' is not counted as an outside address.
        QTest::newRow("no address") << QJsonArray{person("Typo", "priya.shah")} << false;
        // Ends with the own domain's name but is a different domain; a plain suffix match would
        // call it inside.
        QTest::newRow("look-alike domain") << QJsonArray{person("Eve", "eve@evil-northwind-analytics.example")} << true;
        QTest::newRow("customer") << QJsonArray{person("Priya", "priya.shah@acme-logistics.example")} << true;
        QTest::newRow("customer among colleagues") << QJsonArray{person("Riley", "riley.park@northwind-analytics.example"), person("Kai", "kai@tailspin-toys.example")} << true;
        // clang-format on
    }

    void externalMeetingFollowsTheAttendeesDomains()
    {
        QFETCH(QJsonArray, attendees);
        QFETCH(bool, external);
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        // Three hours ahead, so it stays upcoming.
        const qint64 start = backend.clock().now().toMSecsSinceEpoch() + 3 * 60 * kMinuteMs;

        const HttpReply added = backend.http().post(
            QStringLiteral("/calendar/add-event"), manualEvent(QStringLiteral("Call"), start, start + 30 * kMinuteMs, attendees),
            admin.accessToken);
        QCOMPARE(added.status, 200);
        QCOMPARE(added.object().value(QLatin1String("is_external_meeting")), QJsonValue(external));
        // The listed copy must equal the reply, external flag included.
        for (const QJsonValue &event : upcoming(backend, admin.accessToken)) {
            if (jsonText(event, "event_id") == jsonText(added.object(), "event_id"))
                QCOMPARE(event.toObject(), added.object());
        }
    }

    void endMustComeAfterStart_data()
    {
        QTest::addColumn<qint64>("lengthMs");
        QTest::newRow("equal") << qint64(0);
        QTest::newRow("reversed") << -kMinuteMs;
        // An end only one millisecond before the start is refused too.
        QTest::newRow("one millisecond back") << qint64(-1);
    }

    void endMustComeAfterStart()
    {
        QFETCH(qint64, lengthMs);
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const qint64 start = backend.clock().now().toMSecsSinceEpoch() + 60 * kMinuteMs;
        const int before = upcoming(backend, admin.accessToken).size();

        const HttpReply refused = backend.http().post(
            QStringLiteral("/calendar/add-event"), manualEvent(QStringLiteral("Call"), start, start + lengthMs, {}),
            admin.accessToken);
        QCOMPARE(refused.status, 400);
        QCOMPARE(jsonText(refused.object(), "message"), QStringLiteral("End time must be after start time"));
        // The count is unchanged, so nothing was stored.
        QCOMPARE(upcoming(backend, admin.accessToken).size(), before);
    }

    void malformedEventsGetTheValidationBody_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("location");
        // A valid start and end, shared by most rows.
        const QByteArray times = R"("start_timestamp_utc":"2031-01-01T10:00:00.000Z","end_timestamp_utc":"2031-01-01T11:00:00.000Z")";
        // Wraps the fields in braces to make a JSON object.
        const auto body = [&](const QByteArray &fields) { return "{" + fields + "}"; };
        QTest::newRow("not JSON") << QByteArray("{\"event_title\":") << "json_invalid" << "body,\\d+";
        QTest::newRow("a list") << QByteArray("[]") << "model_attributes_type" << "body";
        QTest::newRow("no title") << body(times + R"(,"meeting_attendees":[])") << "missing" << "body,event_title";
        QTest::newRow("empty title") << body(R"("event_title":"",)" + times + R"(,"meeting_attendees":[])")
                                     << "string_too_short" << "body,event_title";
        QTest::newRow("title a number") << body(R"("event_title":7,)" + times + R"(,"meeting_attendees":[])")
                                        << "string_type" << "body,event_title";
        QTest::newRow("description a list") << body(R"("event_title":"T","event_description":[],)" + times +
                                                    R"(,"meeting_attendees":[])")
                                            << "string_type" << "body,event_description";
        QTest::newRow("no start") << body(R"("event_title":"T","end_timestamp_utc":"2031-01-01T11:00:00Z","meeting_attendees":[])")
                                  << "missing" << "body,start_timestamp_utc";
        QTest::newRow("start in words") << body(R"("event_title":"T","start_timestamp_utc":"tomorrow at ten","end_timestamp_utc":"2031-01-01T11:00:00Z","meeting_attendees":[])")
                                        << "datetime_parsing" << "body,start_timestamp_utc";
        // February 30 does not exist, so the timestamp fails to parse although its form is right.
        QTest::newRow("impossible date") << body(R"("event_title":"T","start_timestamp_utc":"2031-02-30T10:00:00Z","end_timestamp_utc":"2031-03-01T11:00:00Z","meeting_attendees":[])")
                                         << "datetime_parsing" << "body,start_timestamp_utc";
        QTest::newRow("end a number") << body(R"("event_title":"T","start_timestamp_utc":"2031-01-01T10:00:00Z","end_timestamp_utc":1,"meeting_attendees":[])")
                                      << "string_type" << "body,end_timestamp_utc";
        QTest::newRow("no attendee list") << body(R"("event_title":"T",)" + times) << "missing" << "body,meeting_attendees";
        QTest::newRow("attendees an object") << body(R"("event_title":"T",)" + times + R"(,"meeting_attendees":{})")
                                             << "list_type" << "body,meeting_attendees";
        // The location reaches into the list by index, the first attendee being 0.
        QTest::newRow("attendee a text") << body(R"("event_title":"T",)" + times + R"(,"meeting_attendees":["Priya"])")
                                         << "model_type" << "body,meeting_attendees,0";
        // Only the second attendee lacks a name, so the location points at index 1 and then at
        // name.
        QTest::newRow("attendee without name") << body(R"("event_title":"T",)" + times +
                                                       R"(,"meeting_attendees":[{"name":"A"},{"email":"b@c.example"}])")
                                               << "missing" << "body,meeting_attendees,1,name";
        QTest::newRow("attendee e-mail a number") << body(R"("event_title":"T",)" + times +
                                                          R"(,"meeting_attendees":[{"name":"A","email":5}])")
                                                  << "string_type" << "body,meeting_attendees,0,email";
        const QByteArray attendee = R"({"name":"A","email":"a@b.example"},)";
        // 201 attendees; chopped(1) drops the last comma so that the list stays valid JSON.
        QTest::newRow("too many attendees") << body(R"("event_title":"T",)" + times + R"(,"meeting_attendees":[)"
                                                    + attendee.repeated(201).chopped(1) + "]")
                                            << "too_long"
                                            << "body,meeting_attendees";
        // An address of 321 characters.
        QTest::newRow("an attendee's address too long")
            << body(R"("event_title":"T",)" + times + R"(,"meeting_attendees":[{"name":"A","email":")"
                    + QByteArray(321, 'a') + R"("}])")
            << "string_too_long"
            << "body,meeting_attendees,0";
        // A description of 10,001 characters.
        QTest::newRow("a description too long")
            << body(R"("event_title":"T","event_description":")" + QByteArray(10'001, 'd') + R"(",)" + times
                    + R"(,"meeting_attendees":[])")
            << "string_too_long"
            << "body,event_description";
    }

    void malformedEventsGetTheValidationBody()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, type);
        QFETCH(QString, location);
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const int before = upcoming(backend, admin.accessToken).size();

        // expectValidationError compares the reply with this row's type and location; the count
        // before and after shows that nothing was stored.
        expectValidationError(backend.http().postRaw(QStringLiteral("/calendar/add-event"), body, admin.accessToken), type,
                              location);
        QCOMPARE(upcoming(backend, admin.accessToken).size(), before);
    }

    void demoCalendarIsLaidOutAgainAtEveryStart()
    {
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const QJsonArray first = upcoming(backend, admin.accessToken);
        // Two days ahead, so it is still upcoming after the clock moves one day and seven minutes.
        const qint64 start = backend.clock().now().toMSecsSinceEpoch() + 2 * 24 * 60 * kMinuteMs;
        const QJsonObject added =
            backend.http()
                .post(QStringLiteral("/calendar/add-event"), manualEvent(QStringLiteral("Kept"), start, start + kMinuteMs, {}),
                      admin.accessToken)
                .object();

        // A day and seven minutes later, then a new start on the same data directory.
        backend.clock().advance(24 * 60 * kMinuteMs + 7 * kMinuteMs);
        backend.restart();
        const auto again = backend.signIn().signIn(TestBackend::kAdmin);
        const qint64 now = backend.clock().now().toMSecsSinceEpoch();
        const QJsonArray second = upcoming(backend, again.accessToken);
        // The demo events again, plus the event added by hand, which the restart kept.
        QCOMPARE(second.size(), first.size() + 1);
        QVERIFY(second.contains(added));
        int inProgress = 0;
        for (const QJsonValue &event : second) {
            if (msOf(event, "start_timestamp_utc") <= now && now < msOf(event, "end_timestamp_utc"))
                ++inProgress;
        }
        // Exactly one event spans the new time, so the demo calendar followed the moved clock.
        QCOMPARE(inProgress, 1);
        // The demo events keep their identifiers, so what was prepared for them stays theirs.
        QStringList secondIds = jsonTexts(second, "event_id");
        // Without the added event, the identifiers must be the same set as before the restart.
        secondIds.removeOne(jsonText(added, "event_id"));
        const QStringList firstIds = jsonTexts(first, "event_id");
        QCOMPARE(QSet<QString>(secondIds.cbegin(), secondIds.cend()), QSet<QString>(firstIds.cbegin(), firstIds.cend()));
    }
};

QTEST_GUILESS_MAIN(TestBackendCalendar)
#include "tst_backend_calendar.moc"
