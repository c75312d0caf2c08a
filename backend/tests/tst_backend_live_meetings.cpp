/*
 * Drives the backend's live-meeting endpoints end to end through a TestBackend. A meeting is
 * started with POST /meeting/live, its transcript is sent with PUT /meeting/live/<id>, and notes
 * are asked for with POST /meeting/process/<id>. The helpers in the anonymous namespace build
 * request bodies and attach a bearer token; they return an empty id or object when a reply is not
 * 200, so each test checks that result. Processing waits a delay measured on the backend's own
 * clock, which the tests advance by hand. Some tests set the delay to zero, or hold the background
 * writer with BackgroundHold, to watch what is answered while notes are being made.
 */
#include "support/expectations.h"
#include "support/raw_connection.h"
#include "support/test_backend.h"

#include "demo/demo_meeting_history.h"
#include "storage/background_writer.h"
#include "storage/database.h"
#include "wire/json_body.h"
#include "wire/validation_errors.h"
#include "wire/wire_format.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <future>

namespace {

// The processing delay in milliseconds, taken from the default number of seconds in
// LiveMeetingOptions. Tests advance the backend clock by exactly this amount, or by one
// millisecond less, to land on the due time or just before it.
constexpr qint64 kProcessingDelayMs = LiveMeetingOptions::kDefaultProcessingDelaySeconds * 1000;

// Serialises the object in compact form and sends it with the Authorization value from
// HttpClient::bearer. The method is raw bytes such as "PUT" or "POST".
HttpReply send(TestBackend &backend, const QByteArray &method, const QString &path, const QJsonObject &body,
               const QString &accessToken)
{
    return backend.http().send(method, path, QJsonDocument(body).toJson(QJsonDocument::Compact),
                               HttpClient::bearer(accessToken));
}

// Goes through milliseconds since the epoch, so the wire text depends only on the instant and not
// on the QDateTime's zone or offset. That is why a timestamp sent with a +02:00 offset can be
// compared with this form after the backend stores it.
QString timestamp(const QDateTime &time)
{
    return WireFormat::timestamp(time.toMSecsSinceEpoch());
}

// Holds the backend's background thread from its making until release() or its end: the jobs
// queued after it wait.
class BackgroundHold
{
public:
    // The queued job captures a shared_future by value, because a std::future cannot be copied and
    // a shared one can, so the lambda stays copyable. The completion callback ignores its flag,
    // and m_context is the QObject passed with it.
    explicit BackgroundHold(BackgroundWriter &writer)
    {
        writer.run(
            [released = m_released.get_future().share()](const Database &) {
                // Blocks the background thread until release() sets the promise's value.
                released.wait();
                // Returns an empty Write, so the held job itself changes nothing in the database.
                return BackgroundWriter::Write();
            },
            &m_context, [](bool) {});
    }
    // Releasing in the destructor means a test that returns early, for example on a failed
    // QVERIFY, never leaves the background thread blocked for the next test.
    ~BackgroundHold() { release(); }
    BackgroundHold(const BackgroundHold &) = delete;
    BackgroundHold &operator=(const BackgroundHold &) = delete;

    // Can be called any number of times. The flag guards set_value, which throws std::future_error
    // if it is called twice on the same promise.
    void release()
    {
        if (!m_isReleased)
            m_released.set_value();
        m_isReleased = true;
    }

private:
    // The shared state outlives this object through the shared_future held by the job. Because the
    // destructor always releases first, the job never waits on a promise that is destroyed without
    // a value.
    std::promise<void> m_released;
    bool m_isReleased = false;
    QObject m_context;
};

// The smallest valid start body: a start time and an application value. Tests add
// calendar_event_id or meeting_title_or_id to it when needed.
QJsonObject startBody(const QDateTime &started, const QString &application = QStringLiteral("zoom"))
{
    return {{QStringLiteral("started_datetime_utc"), timestamp(started)},
            {QStringLiteral("meeting_application"), application}};
}

// Returns the new meeting's id only on a 200 reply. Any other status, such as 403 or a 422
// validation error, gives an empty string, so callers check isEmpty().
QString start(TestBackend &backend, const QString &accessToken, const QJsonObject &body)
{
    const HttpReply reply = send(backend, "POST", QStringLiteral("/meeting/live"), body, accessToken);
    if (reply.status != 200)
        return {};
    return jsonText(reply.object(), "id");
}

// One transcript entry. All three fields are text, and the timestamp is in whatever form the
// caller wrote it.
QJsonObject line(const QString &speaker, const QString &text, const QString &timestamp)
{
    return {{QStringLiteral("speaker"), speaker}, {QStringLiteral("text"), text}, {QStringLiteral("timestamp"), timestamp}};
}

// Always sends both keys, because updateBodiesAreValidated shows that leaving out
// instant_answer_logs is refused as missing.
QJsonObject updateBody(const QJsonArray &transcript, const QJsonArray &answerLogs = {})
{
    return {{QStringLiteral("transcript"), transcript}, {QStringLiteral("instant_answer_logs"), answerLogs}};
}

// A call as the app records it: "You" and "Others".
QJsonArray salesCall(const QDateTime &started)
{
    // Offsets are seconds after the start. For example, at(140) on the last line gives started +
    // 140 s, the latest line of the call; theLastUpdateSaysWhenTheMeetingEnded relies on this.
    const auto at = [&started](int seconds) { return timestamp(started.addSecs(seconds)); };
    // Eight lines. The customer asks at 41, 80 and 130 s. The question at 41 s is answered at 50
    // s, an answer is promised for the question at 80 s, and the last line commits to a next step.
    // The processing tests look for exactly these outcomes in the notes, the knowledge gaps and
    // the discovered items.
    return {
        line(QStringLiteral("You"), QStringLiteral("Thanks for joining. How do you report on warehouse throughput today?"), at(5)),
        line(QStringLiteral("Others"), QStringLiteral("Every Monday someone exports the numbers from our ERP into a "
                                                      "spreadsheet. It takes most of the day."), at(20)),
        line(QStringLiteral("Others"), QStringLiteral("Can your product connect to our ERP directly?"), at(41)),
        line(QStringLiteral("You"), QStringLiteral("Yes, we connect to the ERP through its reporting API, read-only."), at(50)),
        line(QStringLiteral("Others"), QStringLiteral("What would it cost for three warehouses?"), at(80)),
        line(QStringLiteral("You"), QStringLiteral("I'm not sure about the exact price for three sites, I'll check with "
                                                   "our pricing team and get back to you."), at(95)),
        line(QStringLiteral("Others"), QStringLiteral("Please send the security documentation as well."), at(130)),
        line(QStringLiteral("You"), QStringLiteral("I'll send the security documentation and a quote by Friday."), at(140)),
    };
}

// Sends the whole body the test built, with the owner's token, to the meeting's live path.
HttpReply update(TestBackend &backend, const QString &accessToken, const QString &id, const QJsonObject &body)
{
    return send(backend, "PUT", QStringLiteral("/meeting/live/") + id, body, accessToken);
}

// Sends an empty object as the body. The reply's status field reads "processing" while the delay
// runs, and "processed" once notes exist or when the delay is zero.
HttpReply process(TestBackend &backend, const QString &accessToken, const QString &id)
{
    return send(backend, "POST", QStringLiteral("/meeting/process/") + id, QJsonObject(), accessToken);
}

// A Zoom meeting started at started that has received the sales call; its identifier, empty
// when either request failed.
QString startSalesCall(TestBackend &backend, const QString &accessToken, const QDateTime &started)
{
    // The second request is sent only if the start returned an id, so either failure gives an
    // empty string.
    const QString id = start(backend, accessToken, startBody(started));
    if (id.isEmpty() || update(backend, accessToken, id, updateBody(salesCall(started))).status != 200)
        return {};
    return id;
}

// Any reply other than 200 gives an empty object, so a comparison with a stored meeting fails
// instead of reading fields from an error body.
QJsonObject meeting(TestBackend &backend, const QString &accessToken, const QString &id)
{
    const HttpReply reply = backend.http().get(QStringLiteral("/meeting/") + id, accessToken);
    return reply.status == 200 ? reply.object() : QJsonObject();
}

// The Host header line of a request to the backend.
QByteArray hostOf(TestBackend &backend)
{
    // RawConnection requests are written by hand as HTTP/1.1, which requires a Host header; it
    // names the backend's loopback port.
    return "Host: 127.0.0.1:" + QByteArray::number(backend.port()) + "\r\n";
}

// Each step of the chain gives an empty value when its key is absent, so a meeting that has not
// been processed yields an empty array rather than an error.
QJsonArray gaps(const QJsonObject &meeting)
{
    return meeting.value(QLatin1String("knowledge_analysis")).toObject().value(QLatin1String("discovered_knowledge_gaps")).toArray();
}

// Same chain as gaps(), ending at the list of discovered items, each an object with category,
// content and supporting_quote.
QJsonArray discoveries(const QJsonObject &meeting)
{
    return meeting.value(QLatin1String("knowledge_analysis"))
        .toObject()
        .value(QLatin1String("discovered_new_knowledge_items"))
        .toArray();
}

} // namespace

// The live meetings that the app records: creation, transcript updates and processing into
// notes, confined to the user who recorded them.
class TestBackendLiveMeetings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives extra start fields, the application, and the title the backend should show.
    // When the title is missing, empty or null, the title falls back to one built from the
    // application. An unknown calendar event id links nothing.
    void startedMeetingIsListedAtOnceWithEmptyNotes_data()
    {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QString>("application");
        QTest::addColumn<QString>("title");
        QTest::newRow("title given") << QJsonObject{{QStringLiteral("meeting_title_or_id"), QStringLiteral("Weekly sync – Zoom")}}
                                     << "zoom" << "Weekly sync – Zoom";
        QTest::newRow("no title") << QJsonObject() << "google_meet" << "Google Meet meeting";
        QTest::newRow("empty title") << QJsonObject{{QStringLiteral("meeting_title_or_id"), QString()}}
                                     << "microsoft_teams" << "Microsoft Teams meeting";
        QTest::newRow("unknown calendar event, null title")
            << QJsonObject{{QStringLiteral("calendar_event_id"), QStringLiteral("no-such-event")},
                           {QStringLiteral("meeting_title_or_id"), QJsonValue::Null}}
            << "other" << "Meeting";
    }

    // A new meeting must appear in the user's list at once, with start and end equal, empty notes
    // and empty lists, and the same representation as a single fetch.
    void startedMeetingIsListedAtOnceWithEmptyNotes()
    {
        QFETCH(QJsonObject, extra);
        QFETCH(QString, application);
        QFETCH(QString, title);
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        // Starting 30 s in the past lets the end check show that the end begins equal to the start
        // and not to the backend's current time.
        const QDateTime started = backend.clock().now().addSecs(-30);
        QJsonObject body = startBody(started, application);
        // Merges the row's fields over the base body; insert replaces a key that is already there.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            body.insert(it.key(), it.value());

        const QString id = start(backend, admin.accessToken, body);
        // QUuid::fromString gives a null uuid for empty or malformed text, so this fails both when
        // the start failed and when the id is not a uuid.
        QVERIFY(!QUuid::fromString(id).isNull());

        // limit=1 with offset=0 takes the newest listed meeting. The demo history is listed newest
        // first with none in the future, so the meeting just started comes first.
        const QJsonObject listed =
            backend.http().get(QStringLiteral("/meeting/user?limit=1&offset=0"), admin.accessToken).array().first().toObject();
        QCOMPARE(jsonText(listed, "id"), id);
        // The list entry must equal the single-meeting fetch field for field.
        QCOMPARE(listed, meeting(backend, admin.accessToken, id));
        QCOMPARE(jsonText(listed, "meeting_title"), title);
        QCOMPARE(jsonText(listed, "meeting_application"), application);
        QCOMPARE(jsonText(listed, "start_timestamp_utc"), timestamp(started));
        // With no update yet, the end timestamp equals the start.
        QCOMPARE(jsonText(listed, "end_timestamp_utc"), timestamp(started));
        QCOMPARE(jsonText(listed, "meeting_notes"), QString());
        QCOMPARE(jsonText(listed, "meeting_type"), QString());
        QCOMPARE(listed.value(QLatin1String("transcript")), QJsonValue(QJsonArray()));
        QCOMPARE(listed.value(QLatin1String("instant_answer_logs")), QJsonValue(QJsonArray()));
        QCOMPARE(listed.value(QLatin1String("meeting_customer_domains")), QJsonValue(QJsonArray()));
        QCOMPARE(gaps(listed), QJsonArray());
        QCOMPARE(discoveries(listed), QJsonArray());
        // An unknown calendar event id leaves the key out entirely, instead of giving null or an
        // empty object.
        QVERIFY(!listed.contains(QLatin1String("calendar_event")));
    }

    // Each row is a raw body, the expected validation error type, and its location as comma-joined
    // path parts starting at "body".
    void startBodiesAreValidated_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("location");
        QTest::newRow("unknown application")
            << QByteArray(R"({"started_datetime_utc":"2026-12-14T09:30:00.000Z","meeting_application":"webex"})")
            << "enum" << "body,meeting_application";
        QTest::newRow("application not text")
            << QByteArray(R"({"started_datetime_utc":"2026-12-14T09:30:00.000Z","meeting_application":2})")
            << "string_type" << "body,meeting_application";
        QTest::newRow("no application") << QByteArray(R"({"started_datetime_utc":"2026-12-14T09:30:00.000Z"})")
                                        << "missing" << "body,meeting_application";
        QTest::newRow("date not a date")
            << QByteArray(R"({"started_datetime_utc":"yesterday","meeting_application":"zoom"})")
            << "datetime_parsing" << "body,started_datetime_utc";
        // The text has the right shape but names a day that does not exist, and it is refused as
        // datetime_parsing all the same.
        QTest::newRow("impossible date")
            << QByteArray(R"({"started_datetime_utc":"2026-02-30T09:30:00Z","meeting_application":"zoom"})")
            << "datetime_parsing" << "body,started_datetime_utc";
        QTest::newRow("no date") << QByteArray(R"({"meeting_application":"zoom"})") << "missing"
                                 << "body,started_datetime_utc";
        QTest::newRow("event id not text")
            << QByteArray(R"({"started_datetime_utc":"2026-12-14T09:30:00Z","meeting_application":"zoom","calendar_event_id":7})")
            << "string_type" << "body,calendar_event_id";
        QTest::newRow("title not text")
            << QByteArray(R"({"started_datetime_utc":"2026-12-14T09:30:00Z","meeting_application":"zoom","meeting_title_or_id":[]})")
            << "string_type" << "body,meeting_title_or_id";
        QTest::newRow("not an object") << QByteArray("[]") << "model_attributes_type" << "body";
        QTest::newRow("not JSON") << QByteArray("{\"started") << "json_invalid" << "body,\\d+";
        // A title one character longer than JsonBody::kMaximumTextLength; a title of exactly the
        // maximum is not tested here.
        QTest::newRow("title too long")
            << "{\"started_datetime_utc\":\"2026-12-14T09:30:00Z\",\"meeting_application\":\"zoom\","
               "\"meeting_title_or_id\":\""
                + QByteArray(JsonBody::kMaximumTextLength + 1, 'x') + "\"}"
            << "string_too_long"
            << "body,meeting_title_or_id";
    }

    // Compares the owner's list before and after the request. A meeting created in error would be
    // the newest and would shift the first 100 entries, so a rejected start must leave the list
    // unchanged.
    void startBodiesAreValidated()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, type);
        QFETCH(QString, location);
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const QJsonArray before = backend.http().get(QStringLiteral("/meeting/user?limit=100"), admin.accessToken).array();

        expectValidationError(backend.http().send("POST", QStringLiteral("/meeting/live"), body,
                                                  HttpClient::bearer(admin.accessToken)),
                              type, location);
        QCOMPARE(backend.http().get(QStringLiteral("/meeting/user?limit=100"), admin.accessToken).array(), before);
    }

    // Writes to a meeting by anyone but its owner, or by anyone to an id that is not a live
    // meeting, are answered 404. Requests without a token are answered 401, and none of them
    // change the meeting.
    void onlyTheOwnerWritesToALiveMeeting()
    {
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const auto colleague = backend.signIn().signIn(TestBackend::kPlainUser);
        const auto outsider = backend.signIn().signIn(TestBackend::kEnterpriseAdmin);
        // A signed-in user who is given no workspace in this test; starting a meeting is answered
        // 403 for this user.
        const auto newcomer = backend.signIn().signIn(QStringLiteral("new.hire@nowhere.example"));
        const QDateTime started = backend.clock().now();
        const QString id = start(backend, admin.accessToken, startBody(started));
        QVERIFY(!id.isEmpty());
        const QJsonObject untouched = meeting(backend, admin.accessToken, id);
        // offset=5 skips the meeting just started at offset 0 and picks an older listed meeting,
        // which the check below treats as never live.
        const QString demoMeeting = jsonText(
            backend.http().get(QStringLiteral("/meeting/user?limit=1&offset=5"), admin.accessToken).array().first(), "id");
        const QJsonObject update = updateBody(salesCall(started));

        // Tries both the update and the process endpoint for each case. The same 404 and message
        // come back whether the meeting belongs to someone else, does not exist, is not a uuid, or
        // was never live, so a reply does not tell these apart.
        const auto expectNotFound = [&](const QString &accessToken, const QString &meetingId) {
            for (const auto &[method, path] : {std::pair<QByteArray, QString>{"PUT", QStringLiteral("/meeting/live/")},
                                               {"POST", QStringLiteral("/meeting/process/")}}) {
                const HttpReply reply = send(backend, method, path + meetingId, update, accessToken);
                QCOMPARE(reply.status, 404);
                QCOMPARE(jsonText(reply.object(), "message"), QStringLiteral("Meeting not found"));
            }
        };
        expectNotFound(colleague.accessToken, id);
        expectNotFound(outsider.accessToken, id);
        expectNotFound(admin.accessToken, QUuid::createUuid().toString(QUuid::WithoutBraces));
        expectNotFound(admin.accessToken, QStringLiteral("latest"));
        expectNotFound(admin.accessToken, demoMeeting); // recorded before, never live
        // A start by the user without a workspace is forbidden rather than not found.
        QCOMPARE(send(backend, "POST", QStringLiteral("/meeting/live"), startBody(started), newcomer.accessToken).status, 403);
        // None of the three endpoints accepts a request without an Authorization header.
        for (const auto &[method, path] : {std::pair<QByteArray, QString>{"POST", QStringLiteral("/meeting/live")},
                                           {"PUT", QStringLiteral("/meeting/live/") + id},
                                           {"POST", QStringLiteral("/meeting/process/") + id}}) {
            // This send passes no bearer argument, unlike the send helper.
            QCOMPARE(backend.http().send(method, path, QJsonDocument(update).toJson()).status, 401);
        }

        // Had any refused process request scheduled processing, notes would appear after this
        // advance; the comparison with untouched shows none did.
        backend.clock().advance(kProcessingDelayMs);
        QCOMPARE(meeting(backend, admin.accessToken, id), untouched);
        QCOMPARE(jsonText(meeting(backend, admin.accessToken, demoMeeting), "id"), demoMeeting);
        // The colleague may read it, as every meeting of the company.
        QCOMPARE(meeting(backend, colleague.accessToken, id), untouched);
        // The user from another company cannot even read the meeting and gets 404.
        QCOMPARE(backend.http().get(QStringLiteral("/meeting/") + id, outsider.accessToken).status, 404);
    }

    // Rows cover missing and mistyped fields, per-line errors with their index, size limits, and
    // bounds on end_timestamp_utc.
    void updateBodiesAreValidated_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("location");
        const QByteArray good = R"({"speaker":"You","text":"Hello","timestamp":"2026-12-14T09:30:00.000Z"})";
        QTest::newRow("no transcript") << QByteArray(R"({"instant_answer_logs":[]})") << "missing" << "body,transcript";
        QTest::newRow("transcript not a list") << QByteArray(R"({"transcript":{},"instant_answer_logs":[]})")
                                               << "list_type" << "body,transcript";
        // The good line sits at index 0, so the error is reported at index 1 of the transcript.
        QTest::newRow("line not an object") << R"({"transcript":[)" + good + R"(,"Hello"],"instant_answer_logs":[]})"
                                            << "dict_type" << "body,transcript,1";
        QTest::newRow("line without timestamp")
            << R"({"transcript":[)" + good + R"(,{"speaker":"You","text":"Hi"}],"instant_answer_logs":[]})"
            << "missing" << "body,transcript,1,timestamp";
        QTest::newRow("line with a bad timestamp")
            << QByteArray(R"({"transcript":[{"speaker":"You","text":"Hi","timestamp":"09:30"}],"instant_answer_logs":[]})")
            << "datetime_parsing" << "body,transcript,0,timestamp";
        QTest::newRow("speaker not text")
            << QByteArray(R"({"transcript":[{"speaker":1,"text":"Hi","timestamp":"2026-12-14T09:30:00Z"}],"instant_answer_logs":[]})")
            << "string_type" << "body,transcript,0,speaker";
        QTest::newRow("no answer logs") << R"({"transcript":[)" + good + "]}" << "missing" << "body,instant_answer_logs";
        // Builds a body with count identical lines, each text being length 'a' characters.
        // Repeating "line," and chopping one byte drops the trailing comma; for example, count 2
        // gives two lines separated by one comma.
        const auto lines = [](int count, int length) {
            const QByteArray one = "{\"speaker\":\"You\",\"text\":\"" + QByteArray(length, 'a')
                + "\",\"timestamp\":\"2026-12-14T09:30:00.000Z\"}";
            return "{\"transcript\":[" + (one + ',').repeated(count).chopped(1) + "],\"instant_answer_logs\":[]}";
        };
        const auto endingAt = [&good](const QByteArray &end) {
            return "{\"transcript\":[" + good + "],\"instant_answer_logs\":[],\"end_timestamp_utc\":\"" + end + "\"}";
        };
        // clang-format off
        QTest::newRow("a line too long") << lines(1, JsonBody::kMaximumTextLength + 1) << "string_too_long" << "body,transcript,0,text";
        // Each of the 51 lines is within the per-line limit, so the refusal is for the
        // transcript's total text, reported at the transcript rather than at a line.
        QTest::newRow("a transcript of too much text") << lines(51, JsonBody::kMaximumTextLength) << "too_long" << "body,transcript";
        // Lines of one character each are refused for their count alone.
        QTest::newRow("a transcript of too many lines") << lines(20'001, 1) << "too_long" << "body,transcript";
        QTest::newRow("a bad end") << R"({"transcript":[)" + good + R"(],"instant_answer_logs":[],"end_timestamp_utc":"later"})" << "datetime_parsing" << "body,end_timestamp_utc";
        // The backend's clock starts at the time the test runs.
        QTest::newRow("an end after the update") << endingAt(timestamp(QDateTime::currentDateTimeUtc().addSecs(3600)).toUtf8()) << "less_than_equal" << "body,end_timestamp_utc";
        // The largest timestamp the format can write is refused by the same bound.
        QTest::newRow("an end at the end of time") << endingAt("9999-12-31T23:59:59Z") << "less_than_equal" << "body,end_timestamp_utc";
        // The meeting starts at the backend's current time, so an hour earlier is before its
        // start; the end must be at or after the start.
        QTest::newRow("an end before the meeting's start") << endingAt(timestamp(QDateTime::currentDateTimeUtc().addSecs(-3600)).toUtf8()) << "greater_than_equal" << "body,end_timestamp_utc";
        // The smallest timestamp the format can write is refused by the same lower bound.
        QTest::newRow("an end at the start of time") << endingAt("0001-01-01T00:00:00Z") << "greater_than_equal" << "body,end_timestamp_utc";
        QTest::newRow("answer log with a bad timestamp") << R"({"transcript":[)" + good + R"(],"instant_answer_logs":[{"timestamp":"soon"}]})" << "datetime_parsing" << "body,instant_answer_logs,0,timestamp";
        // clang-format on
    }

    // A refused update must leave the stored meeting exactly as it was, including its empty
    // transcript and its end.
    void updateBodiesAreValidated()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, type);
        QFETCH(QString, location);
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        // The meeting starts at the backend's current time, which the end-bound rows depend on.
        const QString id = start(backend, admin.accessToken, startBody(backend.clock().now()));
        const QJsonObject before = meeting(backend, admin.accessToken, id);

        expectValidationError(backend.http().send("PUT", QStringLiteral("/meeting/live/") + id, body,
                                                  HttpClient::bearer(admin.accessToken)),
                              type, location);
        QCOMPARE(meeting(backend, admin.accessToken, id), before);
    }

    // The app's last update says when the meeting was ended: that is its end, not the update's
    // arrival (kept audio and retries may have taken a while), nor before its latest line.
    void theLastUpdateSaysWhenTheMeetingEnded_data()
    {
        QTest::addColumn<int>("endedSecondsAgo");
        QTest::addColumn<int>("storedSecondsAgo");
        QTest::newRow("ended 45 s before the update") << 45 << 45;
        QTest::newRow("ended before its latest line") << 500 << 460; // the sales call's last line
    }
    // With started at now − 600 s, the last line is at started + 140 s, which is now − 460 s.
    // Ending 45 s ago is stored as sent. Ending 500 s ago would fall before that line, so the
    // stored end is raised to now − 460 s.
    void theLastUpdateSaysWhenTheMeetingEnded()
    {
        QFETCH(int, endedSecondsAgo);
        QFETCH(int, storedSecondsAgo);
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const QDateTime now = backend.clock().now();
        const QDateTime started = now.addSecs(-600);
        const QString id = start(backend, admin.accessToken, startBody(started));
        QJsonObject body = updateBody(salesCall(started));
        // The app's own end time, given as seconds before the backend's current time.
        body.insert(QStringLiteral("end_timestamp_utc"), timestamp(now.addSecs(-endedSecondsAgo)));
        QCOMPARE(update(backend, admin.accessToken, id, body).status, 200);
        QCOMPARE(jsonText(meeting(backend, admin.accessToken, id), "end_timestamp_utc"),
                 timestamp(now.addSecs(-storedSecondsAgo)));
    }

    // A body that fails once per element gets the first errors and a count of the rest, not
    // a reply many times its own size.
    void manyBadElementsGetACappedReply()
    {
        // The test builds 5000 transcript elements that are each invalid, to check that the error
        // list is capped.
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const QString id = start(backend, admin.accessToken, startBody(backend.clock().now()));
        constexpr int kElements = 5000;
        // Each element is the number 1 instead of an object, so each one fails as dict_type, 5000
        // errors in all.
        const QByteArray body =
            "{\"transcript\":[" + QByteArray("1,").repeated(kElements - 1) + "1],\"instant_answer_logs\":[]}";

        const HttpReply reply = backend.http().send("PUT", QStringLiteral("/meeting/live/") + id, body,
                                                    HttpClient::bearer(admin.accessToken));
        QCOMPARE(reply.status, 422);
        const QJsonArray detail = reply.object().value(QLatin1String("detail")).toArray();
        // kMaximumEntries errors are listed, followed by one summary entry.
        QCOMPARE(detail.size(), ValidationErrors::kMaximumEntries + 1);
        QCOMPARE(detail.at(0).toObject().value(QLatin1String("type")).toString(), QStringLiteral("dict_type"));
        const QJsonObject rest = detail.last().toObject();
        QCOMPARE(rest.value(QLatin1String("type")).toString(), QStringLiteral("too_many_errors"));
        // The summary counts what was left out: kElements minus the number listed.
        QCOMPARE(rest.value(QLatin1String("msg")).toString(),
                 QStringLiteral("%1 more errors not listed").arg(kElements - ValidationErrors::kMaximumEntries));
        // The whole reply must stay under 8 KiB; the size is printed if it does not.
        QVERIFY2(reply.body.size() < 8 * 1024, QByteArray::number(reply.body.size()));
    }

    // Text that no string can hold (half of a surrogate pair) is refused, not stored mangled;
    // a whole pair written as escapes is a character like any other.
    void loneSurrogatesAreRefused_data()
    {
        // Written as raw JSON string content, so each backslash of the JSON is doubled in the C++
        // literal.
        QTest::addColumn<QByteArray>("text"); // as written in the JSON string
        QTest::addColumn<int>("status");
        QTest::newRow("a pair") << QByteArray("smile \\ud83d\\ude00") << 200;
        QTest::newRow("a pair in lower and upper case") << QByteArray("\\uD83D\\ude00") << 200;
        QTest::newRow("an escaped backslash before u") << QByteArray("path \\\\ud800") << 200;
        QTest::newRow("a high surrogate alone") << QByteArray("half \\ud83d") << 422;
        // A high surrogate followed by an escape that is not a low surrogate is still unpaired.
        QTest::newRow("a high surrogate before other text") << QByteArray("\\ud83d\\u0041") << 422;
        QTest::newRow("a low surrogate alone") << QByteArray("\\ude00 half") << 422;
        // The first high surrogate has no low one after it; only the second pairs with the low
        // surrogate.
        QTest::newRow("two high surrogates") << QByteArray("\\ud83d\\ud83d\\ude00") << 422;
    }

    // Either the pair is stored as the character it encodes, or the whole update is refused and
    // the transcript stays empty.
    void loneSurrogatesAreRefused()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, status);
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const QString id = start(backend, admin.accessToken, startBody(backend.clock().now()));
        // The text is inserted verbatim between the quotes of the line's text field.
        const QByteArray body = "{\"transcript\":[{\"speaker\":\"You\",\"text\":\"" + text
            + "\",\"timestamp\":\"2026-12-14T09:30:00.000Z\"}],\"instant_answer_logs\":[]}";
        const HttpReply reply = backend.http().send("PUT", QStringLiteral("/meeting/live/") + id, body,
                                                    HttpClient::bearer(admin.accessToken));
        QCOMPARE(reply.status, status);
        const QJsonArray stored = meeting(backend, admin.accessToken, id).value(QLatin1String("transcript")).toArray();
        if (status == 422) {
            // The refusal is located at the body as a whole, not at the line's path, and nothing
            // is stored.
            expectValidationError(reply, QStringLiteral("string_unicode"), QStringLiteral("body"));
            QVERIFY(stored.isEmpty());
            return;
        }
        // The expected text is Qt's own decoding of the same escapes, so the stored line must
        // match that reading of the pair.
        const QString expected = QJsonDocument::fromJson("[\"" + text + "\"]").array().first().toString();
        QCOMPARE(stored.first().toObject().value(QLatin1String("text")).toString(), expected);
    }

    // Walks one meeting from its first update to processed notes, checking the exact due time and
    // the content of the notes, gaps and discovered items.
    void aMeetingIsProcessedIntoNotesAfterTheDelay()
    {
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        // Starting 600 s before now makes the meeting last 10 minutes when its end is taken as the
        // update's arrival, which the summary below reports.
        const QDateTime started = backend.clock().now().addSecs(-600);
        const QString id = start(backend, admin.accessToken, startBody(started));
        QJsonArray transcript = salesCall(started);
        // Sent with an offset and more digits than milliseconds: stored in the one wire form.
        transcript[0] = line(QStringLiteral("You"), jsonText(transcript.at(0), "text"),
                             started.addSecs(5).toOffsetFromUtc(7200).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz000+02:00")));
        // One instant-answer log, 90 s into the call, stored back exactly as sent.
        const QJsonArray answerLogs{QJsonObject{{QStringLiteral("timestamp"), timestamp(started.addSecs(90))}}};

        const HttpReply updated = update(backend, admin.accessToken, id, updateBody(transcript, answerLogs));
        QCOMPARE(updated.status, 200);
        QCOMPARE(jsonText(updated.object(), "status"), QStringLiteral("updated"));
        const QJsonObject live = meeting(backend, admin.accessToken, id);
        // The offset timestamp of the first line comes back in the UTC millisecond form, so the
        // stored transcript equals the unaltered sales call.
        QCOMPARE(live.value(QLatin1String("transcript")), QJsonValue(salesCall(started)));
        QCOMPARE(live.value(QLatin1String("instant_answer_logs")), QJsonValue(answerLogs));
        // With no end given, the end is the update's arrival on the backend clock.
        QCOMPARE(jsonText(live, "end_timestamp_utc"), timestamp(backend.clock().now()));
        QCOMPARE(jsonText(live, "meeting_notes"), QString());

        const HttpReply processing = process(backend, admin.accessToken, id);
        QCOMPARE(processing.status, 200);
        QCOMPARE(processing.object(), (QJsonObject{{QStringLiteral("status"), QStringLiteral("processing")}}));
        // One millisecond before the due time the notes are still empty; the next millisecond
        // makes them.
        backend.clock().advance(kProcessingDelayMs - 1);
        QCOMPARE(jsonText(meeting(backend, admin.accessToken, id), "meeting_notes"), QString());

        backend.clock().advance(1);
        const QJsonObject processed = meeting(backend, admin.accessToken, id);
        const QString notes = jsonText(processed, "meeting_notes");
        // The question at 41 s is marked answered by the line at 50 s, and the one at 80 s is
        // marked as promised. The line at 130 s has no question mark, so two questions are
        // counted. The last line becomes a next step with its owner and deadline.
        for (const char *part : {"## Summary\nZoom call of 10 minutes with the customer.",
                                 "## Customer questions\n- **Others:** Can your product connect to our ERP directly?\n"
                                 "  - Answered: Yes, we connect to the ERP through its reporting API, read-only.\n",
                                 "- **Others:** What would it cost for three warehouses?\n"
                                 "  - Answer promised after the meeting\n",
                                 "## Next steps\n",
                                 "- [ ] I'll send the security documentation and a quote by Friday. (You, by Friday)\n",
                                 "- Customer questions: 2, 1 answered\n"})
            QVERIFY2(notes.contains(QString::fromUtf8(part)), qPrintable(notes));
        // The promised answer becomes the only knowledge gap, quoting the question in typographic
        // quotes.
        QCOMPARE(gaps(processed),
                 QJsonArray{QStringLiteral("Answer promised after the meeting: \u201CWhat would it cost for three warehouses?\u201D")});
        // The direct answer becomes an Integrations item, with the "we" of the quote restated as
        // the recording company's name. The item list is printed if it is not found.
        QVERIFY2(discoveries(processed).contains(QJsonObject{
                     {QStringLiteral("category"), QStringLiteral("Integrations")},
                     {QStringLiteral("content"),
                      QStringLiteral("Northwind Analytics connect to the ERP through its reporting API, read-only.")},
                     {QStringLiteral("supporting_quote"),
                      QStringLiteral("Yes, we connect to the ERP through its reporting API, read-only.")}}),
                 QJsonDocument(discoveries(processed)).toJson().constData());
        // Processing also fills meeting_type, which stays empty until then.
        QVERIFY(!jsonText(processed, "meeting_type").isEmpty());
        // The list shows the same processed meeting.
        QCOMPARE(backend.http().get(QStringLiteral("/meeting/user?limit=1"), admin.accessToken).array().first().toObject(),
                 processed);
    }

    // Asking for processing again while it is pending or done must neither postpone it nor run it
    // a second time.
    void processingTwiceIsHarmless()
    {
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const QDateTime started = backend.clock().now().addSecs(-300);
        const QString id = startSalesCall(backend, admin.accessToken, started);
        QVERIFY(!id.isEmpty());
        const auto status = [&] { return jsonText(process(backend, admin.accessToken, id).object(), "status"); };

        QCOMPARE(status(), QStringLiteral("processing"));
        // A second request at half the delay still reports "processing". The notes then appear one
        // full delay after the first request, not one and a half.
        backend.clock().advance(kProcessingDelayMs / 2);
        QCOMPARE(status(), QStringLiteral("processing")); // keeps its first due time
        backend.clock().advance(kProcessingDelayMs / 2);
        const QJsonObject processed = meeting(backend, admin.accessToken, id);
        QVERIFY(!jsonText(processed, "meeting_notes").isEmpty());
        // Once notes exist, a further request reports "processed" instead of scheduling new
        // processing.
        QCOMPARE(status(), QStringLiteral("processed"));
        backend.clock().advance(kProcessingDelayMs);
        // A whole further delay later the meeting is unchanged, so no second run rewrote it.
        QCOMPARE(meeting(backend, admin.accessToken, id), processed);
    }

    // An update to a meeting that was already processed schedules processing again without a new
    // process request.
    void anUpdateAfterProcessingProcessesAgain()
    {
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const QDateTime started = backend.clock().now().addSecs(-300);
        const QString id = startSalesCall(backend, admin.accessToken, started);
        QVERIFY(!id.isEmpty());
        QJsonArray transcript = salesCall(started);
        QCOMPARE(process(backend, admin.accessToken, id).status, 200);
        backend.clock().advance(kProcessingDelayMs);
        const QString firstNotes = jsonText(meeting(backend, admin.accessToken, id), "meeting_notes");
        QVERIFY(!firstNotes.contains(QLatin1String("onboarding")));

        transcript.append(line(QStringLiteral("Others"), QStringLiteral("How long does onboarding take for a team of ten?"),
                               timestamp(started.addSecs(200))));
        // Adds an unanswered question at 200 s to the full transcript and sends it without a
        // process call.
        QCOMPARE(update(backend, admin.accessToken, id, updateBody(transcript)).status, 200);
        // Right after the update the old notes remain; they are replaced only after the delay.
        QCOMPARE(jsonText(meeting(backend, admin.accessToken, id), "meeting_notes"), firstNotes);
        backend.clock().advance(kProcessingDelayMs);
        const QJsonObject again = meeting(backend, admin.accessToken, id);
        QVERIFY(jsonText(again, "meeting_notes").contains(QLatin1String("How long does onboarding take for a team of ten?")));
        // No line from "You" follows the new question, so it becomes a "Not answered in the
        // meeting" gap.
        QVERIFY(gaps(again).contains(
            QJsonValue(QStringLiteral("Not answered in the meeting: \u201CHow long does onboarding take for a team of ten?\u201D"))));
    }

    // A meeting with no transcript still gets notes: one fixed summary, with no meeting type and
    // no gaps.
    void aMeetingWithoutTranscriptIsProcessedToo()
    {
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const QString id = start(backend, admin.accessToken, startBody(backend.clock().now(), QStringLiteral("other")));
        QCOMPARE(process(backend, admin.accessToken, id).status, 200);
        backend.clock().advance(kProcessingDelayMs);
        const QJsonObject processed = meeting(backend, admin.accessToken, id);
        QCOMPARE(jsonText(processed, "meeting_notes"),
                 QStringLiteral("## Summary\nNo transcript was recorded for this meeting, so there is nothing to summarise.\n"));
        QCOMPARE(jsonText(processed, "meeting_type"), QString());
        QCOMPARE(gaps(processed), QJsonArray());
    }

    // With a delay of zero, the process request itself makes the notes, and the reply says
    // "processed".
    void zeroDelayProcessesAtOnce()
    {
        TestBackend backend([](BackendOptions &options) { options.liveMeetings.processingDelayMs = 0; });
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const QString id = startSalesCall(backend, admin.accessToken, backend.clock().now());
        QVERIFY(!id.isEmpty());
        QCOMPARE(jsonText(process(backend, admin.accessToken, id).object(), "status"), QStringLiteral("processed"));
        QVERIFY(!jsonText(meeting(backend, admin.accessToken, id), "meeting_notes").isEmpty());
    }

    // Notes are made on the background thread: while a meeting's processing is held there,
    // another client is answered, and the request for the notes is answered once they exist.
    void processingDoesNotHoldUpOtherClients()
    {
        TestBackend backend([](BackendOptions &options) { options.liveMeetings.processingDelayMs = 0; });
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const auto colleague = backend.signIn().signIn(TestBackend::kPlainUser);
        const QDateTime started = backend.clock().now().addSecs(-300);
        const QString id = start(backend, admin.accessToken, startBody(started));
        QJsonArray transcript;
        // Odd indexes speak as "You" and even ones as "Others". The index is padded to five
        // digits, so index 0 gives "Can site 00000 report it?", which is checked in the notes
        // below.
        for (int index = 0; index < 200; ++index) {
            transcript.append(line(index % 2 ? QStringLiteral("You") : QStringLiteral("Others"),
                                   QStringLiteral("Can site %1 report it?").arg(index, 5, 10, QLatin1Char('0')),
                                   timestamp(started.addSecs(index))));
        }
        QCOMPARE(update(backend, admin.accessToken, id, updateBody(transcript)).status, 200);

        // A separate read-only handle lets the test look at the database while the server's
        // request is still pending.
        const Database data(backend.databaseFile(), Database::Access::ReadOnly);
        // Runs the query with the meeting id bound to its single placeholder, and returns the
        // first column of the first row, or an empty string when there is no row.
        const auto column = [&](const QString &sql) {
            QSqlQuery query = data.run(sql, {id});
            return query.next() ? query.value(0).toString() : QString();
        };
        const QByteArray host = hostOf(backend);
        // Made before the process request, so the processing job queues behind the blocked job.
        BackgroundHold hold(backend.backend().backgroundWriter()); // the processing waits behind it
        // Written on its own socket, so the test can go on while this request's reply is held
        // back.
        RawConnection processing(backend.port());
        processing.send("POST /meeting/process/" + id.toLatin1() + " HTTP/1.1\r\n" + host + "Authorization: " +
                        HttpClient::bearer(admin.accessToken) + "\r\nContent-Length: 0\r\n\r\n");
        // QTRY_VERIFY polls with the event loop running until the state leaves "live". This shows
        // the server took the request and got as far as queueing the notes.
        QTRY_VERIFY(column(QStringLiteral("SELECT state FROM live_meetings WHERE meeting_id = ?")) != QLatin1String("live"));

        RawConnection other(backend.port());
        other.send("GET /calendar/status HTTP/1.1\r\n" + host + "Authorization: " +
                   HttpClient::bearer(colleague.accessToken) + "\r\n\r\n");
        // The other client is answered while the processing job is still blocked.
        QCOMPARE(other.readReply().status, 200);
        // Over loopback a reply sent before the other's is here once the other's is.
        QCoreApplication::processEvents();
        // Checked after the other reply and an event pass, so a processing reply already sent
        // would have arrived by now.
        QVERIFY2(!processing.hasReceived(), "the processing was answered while it was held");
        // The notes column is still empty, since the notes job has not run.
        QCOMPARE(column(QStringLiteral("SELECT notes FROM meetings WHERE id = ?")), QString()); // still being made

        // Unblocks the writer; the held processing then runs and the pending reply is sent.
        hold.release();
        const HttpReply processed = processing.readReply();
        QCOMPARE(processed.status, 200);
        QCOMPARE(jsonText(processed.object(), "status"), QStringLiteral("processed"));
        const QString notes = jsonText(meeting(backend, admin.accessToken, id), "meeting_notes");
        QVERIFY(notes.contains(QLatin1String("Can site 00000 report it?")));
        // The notes in the database are the ones the API returns.
        QCOMPARE(column(QStringLiteral("SELECT notes FROM meetings WHERE id = ?")), notes);
    }

    // The notes are indexed for the search as they are written, on the background thread: no
    // search has to index them first.
    void notesAreSearchableAsSoonAsTheyAreWritten()
    {
        // Zero delay, so the notes are written and indexed within the process request itself.
        TestBackend backend([](BackendOptions &options) { options.liveMeetings.processingDelayMs = 0; });
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const QString id = startSalesCall(backend, admin.accessToken, backend.clock().now());
        QVERIFY(!id.isEmpty());
        QCOMPARE(jsonText(process(backend, admin.accessToken, id).object(), "status"), QStringLiteral("processed"));
        const Database data(backend.databaseFile(), Database::Access::ReadOnly);
        // Joins the visible passages of this meeting; the customer's question from the transcript
        // must be among them.
        QSqlQuery passages = data.run(
            QStringLiteral("SELECT group_concat(body, ' ') FROM search_passages WHERE meeting_id = ? AND hidden = 0"),
            {id});
        QVERIFY(passages.next());
        QVERIFY2(passages.value(0).toString().contains(QLatin1String("What would it cost for three warehouses?")),
                 qPrintable(passages.value(0).toString()));
        // No stale marker is left for the meeting, so no later search has to index it first.
        QSqlQuery stale =
            data.run(QStringLiteral("SELECT COUNT(*) FROM search_stale_meetings WHERE meeting_id = ?"), {id});
        QVERIFY(stale.next());
        QCOMPARE(stale.value(0).toInt(), 0);
    }

    // An answer takes the index as it stands: it never indexes another company's notes (which a
    // stop left unindexed); the next start does that in the background.
    void anAnswerLeavesAnotherCompanysNotesToTheBackground()
    {
        // Notes written directly into the database are indexed only by a restart's background
        // pass, never by a search made for an answer.
        TestBackend backend;
        QStringList meetingIds;
        {
            const Database data(backend.databaseFile(), Database::Access::ReadOnly);
            // Picks two meetings of the company seeded under that name, in id order, so the two
            // steps use different meetings.
            QSqlQuery meetings =
                data.run(QStringLiteral("SELECT m.id FROM meetings m JOIN companies c ON c.id = m.company_id "
                                        "WHERE c.name = 'Northwind Analytics' ORDER BY m.id LIMIT 2"));
            while (meetings.next())
                meetingIds.append(meetings.value(0).toString());
        }
        QCOMPARE(meetingIds.size(), 2);
        // Notes written behind the backend's back, as a stop may leave them.
        const auto writeNotes = [&backend](const QString &meetingId, const QString &notes) {
            const Database data(backend.databaseFile());
            data.run(QStringLiteral("UPDATE meetings SET notes = ? WHERE id = ?"), {notes, meetingId});
        };
        // True when at least one passage of the meeting contains the word, using a LIKE pattern
        // with % on both sides.
        const auto indexed = [&backend](const QString &meetingId, const QString &word) {
            const Database data(backend.databaseFile(), Database::Access::ReadOnly);
            QSqlQuery passages =
                data.run(QStringLiteral("SELECT COUNT(*) FROM search_passages WHERE meeting_id = ? AND body LIKE ?"),
                         {meetingId, QLatin1Char('%') + word + QLatin1Char('%')});
            return passages.next() && passages.value(0).toInt() > 0;
        };
        // A start indexes what a stop left; once that is done, nothing is left to do.
        writeNotes(meetingIds.at(0), QStringLiteral("The gearbox review is on Tuesday."));
        // The restart's background pass picks up the changed notes; the test polls for up to ten
        // seconds.
        backend.restart();
        QTRY_VERIFY_WITH_TIMEOUT(indexed(meetingIds.at(0), QStringLiteral("gearbox")), 10'000);

        writeNotes(meetingIds.at(1), QStringLiteral("The turbine audit is due in March."));
        // The enterprise admin belongs to another company than the meetings just changed.
        const auto globex = backend.signIn().signIn(TestBackend::kEnterpriseAdmin);
        const HttpReply answer =
            send(backend, "POST", QStringLiteral("/in-meeting-assistant/answer/for-fine-tuned-question"),
                 QJsonObject{{QStringLiteral("question"), QStringLiteral("When is the turbine audit due?")}},
                 globex.accessToken);
        QCOMPARE(answer.status, 200);
        // The answer was made from the index as it was, so the second meeting's new notes are
        // still not indexed.
        QVERIFY(!indexed(meetingIds.at(1), QStringLiteral("turbine")));

        // The next restart indexes them in the background.
        backend.restart();
        QTRY_VERIFY_WITH_TIMEOUT(indexed(meetingIds.at(1), QStringLiteral("turbine")), 10'000);
    }

    // Each injected failure answers with its status before the request is read, and stores
    // nothing.
    void injectedFailuresAnswerWithTheirStatusAndWriteNothing()
    {
        TestBackend backend([](BackendOptions &options) {
            // The second number is how many requests fail. One create fails, and two process
            // requests fail. The update with zero fails on every update this test sends.
            options.liveMeetings.failures = {{LiveMeetingOptions::Operation::Create, {503, 1}},
                                             {LiveMeetingOptions::Operation::Update, {500, 0}},
                                             {LiveMeetingOptions::Operation::Process, {404, 2}}};
        });
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const QDateTime started = backend.clock().now();
        const int listed = int(backend.http().get(QStringLiteral("/meeting/user?limit=100"), admin.accessToken).array().size());

        const HttpReply failed = send(backend, "POST", QStringLiteral("/meeting/live"), startBody(started), admin.accessToken);
        QCOMPARE(failed.status, 503);
        // The failed start created no meeting, so the list size is unchanged.
        QCOMPARE(backend.http().get(QStringLiteral("/meeting/user?limit=100"), admin.accessToken).array().size(), listed);
        const QString id = start(backend, admin.accessToken, startBody(started));
        QVERIFY(!id.isEmpty());

        for (int attempt = 0; attempt < 2; ++attempt)
            QCOMPARE(update(backend, admin.accessToken, id, updateBody(salesCall(started))).status, 500);
        // Both failed updates left the transcript empty.
        QCOMPARE(meeting(backend, admin.accessToken, id).value(QLatin1String("transcript")), QJsonValue(QJsonArray()));
        // Two injected 404s, then the third process request succeeds.
        for (int status : {404, 404, 200})
            QCOMPARE(process(backend, admin.accessToken, id).status, status);
        // A request that is not well formed is still answered by the failure first: nothing is read.
        QCOMPARE(backend.http().send("PUT", QStringLiteral("/meeting/live/") + id, "{", HttpClient::bearer(admin.accessToken)).status,
                 500);
        // A start without a token is refused with 401.
        QCOMPARE(backend.http().send("POST", QStringLiteral("/meeting/live"), "{").status, 401);
    }

    // A client that gives up on a held-back reply does not stop the request from taking effect.
    void heldBackRepliesStillArrive()
    {
        TestBackend backend([](BackendOptions &options) {
            // Creates and updates are held back 20 ms; a process reply is held back 60 s, far
            // beyond the client's timeout.
            options.liveMeetings.replyDelaysMs = {{LiveMeetingOptions::Operation::Create, 20},
                                                  {LiveMeetingOptions::Operation::Update, 20},
                                                  {LiveMeetingOptions::Operation::Process, 60'000}};
        });
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const QString id = startSalesCall(backend, admin.accessToken, backend.clock().now());
        QVERIFY(!id.isEmpty());

        // The app gives up on a processing reply that is held back; the server goes on serving.
        QNetworkAccessManager manager;
        // Bypasses any system proxy, so the request goes straight to the loopback server.
        manager.setProxy(QNetworkProxy::NoProxy);
        QNetworkRequest request(QUrl(backend.http().base().toString() + QStringLiteral("/meeting/process/") + id));
        request.setRawHeader("Authorization", HttpClient::bearer(admin.accessToken));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        // After 200 ms with no data, Qt aborts the transfer and reports OperationCanceledError.
        request.setTransferTimeout(200);
        QNetworkReply *reply = manager.post(request, QByteArrayLiteral("{}"));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(10'000));
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
        reply->deleteLater();

        // The request was handled all the same: its processing is under way.
        backend.clock().advance(kProcessingDelayMs);
        QVERIFY(!jsonText(meeting(backend, admin.accessToken, id), "meeting_notes").isEmpty());
    }

    // Starting with the id of an external event in the owner's calendar takes the event's title
    // and customer domains. A colleague whose calendar lacks the event gets no link.
    void aMeetingOfACalendarEventTakesItsTitleAndCustomers()
    {
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const auto colleague = backend.signIn().signIn(TestBackend::kPlainUser);
        QJsonObject event;
        // Takes the first event that is marked as an external meeting.
        for (const QJsonValue &value : backend.http().get(QStringLiteral("/calendar/upcoming-meetings"), admin.accessToken).array()) {
            if (value[QStringLiteral("is_external_meeting")].toBool()) {
                event = value.toObject();
                break;
            }
        }
        QVERIFY(!event.isEmpty());
        QJsonArray customerDomains;
        for (const QJsonValue &attendee : event.value(QLatin1String("meeting_attendees")).toArray()) {
            const QString domain = jsonText(attendee, "email").section(u'@', 1).toLower();
            if (domain != QLatin1String("northwind-analytics.example") && !customerDomains.contains(QJsonValue(domain)))
                customerDomains.append(domain);
        }
        QVERIFY(!customerDomains.isEmpty());
        const QDateTime started = backend.clock().now();
        QJsonObject body = startBody(started);
        body.insert(QStringLiteral("calendar_event_id"), jsonText(event, "event_id"));
        body.insert(QStringLiteral("meeting_title_or_id"), QStringLiteral("Zoom Meeting"));

        // The event's title replaces the title sent in the body.
        const QJsonObject linked = meeting(backend, admin.accessToken, start(backend, admin.accessToken, body));
        QCOMPARE(jsonText(linked, "meeting_title"), jsonText(event, "event_title"));
        QCOMPARE(linked.value(QLatin1String("calendar_event")).toObject(), event);
        QCOMPARE(linked.value(QLatin1String("meeting_customer_domains")).toArray(), customerDomains);

        // The colleague's calendar does not hold the admin's event.
        const QJsonObject unlinked = meeting(backend, colleague.accessToken, start(backend, colleague.accessToken, body));
        QCOMPARE(jsonText(unlinked, "meeting_title"), QStringLiteral("Zoom Meeting"));
        QVERIFY(!unlinked.contains(QLatin1String("calendar_event")));
        QCOMPARE(unlinked.value(QLatin1String("meeting_customer_domains")).toArray(), QJsonArray());

        // The notes name the customers, and the meeting is one of theirs from now on.
        const QString id = jsonText(linked, "id");
        QCOMPARE(update(backend, admin.accessToken, id, updateBody(salesCall(started))).status, 200);
        QCOMPARE(process(backend, admin.accessToken, id).status, 200);
        backend.clock().advance(kProcessingDelayMs);
        // The notes name the first customer domain inside parentheses.
        QVERIFY(jsonText(meeting(backend, admin.accessToken, id), "meeting_notes")
                    .contains(QLatin1Char('(') + customerDomains.first().toString()));
        const QJsonArray earlier = backend.http()
                                       .get(QStringLiteral("/meeting/previous-meetings-with-customer?company_domain=") +
                                                customerDomains.first().toString(),
                                            admin.accessToken)
                                       .array();
        // The meeting now heads the list of meetings with that customer's domain.
        QCOMPARE(jsonText(earlier.first(), "meeting_id"), id);
    }

    // A workspace created through the demo sandbox gets the whole demo history, with every meeting
    // owned by the new user.
    void aNewDemoWorkspaceGetsTheMeetingHistory()
    {
        TestBackend backend;
        const auto newcomer = backend.signIn().signIn(QStringLiteral("try.history@gmail.example"));
        QCOMPARE(backend.http().post(QStringLiteral("/onboarding/create-demo-sandbox"), {}, newcomer.accessToken).status, 200);
        const QJsonArray meetings = backend.http().get(QStringLiteral("/meeting/user?limit=100"), newcomer.accessToken).array();
        // Every demo meeting is listed, and none from another workspace.
        QCOMPARE(meetings.size(), DemoMeetingHistory::kMeetingCount);
        for (const QJsonValue &value : meetings) {
            QCOMPARE(jsonText(value[QStringLiteral("meeting_owner")], "email"), QStringLiteral("try.history@gmail.example"));
            for (const QJsonValue &line : value[QStringLiteral("transcript")].toArray())
                QVERIFY(jsonText(line, "speaker") != QLatin1String("Alex Morgan"));
        }
    }

    // Pages through the owner's list in steps of 30 until a short page arrives. A total that is an
    // exact multiple of 30 ends with an empty page.
    void theDemoHistoryPagesWithoutDuplicates()
    {
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        QStringList ids;
        QJsonArray all;
        for (int offset = 0;; offset += 30) {
            const HttpReply page =
                backend.http().get(QStringLiteral("/meeting/user?limit=30&offset=%1").arg(offset), admin.accessToken);
            QCOMPARE(page.status, 200);
            for (const QJsonValue &value : page.array()) {
                ids.append(jsonText(value, "id"));
                all.append(value);
            }
            if (page.array().size() < 30)
                break;
        }
        // At least 65 meetings in all, and the set of ids is as large as the list, so no meeting
        // appears on two pages.
        QVERIFY(ids.size() >= 65);
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());

        const qint64 nowMs = backend.clock().now().toMSecsSinceEpoch();
        const qint64 weekAgoMs = backend.clock().now().addDays(-7).toMSecsSinceEpoch();
        // Starting from the current time, each start must be at or before the previous one: newest
        // first, and none in the future.
        qint64 previousMs = nowMs;
        int lastWeek = 0;
        QSet<QString> olderMonths, years, applications;
        int notes = 0, noNotes = 0, transcripts = 0, noTranscripts = 0, events = 0, noEvents = 0, domains = 0,
            noDomains = 0, gapsOnly = 0, itemsOnly = 0, both = 0, neither = 0;
        for (const QJsonValue &value : std::as_const(all)) {
            const QJsonObject meeting = value.toObject();
            const qint64 startMs = *WireFormat::parseTimestamp(jsonText(meeting, "start_timestamp_utc"));
            QVERIFY(startMs <= previousMs); // newest first, none in the future
            previousMs = startMs;
            const QDateTime start = QDateTime::fromMSecsSinceEpoch(startMs, Qt::UTC);
            // A meeting within the last seven days counts toward lastWeek; an older one adds its
            // year and month to olderMonths.
            if (startMs >= weekAgoMs)
                ++lastWeek;
            else
                olderMonths.insert(start.toString(QStringLiteral("yyyy-MM")));
            years.insert(start.toString(QStringLiteral("yyyy")));
            applications.insert(jsonText(meeting, "meeting_application"));
            // The conditional picks which counter is incremented; every meeting adds one to
            // exactly one counter of each pair.
            ++(jsonText(meeting, "meeting_notes").isEmpty() ? noNotes : notes);
            ++(meeting.value(QLatin1String("transcript")).toArray().isEmpty() ? noTranscripts : transcripts);
            ++(meeting.contains(QLatin1String("calendar_event")) ? events : noEvents);
            ++(meeting.value(QLatin1String("meeting_customer_domains")).toArray().isEmpty() ? noDomains : domains);
            const bool hasGaps = !gaps(meeting).isEmpty();
            const bool hasItems = !discoveries(meeting).isEmpty();
            // Sorts each meeting into one of four cases: gaps and items, gaps only, items only, or
            // neither.
            ++(hasGaps ? (hasItems ? both : gapsOnly) : (hasItems ? itemsOnly : neither));
        }
        QVERIFY(lastWeek >= 5);
        QVERIFY(olderMonths.size() >= 6);
        QVERIFY(years.size() >= 2);
        QCOMPARE(applications, (QSet<QString>{QStringLiteral("google_meet"), QStringLiteral("zoom"),
                                              QStringLiteral("microsoft_teams"), QStringLiteral("other")}));
        // Every kind of meeting the history should show occurs at least once.
        for (int count : {notes, noNotes, transcripts, noTranscripts, events, noEvents, domains, noDomains, gapsOnly,
                          itemsOnly, both, neither})
            QVERIFY(count > 0);
    }
};

// Runs the tests under a QCoreApplication without a GUI. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestBackendLiveMeetings)
#include "tst_backend_live_meetings.moc"
