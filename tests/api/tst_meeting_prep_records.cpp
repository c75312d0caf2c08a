// The meeting-preparation records' strict decoding and the preparation client.
#include "api/api_error.h"
#include "api/meeting_prep_api_service.h"
#include "api/meeting_prep_data.h"
#include "support/decode_outcome.h"
#include "support/fake_authorization_source.h"
#include "support/fake_backend.h"
#include "support/task_runner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// A participant with every key filled in, the optional LinkedIn address and role included, so
// removing one key at a time tests each rule.
QJsonObject participant()
{
    return {
        {"participant_name", "Dana Whitfield"},
        {"participant_email", "dana@contoso.example"},
        {"participant_linkedin_url", "https://www.linkedin.com/in/dana"},
        {"participant_role", "VP Sales"},
        {"full_documentation", "Leads the buying committee."},
    };
}

// A company result with all of its optional members present and exactly one participant, which the
// path walker in changed reaches as element 0.
QJsonObject company()
{
    return {
        {"company_domain", "contoso.example"},
        {"company_official_name", "Contoso Ltd."},
        {"estimated_deal_status", "negotiation"},
        {"company_research_overview", "A maker of widgets."},
        {"participant_research", QJsonArray{participant()}},
        {"talking_points_and_tips", "- Ask about the rollout"},
        {"previous_meetings_summary", "Two calls so far."},
        {"company_research_detailed", "## Contoso"},
        {"notes_recap", "Pricing was discussed."},
    };
}

// A complete valid preparation; the start timestamp has a fraction and the end does not, so one
// decode covers both accepted forms.
QJsonObject prep()
{
    return {
        {"id", "0B7D4E21-9C3A-4D8E-8F90-123456789ABC"},
        {"company_id", "6F1C2A54-0B7D-4E21-9C3A-5D8E7F901234"},
        {"user_id", "5D0C2B7A-8E1F-4C3D-9A6B-2F4E8C1A9B70"},
        {"calendar_event_id", "evt-42"},
        {"is_being_created", false},
        {"meeting_metadata",
         QJsonObject{{"meeting_title", "Renewal"},
                     {"meeting_description", ""},
                     {"meeting_start_timestamp_utc", "2026-03-05T15:00:00.000Z"},
                     {"meeting_end_timestamp_utc", "2026-03-05T16:30:00Z"}}},
        {"company_specific_research_results", QJsonArray{company()}},
    };
}

// The preparation with one change made at a path of keys; a null QJsonValue of type Undefined removes it.
QByteArray changed(const QStringList &path, const QJsonValue &value)
{
    // The lambda is held in a std::function so it can call itself; at an array it steps into
    // element 0 without using up a path segment, so the path company_specific_research_results,
    // participant_research reaches the first company's participant list.
    std::function<QJsonValue(QJsonValue, int)> apply = [&](QJsonValue node, int depth) -> QJsonValue {
        if (node.isArray()) {
            QJsonArray array = node.toArray();
            array[0] = apply(array.at(0), depth);
            return array;
        }
        // QJsonObject and QJsonArray are values, so each level is copied, changed and put back on
        // the way up; a non-object node becomes an empty object here.
        QJsonObject object = node.toObject();
        const QString &key = path.at(depth);
        // At the last segment the key is removed or replaced; on the way there each object is
        // rebuilt with its changed child.
        if (depth + 1 == path.size()) {
            if (value.isUndefined())
                object.remove(key);
            else
                object.insert(key, value);
        } else {
            object.insert(key, apply(object.value(key), depth + 1));
        }
        return object;
    };
    // Starts from a fresh prep() on every call, so each row makes exactly one change to the full
    // preparation.
    return QJsonDocument(apply(prep(), 0).toObject()).toJson();
}

// Undefined marks removal; QJsonValue() is Null and is written as JSON null, so the rows can tell
// a missing member from a null one.
const QJsonValue kRemoved(QJsonValue::Undefined);

} // namespace

// Checks the preparation records' presence and type rules through decodeOutcome, and the service's
// request path, authorization and error mapping against a FakeBackend.
class MeetingPrepRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // On success the outcome's error is an empty string; the end time, written without a fraction,
    // decodes to 16:30 UTC.
    void fullPreparationDecodes()
    {
        const auto outcome = decodeOutcome<MeetingPrepData>(QJsonDocument(prep()).toJson());
        QCOMPARE(outcome.error, QString());
        const MeetingPrepData &data = *outcome.value;
        QCOMPARE(data.calendarEventId, QStringLiteral("evt-42"));
        QCOMPARE(data.meetingMetadata->meetingEndTimestampUtc, QDateTime(QDate(2026, 3, 5), QTime(16, 30), Qt::UTC));
        const LLMResearchResultForCompany &research = data.companySpecificResearchResults->at(0);
        QCOMPARE(research.talkingPointsAndTips, std::optional<QString>(QStringLiteral("- Ask about the rollout")));
        QCOMPARE(research.previousMeetingsSummary, std::optional<QString>(QStringLiteral("Two calls so far.")));
        QCOMPARE(research.participantResearch.at(0).participantRole, std::optional<QString>(QStringLiteral("VP Sales")));
    }

    // Every presence rule: which changes still decode, and what they give.
    void presenceRules_data()
    {
        // Each row gives a path of keys, the value to put there (kRemoved, null or a replacement)
        // and whether the changed preparation must still decode.
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("decodes");
        const QStringList research{"company_specific_research_results"};
        const QStringList people = research + QStringList{"participant_research"};

        // Metadata and results are optional at the top level: missing or null decodes, but results
        // that are not an array fail.
        QTest::newRow("metadata missing") << QStringList{"meeting_metadata"} << kRemoved << true;
        QTest::newRow("metadata null") << QStringList{"meeting_metadata"} << QJsonValue() << true;
        QTest::newRow("results missing") << research << kRemoved << true;
        QTest::newRow("results null") << research << QJsonValue() << true;
        QTest::newRow("results empty") << research << QJsonValue(QJsonArray()) << true;
        QTest::newRow("results not a list") << research << QJsonValue("none") << false;
        // The ids, the event id and the creation flag are required and strictly typed: the string
        // "true" is not a bool and 42 is not a string.
        QTest::newRow("id missing") << QStringList{"id"} << kRemoved << false;
        QTest::newRow("id not a UUID") << QStringList{"id"} << QJsonValue("0B7D4E21") << false;
        QTest::newRow("user id null") << QStringList{"user_id"} << QJsonValue() << false;
        QTest::newRow("event id a number") << QStringList{"calendar_event_id"} << QJsonValue(42) << false;
        QTest::newRow("being created missing") << QStringList{"is_being_created"} << kRemoved << false;
        QTest::newRow("being created as text") << QStringList{"is_being_created"} << QJsonValue("true") << false;
        QTest::newRow("metadata without title") << QStringList{"meeting_metadata", "meeting_title"} << kRemoved << false;
        QTest::newRow("metadata bad date") << QStringList{"meeting_metadata", "meeting_start_timestamp_utc"}
                                           << QJsonValue("yesterday") << false;
        // The four optional company members may each be left out; the five in the next loop are
        // required, and participant_research may be empty but not null.
        for (const char *key : {"estimated_deal_status", "talking_points_and_tips", "previous_meetings_summary", "notes_recap"})
            QTest::newRow(qPrintable(QStringLiteral("company without ") + key)) << research + QStringList{key} << kRemoved << true;
        QTest::newRow("deal status a number") << research + QStringList{"estimated_deal_status"} << QJsonValue(3) << false;
        for (const char *key : {"company_domain", "company_official_name", "company_research_overview", "participant_research",
                                "company_research_detailed"})
            QTest::newRow(qPrintable(QStringLiteral("company without ") + key)) << research + QStringList{key} << kRemoved << false;
        QTest::newRow("participants null") << people << QJsonValue() << false;
        QTest::newRow("participants empty") << people << QJsonValue(QJsonArray()) << true;
        // A participant needs a name, an e-mail and documentation; the LinkedIn address and role
        // may be missing, and a null role is accepted as well.
        QTest::newRow("participant without address and role")
            << people << QJsonValue(QJsonArray{QJsonObject{{"participant_name", "Ana"},
                                                            {"participant_email", "ana@contoso.example"},
                                                            {"full_documentation", ""}}})
            << true;
        QTest::newRow("participant without e-mail")
            << people << QJsonValue(QJsonArray{QJsonObject{{"participant_name", "Ana"}, {"full_documentation", ""}}}) << false;
        QTest::newRow("participant role null")
            << people << QJsonValue(QJsonArray{QJsonObject{{"participant_name", "Ana"},
                                                            {"participant_email", "a@b.example"},
                                                            {"participant_role", QJsonValue()},
                                                            {"full_documentation", ""}}})
            << true;
    }

    // The value and the error must agree: a value with an empty error, or no value with a
    // non-empty one.
    void presenceRules()
    {
        QFETCH(QStringList, path);
        QFETCH(QJsonValue, value);
        QFETCH(bool, decodes);
        const auto outcome = decodeOutcome<MeetingPrepData>(changed(path, value));
        QCOMPARE(outcome.value.has_value(), decodes);
        QCOMPARE(outcome.error.isEmpty(), decodes);
        if (!decodes)
            return;
        // A missing or null optional member is absent; an empty list is present and empty.
        const QString &key = path.constLast();
        // A missing or null metadata object leaves the member absent.
        if (key == QLatin1String("meeting_metadata"))
            QVERIFY(!outcome.value->meetingMetadata);
        // Results are present only when the row put an array there, so an empty array gives a
        // present empty list, while null or missing gives none.
        if (key == QLatin1String("company_specific_research_results"))
            QCOMPARE(outcome.value->companySpecificResearchResults.has_value(), value.isArray());
        // Only the four optional company members reach here: a two-key removal of a required
        // member fails to decode and returns above.
        if (path.size() == 2 && value.isUndefined()) {
            const LLMResearchResultForCompany &research = outcome.value->companySpecificResearchResults->at(0);
            const std::optional<QString> member = key == QLatin1String("estimated_deal_status") ? research.estimatedDealStatus
                                                  : key == QLatin1String("talking_points_and_tips") ? research.talkingPointsAndTips
                                                  : key == QLatin1String("previous_meetings_summary") ? research.previousMeetingsSummary
                                                                                                      : research.notesRecap;
            QVERIFY(!member);
        }
    }

    // Every decode gives each research result and participant a fresh local id, yet equality
    // ignores those ids and compares the decoded content.
    void localIdentitiesAreNewAtEachDecodingAndTakeNoPartInEquality()
    {
        const QByteArray json = QJsonDocument(prep()).toJson();
        const MeetingPrepData first = *decodeOutcome<MeetingPrepData>(json).value;
        const MeetingPrepData second = *decodeOutcome<MeetingPrepData>(json).value;
        const LLMResearchResultForCompany &a = first.companySpecificResearchResults->at(0);
        const LLMResearchResultForCompany &b = second.companySpecificResearchResults->at(0);
        QVERIFY(a.id != b.id);
        QVERIFY(a == b);
        QVERIFY(a.participantResearch.at(0).id != b.participantResearch.at(0).id);
        QVERIFY(a.participantResearch.at(0) == b.participantResearch.at(0));

        // Preparations are equal by their id alone.
        MeetingPrepData other = first;
        // A preparation compares by id alone, so changing the flag and dropping the results still
        // leaves it equal, while a new id makes it differ.
        other.isBeingCreated = true;
        other.companySpecificResearchResults.reset();
        QVERIFY(other == first);
        other.id = QUuid::createUuid();
        QVERIFY(!(other == first));
    }

    // The event identifier is one path segment whatever it holds.
    void eventIdentifierIsOnePathSegment_data()
    {
        // The event id is percent-encoded into one path segment: / becomes %2F, ? %3F, = %3D and @
        // %40, so nothing of it turns into extra segments or a query.
        QTest::addColumn<QString>("eventId");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "evt-42" << "/meeting-prep/evt-42";
        QTest::newRow("slash") << "a/b" << "/meeting-prep/a%2Fb";
        QTest::newRow("question mark") << "a?x=1" << "/meeting-prep/a%3Fx%3D1";
        QTest::newRow("at sign of a calendar id") << "abc@google.com" << "/meeting-prep/abc%40google.com";
    }

    // The backend answers the expected path; success, the recorded path, an empty query and the
    // exact Authorization value of the source in scope are all checked.
    void eventIdentifierIsOnePathSegment()
    {
        QFETCH(QString, eventId);
        QFETCH(QString, path);
        FakeBackend backend;
        backend.setReply("GET", path, FakeReply::json(200, QJsonDocument(prep()).toJson()));
        FakeAuthorizationSource auth(QStringLiteral("Bearer t1"));
        MeetingPrepAPIService service(backend.baseURL());
        const auto outcome = TestTasks::run(service.fetchMeetingPrep(eventId));
        QVERIFY(outcome.succeeded());
        QCOMPARE(backend.lastRequest().path, path);
        QCOMPARE(backend.lastRequest().query, QString());
        QCOMPARE(backend.lastRequest().header("Authorization"), QByteArray("Bearer t1"));
    }

    // A source with no token gives unauthorized before anything is sent, so the backend records no
    // request.
    void signedOutOrBadAddressSendsNothing()
    {
        FakeBackend backend;
        FakeAuthorizationSource signedOut;
        MeetingPrepAPIService service(backend.baseURL());
        QCOMPARE(TestTasks::run(service.fetchMeetingPrep(QStringLiteral("evt-1"))).error<APIError>()->kind(),
                 APIError::Kind::unauthorized);
        QVERIFY(backend.requests().isEmpty());

        // A base address with a space cannot form a URL; the error names only the path it was
        // building, not the host.
        MeetingPrepAPIService bad(QStringLiteral("http://bad host"));
        QCOMPARE(TestTasks::run(bad.fetchMeetingPrep(QStringLiteral("evt-1"))).error<APIError>()->description(),
                 QStringLiteral("Invalid URL: /meeting-prep/evt-1"));
    }

    // A 404 with a message body maps to a client error that keeps its status code.
    void notFoundIsAClientError()
    {
        FakeBackend backend;
        backend.setReply("GET", QStringLiteral("/meeting-prep/evt-1"), FakeReply::json(404, QByteArray(R"({"message":"Calendar event not found"})")));
        FakeAuthorizationSource auth(QStringLiteral("Bearer t1"));
        MeetingPrepAPIService service(backend.baseURL());
        const auto error = TestTasks::run(service.fetchMeetingPrep(QStringLiteral("evt-1"))).error<APIError>();
        QCOMPARE(error->kind(), APIError::Kind::clientError);
        QCOMPARE(error->statusCode(), 404);
    }
};

// Runs with a QCoreApplication only; the service and the fake backend need no widgets.
QTEST_GUILESS_MAIN(MeetingPrepRecordsTest)
#include "tst_meeting_prep_records.moc"
