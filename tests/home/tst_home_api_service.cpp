// The calendar client against the fake backend.
#include "home/home_api_service.h"
#include "support/diagnostic_capture.h"
#include "support/fake_authorization_source.h"
#include "support/fake_backend.h"
#include "support/task_runner.h"

#include <QtTest>

// Each slot builds its own FakeAuthorizationSource and HomeAPIService, plus a FakeBackend where
// one is needed, so no state carries over from one slot to the next.
class HomeAPIServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheCalendar();
    void addsAnEvent();
    void signedOutSendsNothing();
    void invalidBaseAddress();
    void eventListFailsAsAWhole();
};

// Reads the status and then the meetings with a token present. It checks what was decoded and the
// exact shape of each GET. It then swaps the meetings reply for an empty array to show that an
// empty list is a success, not a failure.
void HomeAPIServiceTest::readsTheCalendar()
{
    FakeBackend backend;
    backend.setReply("GET", QStringLiteral("/calendar/status"), FakeReply::json(200, QByteArray(R"({"has_access": true})")));
    // The events arrive with "b" before "a", so any sorting by id or title would flip them and
    // fail the index checks below.
    backend.setReply("GET", QStringLiteral("/calendar/upcoming-meetings"),
                     FakeReply::json(200, QByteArray(R"([{"event_id": "b", "event_title": "B", "meeting_app": "zoom", "is_external_meeting": false},
                                                          {"event_id": "a", "event_title": "A", "meeting_app": "other", "is_external_meeting": true}])")));
    // The source is never passed to the service, yet its token shows up in the Authorization
    // header checked below.
    FakeAuthorizationSource auth(QStringLiteral("Bearer t1"));
    HomeAPIService service(backend.baseURL());

    // TestTasks::run drives the returned task to its end and yields an outcome whose value is set
    // only when the task succeeded.
    const auto status = TestTasks::run(service.getCalendarStatus());
    QVERIFY(status.succeeded());
    QVERIFY(status.value->hasAccess);
    const auto events = TestTasks::run(service.getUpcomingMeetings());
    QVERIFY(events.succeeded());
    // The reply's order, untouched.
    QCOMPARE(events.value->size(), 2);
    QCOMPARE(events.value->at(0).eventId, QStringLiteral("b"));
    QCOMPARE(events.value->at(1).eventId, QStringLiteral("a"));

    // Two calls give exactly two recorded requests, one per call with nothing extra sent.
    QCOMPARE(backend.requests().size(), 2);
    for (const RecordedRequest &request : backend.requests()) {
        QCOMPARE(request.method, QByteArray("GET"));
        // Neither call appends a query string, and neither GET carries a body.
        QVERIFY(request.query.isEmpty());
        QVERIFY(request.body.isEmpty());
        // Also without a body.
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer t1"));
    }
    // Requests are recorded in call order, so the second one belongs to getUpcomingMeetings.
    QCOMPARE(backend.requests().at(1).path, QStringLiteral("/calendar/upcoming-meetings"));

    // Setting a reply again for the same method and path replaces the earlier one for later calls.
    backend.setReply("GET", QStringLiteral("/calendar/upcoming-meetings"), FakeReply::json(200, QByteArray("[]")));
    const auto empty = TestTasks::run(service.getUpcomingMeetings());
    QVERIFY(empty.succeeded());
    QVERIFY(empty.value->isEmpty());
}

// Checks the JSON written for a new event byte for byte, and that the reply is decoded into the
// created event.
void HomeAPIServiceTest::addsAnEvent()
{
    FakeBackend backend;
    backend.setReply("POST", QStringLiteral("/calendar/add-event"),
                     FakeReply::json(200, QByteArray(R"({"event_id": "new", "event_title": "Call", "meeting_app": "other",
                                                         "is_external_meeting": false,
                                                         "start_timestamp_utc": "2026-03-15T09:30:00.001Z"})")));
    FakeAuthorizationSource auth(QStringLiteral("Bearer t1"));
    HomeAPIService service(backend.baseURL());

    CreateManualCalendarEventBody body;
    // The leading and trailing spaces must survive into the body, so the title is not trimmed.
    body.eventTitle = QStringLiteral(" Call ");
    // An offset of 3600 seconds makes 10:30:00.001 local equal to 09:30:00.001 UTC, the value
    // expected in the body.
    body.startTimestampUtc = QDateTime(QDate(2026, 3, 15), QTime(10, 30, 0, 1), QTimeZone(3600));
    // This value is already in UTC with no milliseconds, and the body still writes it as .000, so
    // milliseconds are written even when zero.
    body.endTimestampUtc = QDateTime(QDate(2026, 3, 15), QTime(10, 0), Qt::UTC);
    // An attendee whose second field is empty is written with its name only, with no key for the
    // missing value.
    body.meetingAttendees = {{QStringLiteral("Ana"), std::nullopt}};
    const auto created = TestTasks::run(service.addManualCalendarEvent(body));
    QVERIFY(created.succeeded());
    QCOMPARE(created.value->eventId, QStringLiteral("new"));

    const RecordedRequest &request = backend.lastRequest();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QStringLiteral("/calendar/add-event"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    // Keys in the documented order, dates in UTC with milliseconds, the title as typed.
    QCOMPARE(request.body, QByteArray(R"({"event_title":" Call ","start_timestamp_utc":"2026-03-15T09:30:00.001Z",)"
                                      R"("end_timestamp_utc":"2026-03-15T10:00:00.000Z","meeting_attendees":[{"name":"Ana"}]})"));

    // Without dates and attendees: the date keys are left out, the list is written empty.
    (void)TestTasks::run(service.addManualCalendarEvent(CreateManualCalendarEventBody{QStringLiteral("T"), std::nullopt, {}, {}, {}}));
    QCOMPARE(backend.lastRequest().body, QByteArray(R"({"event_title":"T","meeting_attendees":[]})"));
}

void HomeAPIServiceTest::signedOutSendsNothing()
{
    FakeBackend backend;
    FakeAuthorizationSource auth; // no tokens
    HomeAPIService service(backend.baseURL());
    // Without a token, each call fails as unauthorized. The third call is checked through its
    // description rather than its kind.
    QCOMPARE(TestTasks::run(service.getCalendarStatus()).error<APIError>()->kind(), APIError::Kind::unauthorized);
    QCOMPARE(TestTasks::run(service.getUpcomingMeetings()).error<APIError>()->kind(), APIError::Kind::unauthorized);
    const auto added = TestTasks::run(service.addManualCalendarEvent(CreateManualCalendarEventBody{QStringLiteral("T"), {}, {}, {}, {}}));
    QCOMPARE(added.error<APIError>()->description(), QStringLiteral("Authentication required or token expired"));
    // Nothing reached the backend, so the token check happens before any request is sent.
    QVERIFY(backend.requests().isEmpty());
}

// No FakeBackend exists here. Each call must fail while building its address from the base address
// and its own path.
void HomeAPIServiceTest::invalidBaseAddress()
{
    FakeAuthorizationSource auth(QStringLiteral("Bearer t1"));
    HomeAPIService service(QStringLiteral("http://bad host"));
    // The path alone, never the whole address.
    QCOMPARE(TestTasks::run(service.getCalendarStatus()).error<APIError>()->description(),
             QStringLiteral("Invalid URL: /calendar/status"));
    QCOMPARE(TestTasks::run(service.getUpcomingMeetings()).error<APIError>()->description(),
             QStringLiteral("Invalid URL: /calendar/upcoming-meetings"));
    QCOMPARE(TestTasks::run(service.addManualCalendarEvent(CreateManualCalendarEventBody{QStringLiteral("T"), {}, {}, {}, {}}))
                 .error<APIError>()
                 ->description(),
             QStringLiteral("Invalid URL: /calendar/add-event"));
}

// The second element's meeting_app value is one not used in any other reply here. The call then
// returns no value and a decodingError, rather than the first element alone.
void HomeAPIServiceTest::eventListFailsAsAWhole()
{
    FakeBackend backend;
    backend.setReply("GET", QStringLiteral("/calendar/upcoming-meetings"),
                     FakeReply::json(200, QByteArray(R"([{"event_id": "a", "event_title": "A", "meeting_app": "zoom", "is_external_meeting": false},
                                                          {"event_id": "b", "event_title": "B", "meeting_app": "webex", "is_external_meeting": false}])")));
    FakeAuthorizationSource auth(QStringLiteral("Bearer t1"));
    HomeAPIService service(backend.baseURL());
    // Kept in scope only around the failing call; nothing is read from it afterwards.
    DiagnosticCapture capture;
    const auto outcome = TestTasks::run(service.getUpcomingMeetings());
    QVERIFY(!outcome.value);
    QCOMPARE(outcome.error<APIError>()->kind(), APIError::Kind::decodingError);
}

// Builds main around a QCoreApplication, since none of these tests need a GUI.
QTEST_GUILESS_MAIN(HomeAPIServiceTest)
#include "tst_home_api_service.moc"
