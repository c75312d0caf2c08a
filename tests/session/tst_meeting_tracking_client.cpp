// The live-meeting client against the fake backend: the three requests, their bodies byte for
// byte (key order, dates, absent optionals), the identifier as one path segment, and failures.
#include "api/api_error.h"
#include "session/meeting_tracking_api_service.h"
#include "support/diagnostic_capture.h"
#include "support/fake_authorization_source.h"
#include "support/fake_backend.h"
#include "support/task_runner.h"
#include "transcription/transcript_segment.h"

#include <QNetworkAccessManager>
#include <QtTest>

// Registering std::optional<QString> as a metatype lets QTest::addColumn and QFETCH carry absent
// or present optionals through the data rows.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
// The 5 milliseconds make every expected date show a fractional part, so formatting must keep
// milliseconds; UTC gives the trailing Z, as in 2026-12-14T09:30:00.005Z, and addSecs(1) yields
// 09:30:01.005Z.
const QDateTime kStart = QDateTime(QDate(2026, 12, 14), QTime(9, 30, 0, 5), Qt::UTC);
}

// Each test builds its own FakeBackend, authorization source and service, so only the network
// manager is shared between tests.
class MeetingTrackingClientTest : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_network;

private Q_SLOTS:
    void createBody_data();
    void createBody();
    void updateBody();
    void processBody();
    void identifierIsOnePathSegment_data();
    void identifierIsOnePathSegment();
    void signedOutSendsNothing();
    void repliesMissingTheirKeyFail();
};

// The bare row shows absent optionals are left out rather than sent as null; the full row fixes
// the key order as calendar_event_id, started_datetime_utc, meeting_application,
// meeting_title_or_id.
void MeetingTrackingClientTest::createBody_data()
{
    QTest::addColumn<std::optional<QString>>("eventId");
    QTest::addColumn<std::optional<QString>>("title");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("bare") << std::optional<QString>() << std::optional<QString>()
                          << QByteArray(R"({"started_datetime_utc":"2026-12-14T09:30:00.005Z","meeting_application":"zoom"})");
    QTest::newRow("all four") << std::optional<QString>(QStringLiteral("ev-1")) << std::optional<QString>(QStringLiteral("Acme"))
                              << QByteArray(R"({"calendar_event_id":"ev-1","started_datetime_utc":"2026-12-14T09:30:00.005Z",)"
                                            R"("meeting_application":"zoom","meeting_title_or_id":"Acme"})");
}

void MeetingTrackingClientTest::createBody()
{
    QFETCH(std::optional<QString>, eventId);
    QFETCH(std::optional<QString>, title);
    QFETCH(QByteArray, body);
    FakeBackend backend;
    // The reply's id field is what createMeeting decodes into outcome.value->id.
    backend.setReply("POST", QStringLiteral("/meeting/live"), FakeReply::json(200, QByteArray(R"({"id":"m-1"})")));
    FakeAuthorizationSource auth(QStringLiteral("Bearer t1"));
    MeetingTrackingAPIService service(m_network, backend.baseURL());
    // The request fields go in order event id, start, platform, title; MeetingPlatform::zoom is
    // expected in the body as the string zoom.
    const auto outcome = TestTasks::run(service.createMeeting({eventId, kStart, MeetingPlatform::zoom, title}));
    QVERIFY(outcome.succeeded());
    QCOMPARE(outcome.value->id, QStringLiteral("m-1"));
    const RecordedRequest &request = backend.lastRequest();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.body, body);
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    // The Authorization value is the exact token held by the authorization source, with no prefix
    // added.
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer t1"));
}

// All three updates hit the same PUT path, so lastRequest always reflects the most recent call.
void MeetingTrackingClientTest::updateBody()
{
    FakeBackend backend;
    backend.setReply("PUT", QStringLiteral("/meeting/live/m-1"), FakeReply::json(200, QByteArray(R"({"status":"ok"})")));
    FakeAuthorizationSource auth(QStringLiteral("Bearer t1"));
    MeetingTrackingAPIService service(m_network, backend.baseURL());

    // With nothing to report, both arrays are still sent empty, and no end timestamp means the
    // end_timestamp_utc key is absent.
    QVERIFY(TestTasks::run(service.updateMeeting(QStringLiteral("m-1"), {}, {}, std::nullopt)).succeeded());
    QCOMPARE(backend.lastRequest().body, QByteArray(R"({"transcript":[],"instant_answer_logs":[]})"));

    // Id, isPartial, turnOrder and confidence are set, yet the expected body carries only speaker,
    // text and timestamp, so those fields are not sent; the quotes in the text must come out
    // escaped.
    TranscriptSegment partial;
    partial.id = QUuid::createUuid();
    partial.speaker = QStringLiteral("You");
    partial.text = QStringLiteral("so \"pricing\"");
    partial.timestamp = kStart;
    partial.isPartial = true;
    partial.turnOrder = 4;
    partial.confidence = 0.5;
    // A log with only its timestamp set serializes to an object holding just that timestamp.
    InstantAnswerLog log;
    log.timestamp = kStart.addSecs(1);
    const auto outcome = TestTasks::run(service.updateMeeting(QStringLiteral("m-1"), {partial}, {log}, std::nullopt));
    QVERIFY(outcome.succeeded());
    QCOMPARE(outcome.value->status, QStringLiteral("ok"));
    QCOMPARE(backend.lastRequest().method, QByteArray("PUT"));
    QCOMPARE(backend.lastRequest().body,
             QByteArray("{\"transcript\":[{\"speaker\":\"You\",\"text\":\"so \\\"pricing\\\"\","
                        "\"timestamp\":\"2026-12-14T09:30:00.005Z\"}],"
                        "\"instant_answer_logs\":[{\"timestamp\":\"2026-12-14T09:30:01.005Z\"}]}"));

    // The last update of an ending says when the meeting ended.
    QVERIFY(TestTasks::run(service.updateMeeting(QStringLiteral("m-1"), {}, {}, kStart.addSecs(60))).succeeded());
    // The end timestamp is appended after the two arrays; kStart plus 60 seconds gives
    // 09:31:00.005Z.
    QCOMPARE(
        backend.lastRequest().body,
        QByteArray(R"({"transcript":[],"instant_answer_logs":[],"end_timestamp_utc":"2026-12-14T09:31:00.005Z"})"));
}

void MeetingTrackingClientTest::processBody()
{
    FakeBackend backend;
    // A 202 status must count as success, not only 200.
    backend.setReply("POST", QStringLiteral("/meeting/process/m-1"),
                     FakeReply::json(202, QByteArray(R"({"status":"processing"})")));
    FakeAuthorizationSource auth(QStringLiteral("Bearer t1"));
    MeetingTrackingAPIService service(m_network, backend.baseURL());
    const auto outcome = TestTasks::run(service.processMeeting(QStringLiteral("m-1")));
    QVERIFY(outcome.succeeded());
    QCOMPARE(outcome.value->status, QStringLiteral("processing"));
    // Processing sends an empty JSON object rather than no body.
    QCOMPARE(backend.lastRequest().body, QByteArray("{}"));
}

// Slash, question mark, equals, hash and space are all percent-encoded, so the identifier cannot
// add path segments or start a query or fragment.
void MeetingTrackingClientTest::identifierIsOnePathSegment_data()
{
    QTest::addColumn<QString>("meetingId");
    QTest::addColumn<QString>("path");
    QTest::newRow("slash and dots") << "../user/x" << "/meeting/process/..%2Fuser%2Fx";
    QTest::newRow("query") << "a?b=1#c" << "/meeting/process/a%3Fb%3D1%23c";
    QTest::newRow("blank") << "a b" << "/meeting/process/a%20b";
}

void MeetingTrackingClientTest::identifierIsOnePathSegment()
{
    QFETCH(QString, meetingId);
    QFETCH(QString, path);
    FakeBackend backend;
    // The reply is queued instead of bound to a path, because the path differs per row and is
    // itself what is checked.
    backend.enqueue(FakeReply::json(200, QByteArray(R"({"status":"processing"})")));
    FakeAuthorizationSource auth(QStringLiteral("Bearer t1"));
    MeetingTrackingAPIService service(m_network, backend.baseURL());
    QVERIFY(TestTasks::run(service.processMeeting(meetingId)).succeeded());
    QCOMPARE(backend.lastRequest().path, path);
    // An empty query confirms that a question mark in the identifier did not start a query string.
    QVERIFY(backend.lastRequest().query.isEmpty());

    // A dot segment cannot be encoded: refused before anything is sent.
    const auto dots = TestTasks::run(service.updateMeeting(QStringLiteral(".."), {}, {}, std::nullopt));
    // The error text is the unencoded path that was refused.
    QCOMPARE(dots.error<APIError>()->kind(), APIError::Kind::invalidURL);
    QCOMPARE(dots.error<APIError>()->text(), QStringLiteral("/meeting/live/.."));
    // The count stays at one: only the process request above reached the backend.
    QCOMPARE(backend.requests().size(), 1);
}

void MeetingTrackingClientTest::signedOutSendsNothing()
{
    FakeBackend backend;
    // A source built without a token stands for a signed-out user.
    FakeAuthorizationSource auth;
    MeetingTrackingAPIService service(m_network, backend.baseURL());
    QCOMPARE(TestTasks::run(service.createMeeting({std::nullopt, kStart, MeetingPlatform::other, std::nullopt}))
                 .error<APIError>()->kind(),
             APIError::Kind::unauthorized);
    QCOMPARE(TestTasks::run(service.updateMeeting(QStringLiteral("m"), {}, {}, std::nullopt)).error<APIError>()->kind(),
             APIError::Kind::unauthorized);
    QCOMPARE(TestTasks::run(service.processMeeting(QStringLiteral("m"))).error<APIError>()->kind(),
             APIError::Kind::unauthorized);
    // No request was recorded, so all three calls fail before anything is sent.
    QVERIFY(backend.requests().isEmpty());
}

void MeetingTrackingClientTest::repliesMissingTheirKeyFail()
{
    FakeBackend backend;
    // Queued replies are consumed in order: create gets a body lacking id, process gets one
    // lacking status.
    backend.enqueue(FakeReply::json(200, QByteArray(R"({"meeting_id":"m"})")));
    backend.enqueue(FakeReply::json(200, QByteArray(R"({})")));
    FakeAuthorizationSource auth(QStringLiteral("Bearer t1"));
    MeetingTrackingAPIService service(m_network, backend.baseURL());
    DiagnosticCapture diagnostics;
    QCOMPARE(TestTasks::run(service.createMeeting({std::nullopt, kStart, MeetingPlatform::other, std::nullopt}))
                 .error<APIError>()->kind(),
             APIError::Kind::decodingError);
    // A 200 status is not enough; a reply without its expected key is a decoding error.
    QCOMPARE(TestTasks::run(service.processMeeting(QStringLiteral("m"))).error<APIError>()->kind(),
             APIError::Kind::decodingError);
}

// The test runs without a GUI application; the moc include is needed because the Q_OBJECT class is
// declared in this source file.
QTEST_GUILESS_MAIN(MeetingTrackingClientTest)
#include "tst_meeting_tracking_client.moc"
