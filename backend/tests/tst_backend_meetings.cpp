/*
 * Tests the stored-meeting endpoints against the seeded demo data. Covered are: the signed-in
 * user's meetings newest first with limit/offset paging, reading one meeting by id within the
 * user's company, notes of earlier meetings with a customer domain, and the validation body for
 * malformed queries. Most checks go through HTTP. One test writes a record straight into the
 * backend's database file through MeetingStore, then checks that the HTTP reply reproduces it
 * exactly. Data-driven tests define rows in a _data slot that the matching test reads with QFETCH.
 */
#include "support/expectations.h"
#include "support/test_backend.h"

#include "demo/demo_meeting_history.h"
#include "meetings/meeting_endpoints.h"
#include "meetings/meeting_store.h"
#include "storage/database.h"
#include "wire/wire_format.h"

#include <QTest>
#include <QUuid>

// Stored meetings, confined to the signed-in user's company.
class TestBackendMeetings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void userMeetingsAreCompleteRecordsNewestFirst()
    {
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const QJsonObject user = admin.reply.value(QLatin1String("user")).toObject();

        const HttpReply reply = backend.http().get(QStringLiteral("/meeting/user?limit=100&offset=0"), admin.accessToken);
        QCOMPARE(reply.status, 200);
        const QJsonArray meetings = reply.array();
        // The admin's list is three meetings plus the generated demo history.
        QCOMPARE(meetings.size(), 3 + DemoMeetingHistory::kMeetingCount);
        // "9999" sorts after any timestamp with a four-digit year, so the first comparison passes.
        // Because every value is checked to have the wire format, string order equals time order.
        QString previousStart = QStringLiteral("9999");
        QStringList withNotesAndTranscript;
        for (const QJsonValue &value : meetings) {
            const QJsonObject meeting = value.toObject();
            QVERIFY(!QUuid::fromString(jsonText(meeting, "id")).isNull());
            QCOMPARE(jsonText(meeting, "user_id"), jsonText(user, "id"));
            QCOMPARE(jsonText(meeting, "company_id"), jsonText(user, "company_id"));
            QCOMPARE(jsonText(meeting.value(QLatin1String("meeting_owner")).toObject(), "email"), jsonText(user, "email"));
            QVERIFY(isWireTimestamp(jsonText(meeting, "start_timestamp_utc")));
            QVERIFY(isWireTimestamp(jsonText(meeting, "end_timestamp_utc")));
            // The comparison is strict, so no two of the admin's meetings may share a start time.
            QVERIFY(jsonText(meeting, "start_timestamp_utc") < previousStart);
            previousStart = jsonText(meeting, "start_timestamp_utc");
            // The application is one of exactly four values.
            QVERIFY(QStringList({QStringLiteral("google_meet"), QStringLiteral("zoom"), QStringLiteral("microsoft_teams"),
                                 QStringLiteral("other")})
                        .contains(jsonText(meeting, "meeting_application")));
            QVERIFY(meeting.value(QLatin1String("meeting_customer_domains")).isArray());
            QVERIFY(meeting.value(QLatin1String("instant_answer_logs")).isArray());
            QVERIFY(!jsonText(meeting, "meeting_title").isEmpty());
            QVERIFY(meeting.value(QLatin1String("meeting_notes")).isString());
            QVERIFY(meeting.value(QLatin1String("meeting_type")).isString());
            const QJsonObject analysis = meeting.value(QLatin1String("knowledge_analysis")).toObject();
            QVERIFY(analysis.value(QLatin1String("discovered_knowledge_gaps")).isArray());
            QVERIFY(analysis.value(QLatin1String("discovered_new_knowledge_items")).isArray());
            QVERIFY(meeting.value(QLatin1String("transcript")).isArray());
            const QJsonArray transcript = meeting.value(QLatin1String("transcript")).toArray();
            // Collects meetings that have both notes and a transcript; three seeded meetings must
            // be among them.
            if (!transcript.isEmpty() && !jsonText(meeting, "meeting_notes").isEmpty())
                withNotesAndTranscript.append(jsonText(meeting, "meeting_title"));
            for (const QJsonValue &line : transcript) {
                QVERIFY(!jsonText(line.toObject(), "speaker").isEmpty());
                QVERIFY(!jsonText(line.toObject(), "text").isEmpty());
                QVERIFY(isWireTimestamp(jsonText(line.toObject(), "timestamp")));
            }
            // A preparation link is never part of the meeting record.
            QVERIFY(!meeting.contains(QLatin1String("meeting_prep_id")));
            // calendar_event is optional. When present, it must have an id and a boolean external
            // flag.
            if (meeting.contains(QLatin1String("calendar_event"))) {
                const QJsonObject event = meeting.value(QLatin1String("calendar_event")).toObject();
                QVERIFY(!jsonText(event, "event_id").isEmpty());
                QVERIFY(event.value(QLatin1String("is_external_meeting")).isBool());
            }
        }
        for (const char *title : {"Discovery call with Acme Logistics", "Acme Logistics – pilot scope and pricing",
                                  "Weekly pipeline review"})
            QVERIFY2(withNotesAndTranscript.contains(QString::fromUtf8(title)), title);
    }

    void userMeetingsArePaged_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("first"); // index into the full, newest-first list
        QTest::addColumn<int>("count");
        // For example, with a total of 70 the partly full row expects indices 60 to 69, that is 10
        // ids.
        const int total = 3 + DemoMeetingHistory::kMeetingCount;
        QTest::newRow("first page") << "limit=2&offset=0" << 0 << 2;
        QTest::newRow("second page") << "limit=2&offset=2" << 2 << 2;
        QTest::newRow("last page, partly full") << "limit=30&offset=60" << 60 << total - 60;
        // An offset past the end gives an empty 200 page, not an error; mid(0, 0) is the matching
        // empty slice. This row assumes at most 90 meetings.
        QTest::newRow("past the end") << "limit=30&offset=90" << 0 << 0;
        // Without parameters, offset 0 and the endpoint's default limit apply, which assumes at
        // least that many meetings exist.
        QTest::newRow("defaults") << "" << 0 << int(MeetingEndpoints::kDefaultLimit);
    }

    void userMeetingsArePaged()
    {
        QFETCH(QString, query);
        QFETCH(int, first);
        QFETCH(int, count);
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        // The reference list gives no offset, relying on the default of 0 shown by the last row. A
        // limit of 100 covers every meeting.
        const QStringList all = jsonTexts(backend.http().get(QStringLiteral("/meeting/user?limit=100"), admin.accessToken).array(), "id");

        const HttpReply page = backend.http().get(QStringLiteral("/meeting/user?") + query, admin.accessToken);
        QCOMPARE(page.status, 200);
        QCOMPARE(jsonTexts(page.array(), "id"), all.mid(first, count));
    }

    void eachUserListsOnlyTheOwnMeetings()
    {
        TestBackend backend;
        const auto user = backend.signIn().signIn(TestBackend::kPlainUser);
        // A sign-in with an unknown domain still gets a session, and its empty list is 200 with an
        // empty array, not 404.
        const auto newcomer = backend.signIn().signIn(QStringLiteral("new.hire@nowhere.example"));
        const QJsonArray meetings = backend.http().get(QStringLiteral("/meeting/user?limit=30&offset=0"), user.accessToken).array();
        QCOMPARE(meetings.size(), 1);
        QCOMPARE(jsonText(meetings.first().toObject(), "meeting_title"), QStringLiteral("Intro call with Brightwave Health"));
        const HttpReply none = backend.http().get(QStringLiteral("/meeting/user?limit=30&offset=0"), newcomer.accessToken);
        QCOMPARE(none.status, 200);
        QCOMPARE(none.array(), QJsonArray());
    }

    void meetingIsReadWithinTheCompanyOnly()
    {
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const auto colleague = backend.signIn().signIn(TestBackend::kPlainUser);
        const auto outsider = backend.signIn().signIn(TestBackend::kEnterpriseAdmin);
        // limit=1 yields the admin's newest meeting.
        const QJsonObject own = backend.http().get(QStringLiteral("/meeting/user?limit=1"), admin.accessToken).array().first().toObject();
        const QString outsiderMeeting =
            jsonText(backend.http().get(QStringLiteral("/meeting/user"), outsider.accessToken).array().first().toObject(), "id");
        QVERIFY(!outsiderMeeting.isEmpty());

        const HttpReply byId = backend.http().get(QStringLiteral("/meeting/") + jsonText(own, "id"), admin.accessToken);
        QCOMPARE(byId.status, 200);
        QCOMPARE(byId.object(), own);
        // An upper-case copy of the id finds the same meeting.
        QCOMPARE(backend.http().get(QStringLiteral("/meeting/") + jsonText(own, "id").toUpper(), admin.accessToken).object(), own);
        // Listing shows only the user's own meetings, but reading by id is open to anyone in the
        // owner's company.
        QCOMPARE(backend.http().get(QStringLiteral("/meeting/") + jsonText(own, "id"), colleague.accessToken).status, 200);

        for (const auto &session : {admin, colleague}) {
            const HttpReply foreign = backend.http().get(QStringLiteral("/meeting/") + outsiderMeeting, session.accessToken);
            QCOMPARE(foreign.status, 404);
            // The 404 body must not repeat the requested id.
            QVERIFY(!foreign.body.contains(outsiderMeeting.toUtf8()));
        }
        QCOMPARE(backend.http().get(QStringLiteral("/meeting/") + jsonText(own, "id"), outsider.accessToken).status, 404);
        // A well-formed but unused UUID gets the same 404 as another company's meeting.
        QCOMPARE(backend.http()
                     .get(QStringLiteral("/meeting/") + QUuid::createUuid().toString(QUuid::WithoutBraces), admin.accessToken)
                     .status,
                 404);
    }

    // The record is written from stored text: every character comes back as it was stored,
    // the customer domains in their order.
    void aStoredMeetingComesBackExactly()
    {
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const QJsonObject user = admin.reply.value(QLatin1String("user")).toObject();
        // Characters JSON must escape or carry exactly: quote, backslash, tab, line feed, the
        // control characters U+0001 and U+001F, a non-ASCII letter, a character outside the Basic
        // Multilingual Plane, a closing script tag, and U+2028.
        const QString awkward =
            QStringLiteral("Quote \" backslash \\ tab \t line\nfeed \x01 \x1f é 😀 </script> \u2028");
        // One day plus 123 ms after the backend's clock. The extra milliseconds check that the
        // timestamp keeps them, and the future start makes this the newest meeting, so limit=1
        // returns it below.
        const qint64 start = backend.clock().now().toMSecsSinceEpoch() + 24 * 60 * 60 * 1000 + 123;
        const QJsonArray transcript{QJsonObject{{QStringLiteral("speaker"), awkward},
                                                {QStringLiteral("text"), awkward},
                                                {QStringLiteral("timestamp"), WireFormat::timestamp(start)}}};
        const QJsonArray logs{QJsonObject{{QStringLiteral("timestamp"), WireFormat::timestamp(start + 60'000)}}};
        const QJsonObject analysis{{QStringLiteral("discovered_knowledge_gaps"), QJsonArray{awkward}},
                                   {QStringLiteral("discovered_new_knowledge_items"), QJsonArray()}};
        const QJsonObject event{{QStringLiteral("event_id"), QStringLiteral("evt-1")},
                                {QStringLiteral("title"), awkward},
                                {QStringLiteral("is_external_meeting"), true}};
        // Deliberately unsorted, because the record must keep this order.
        const QStringList domains{QStringLiteral("zeta.example"), QStringLiteral("alpha.example"),
                                  QStringLiteral("mid.example")};
        QString id;
        {
            const Database database(backend.databaseFile());
            // Returns the new meeting's id, which the reads below use.
            id = MeetingStore(database).add({jsonText(user, "company_id"), jsonText(user, "id"), awkward,
                                             QStringLiteral("zoom"), start, start + 1800'000, domains, transcript, logs,
                                             QStringLiteral("discovery"), awkward, analysis, event});
        }
        // The expected record adds an owner object built from the signed-in user's own fields;
        // everything else is what was stored.
        const QJsonObject expected{
            {QStringLiteral("id"), id},
            {QStringLiteral("company_id"), jsonText(user, "company_id")},
            {QStringLiteral("user_id"), jsonText(user, "id")},
            {QStringLiteral("meeting_owner"), QJsonObject{{QStringLiteral("id"), jsonText(user, "id")},
                                                          {QStringLiteral("email"), jsonText(user, "email")},
                                                          {QStringLiteral("first_name"), jsonText(user, "first_name")},
                                                          {QStringLiteral("last_name"), jsonText(user, "last_name")}}},
            {QStringLiteral("meeting_customer_domains"), QJsonArray::fromStringList(domains)},
            {QStringLiteral("meeting_title"), awkward},
            {QStringLiteral("meeting_application"), QStringLiteral("zoom")},
            {QStringLiteral("start_timestamp_utc"), WireFormat::timestamp(start)},
            {QStringLiteral("end_timestamp_utc"), WireFormat::timestamp(start + 1800'000)},
            {QStringLiteral("transcript"), transcript},
            {QStringLiteral("instant_answer_logs"), logs},
            {QStringLiteral("meeting_type"), QStringLiteral("discovery")},
            {QStringLiteral("meeting_notes"), awkward},
            {QStringLiteral("knowledge_analysis"), analysis},
            {QStringLiteral("calendar_event"), event},
        };

        const HttpReply byId = backend.http().get(QStringLiteral("/meeting/") + id, admin.accessToken);
        QCOMPARE(byId.status, 200);
        // The header must be exactly this value, with no charset parameter.
        QCOMPARE(byId.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(byId.object(), expected);
        const HttpReply list = backend.http().get(QStringLiteral("/meeting/user?limit=1"), admin.accessToken);
        QCOMPARE(list.array(), QJsonArray{expected});
    }

    // A path matches a route to its very end: a final line feed is not the end.
    void pathsAreMatchedToTheirVeryEnd()
    {
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        // The same token gets 200 on the plain path, so the 404 below comes only from the trailing
        // percent-encoded character.
        QCOMPARE(backend.http().get(QStringLiteral("/auth/verify"), admin.accessToken).status, 200);
        QCOMPARE(backend.http().get(QStringLiteral("/auth/verify%0A"), admin.accessToken).status, 404);
    }

    void previousMeetingsWithACustomer_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QStringList>("titles"); // among the notes
        QTest::addColumn<bool>("found");
        const QStringList acme{QStringLiteral("Acme Logistics – pilot scope and pricing"),
                               QStringLiteral("Discovery call with Acme Logistics")};
        // The admin and a colleague in the same company both see the company's notes with this
        // customer.
        QTest::newRow("admin") << TestBackend::kAdmin << "acme-logistics.example" << acme << true;
        QTest::newRow("colleague sees the company's") << TestBackend::kPlainUser << "acme-logistics.example" << acme
                                                       << true;
        // Domains are matched regardless of case.
        QTest::newRow("domain in another case") << TestBackend::kAdmin << "ACME-Logistics.example" << acme << true;
        // This customer's meetings belong to another company, so the admin gets an empty list.
        QTest::newRow("another company's customer") << TestBackend::kAdmin << "initech.example" << QStringList() << false;
        QTest::newRow("not our customer") << TestBackend::kEnterpriseAdmin << "acme-logistics.example" << QStringList()
                                          << false;
        // A domain containing quote characters is still answered 200 with an empty list, not an
        // error.
        QTest::newRow("quote in the domain") << TestBackend::kAdmin << "acme' OR '1'='1" << QStringList() << false;
    }

    void previousMeetingsWithACustomer()
    {
        QFETCH(QString, email);
        QFETCH(QString, domain);
        QFETCH(QStringList, titles);
        QFETCH(bool, found);
        TestBackend backend;
        const auto session = backend.signIn().signIn(email);
        // The admin session reads each listed meeting below. Rows with no results never reach that
        // loop.
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);

        // Percent-encoding keeps quotes, spaces and equals signs in the domain from splitting the
        // query.
        const HttpReply reply = backend.http().get(
            QStringLiteral("/meeting/previous-meetings-with-customer?company_domain=") +
                QString::fromLatin1(QUrl::toPercentEncoding(domain)),
            session.accessToken);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.array().isEmpty(), !found);
        const QStringList listed = jsonTexts(reply.array(), "meeting_title");
        for (const QString &title : titles)
            QVERIFY2(listed.contains(title), qPrintable(title));
        QString previousStart = QStringLiteral("9999");
        for (const QJsonValue &value : reply.array()) {
            const QJsonObject note = value.toObject();
            QVERIFY(!QUuid::fromString(jsonText(note, "meeting_id")).isNull());
            QVERIFY(isWireTimestamp(jsonText(note, "start_timestamp_utc")));
            // Notes may share a start time, so equal values are allowed here, unlike the strict
            // check on the user's list.
            QVERIFY(jsonText(note, "start_timestamp_utc") <= previousStart);
            previousStart = jsonText(note, "start_timestamp_utc");
            QVERIFY(note.value(QLatin1String("meeting_notes")).isString());
            QVERIFY(note.value(QLatin1String("meeting_type")).isString());
            // Every note is of a meeting with that customer.
            const QJsonObject meeting =
                backend.http().get(QStringLiteral("/meeting/") + jsonText(note, "meeting_id"), admin.accessToken).object();
            // Stored customer domains are lower case, so the queried domain is lowered before
            // comparing.
            QVERIFY(meeting.value(QLatin1String("meeting_customer_domains"))
                        .toArray()
                        .contains(QJsonValue(domain.toLower())));
        }
    }

    void malformedQueriesGetTheValidationBody_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("location");
        // The location is the comma-separated path of the offending field, as
        // expectValidationError takes it. limit=1..100 and offset of 0 or more are accepted, as
        // the next rows show.
        QTest::newRow("limit not a number") << "/meeting/user?limit=ten&offset=0" << "int_parsing" << "query,limit";
        QTest::newRow("limit zero") << "/meeting/user?limit=0&offset=0" << "greater_than_equal" << "query,limit";
        QTest::newRow("limit too large") << "/meeting/user?limit=101&offset=0" << "less_than_equal" << "query,limit";
        QTest::newRow("negative offset") << "/meeting/user?limit=30&offset=-1" << "greater_than_equal" << "query,offset";
        // A missing domain and an empty one produce different error types.
        QTest::newRow("no domain") << "/meeting/previous-meetings-with-customer" << "missing" << "query,company_domain";
        QTest::newRow("empty domain") << "/meeting/previous-meetings-with-customer?company_domain="
                                      << "string_too_short" << "query,company_domain";
        // Any text after /meeting/ is read as a meeting id, so a word fails UUID parsing.
        QTest::newRow("meeting id not a UUID") << "/meeting/latest" << "uuid_parsing" << "path,meeting_id";
        // The UUID itself is valid, and only the trailing percent-encoded line feed makes parsing
        // fail.
        QTest::newRow("meeting id with a final line feed")
            << "/meeting/0F6A7E0C-3B7D-4E51-9A8C-2D3F4B5A6C7D%0A" << "uuid_parsing" << "path,meeting_id";
    }

    void malformedQueriesGetTheValidationBody()
    {
        QFETCH(QString, path);
        QFETCH(QString, type);
        QFETCH(QString, location);
        TestBackend backend;
        const auto session = backend.signIn().signIn(TestBackend::kAdmin);

        // A single helper checks the status and body shape and compares the error's type and
        // location.
        expectValidationError(backend.http().get(path, session.accessToken), type, location);
    }
};

// The .moc include is needed because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestBackendMeetings)
#include "tst_backend_meetings.moc"
