// Calendar event records, stored meeting records and previous-meeting notes.
#include "api/calendar_event.h"
#include "api/calendar_status_response.h"
#include "api/create_manual_calendar_event_body.h"
#include "api/meeting.h"
#include "api/previous_meeting_note.h"
#include "support/api_fixture.h"
#include "support/decode_outcome.h"

#include <QtTest>

#include <ctime>

namespace {

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

// The first meeting of the fixture page as an object, with one key replaced or removed.
QByteArray meetingWith(const QString &key, const std::optional<QJsonValue> &value)
{
    QJsonObject meeting = QJsonDocument::fromJson(apiFixture(QStringLiteral("meetings_page.json"))).array().at(0).toObject();
    if (value)
        meeting.insert(key, *value);
    else
        meeting.remove(key);
    return QJsonDocument(meeting).toJson();
}

const QByteArray kMinimalEvent =
    R"({"event_id": "e1", "event_title": "T", "meeting_app": "zoom", "is_external_meeting": false)";

} // namespace

class MeetingRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void calendarEventDecoding_data();
    void calendarEventDecoding();
    void upcomingMeetingsFixture();
    void calendarStatus();
    void manualEventBody();
    void meetingDecoding_data();
    void meetingDecoding();
    void meetingsPageFixture();
    void freshIdentifiers();
    void transcriptItemEncoding();
    void durations_data();
    void durations();
    void timeRange();
    void previousMeetingNotes();
};

void MeetingRecordsTest::initTestCase()
{
    qputenv("TZ", "UTC");
    tzset();
}

void MeetingRecordsTest::calendarEventDecoding_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");

    QTest::newRow("minimal") << kMinimalEvent + "}" << QString();
    QTest::newRow("null start") << kMinimalEvent + R"(, "start_timestamp_utc": null})" << QString();
    QTest::newRow("missing title")
        << QByteArray(R"({"event_id": "e1", "meeting_app": "zoom", "is_external_meeting": false})")
        << "Key not found at event_title";
    QTest::newRow("null external")
        << QByteArray(R"({"event_id": "e1", "event_title": "T", "meeting_app": "zoom", "is_external_meeting": null})")
        << "Value not found at is_external_meeting: expected a value";
    QTest::newRow("platform other case")
        << QByteArray(R"({"event_id": "e1", "event_title": "T", "meeting_app": "Zoom", "is_external_meeting": false})")
        << "Data corrupted at meeting_app: not one of the accepted values";
    QTest::newRow("unreadable start") << kMinimalEvent + R"(, "start_timestamp_utc": "15/03/2026 09:30"})"
                                      << "Data corrupted at start_timestamp_utc: not a date in a supported format";
    QTest::newRow("attendee not an object") << kMinimalEvent + R"(, "meeting_attendees": ["ana@x.io"]})"
                                            << "Type mismatch at meeting_attendees[0]: expected an object";
}

void MeetingRecordsTest::calendarEventDecoding()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    const DecodeOutcome<CalendarEvent> outcome = decodeOutcome<CalendarEvent>(json);
    QCOMPARE(outcome.error, error);
    if (!outcome.value)
        return;
    const CalendarEvent &event = *outcome.value;
    QCOMPARE(event.eventId, QStringLiteral("e1"));
    QCOMPARE(event.meetingApp, MeetingPlatform::zoom);
    QVERIFY(!event.eventDescription && !event.startTimestampUtc && !event.endTimestampUtc && !event.meetingUrl
            && !event.meetingId && !event.meetingAttendees && !event.joinMeetingHref);
}

void MeetingRecordsTest::upcomingMeetingsFixture()
{
    const QList<CalendarEvent> events = JsonReader::parse(apiFixture(QStringLiteral("upcoming_meetings.json"))).decode<QList<CalendarEvent>>();
    QCOMPARE(events.size(), 2);
    const CalendarEvent &call = events.at(0);
    QCOMPARE(call.startTimestampUtc, utc(2026, 3, 15, 9, 30));
    QCOMPARE(call.meetingApp, MeetingPlatform::googleMeet);
    QVERIFY(call.isExternalMeeting);
    QCOMPARE(call.meetingAttendees->size(), 3);
    QCOMPARE(call.meetingAttendees->at(0).displayName, QStringLiteral("Ana López"));
    QVERIFY(!call.meetingAttendees->at(1).displayName);
    QVERIFY(!call.meetingAttendees->at(2).email && !call.meetingAttendees->at(2).displayName);
    const CalendarEvent &standUp = events.at(1);
    QVERIFY(!standUp.meetingAttendees && !standUp.endTimestampUtc && !standUp.eventDescription);
    QCOMPARE(standUp.startTimestampUtc, utc(2026, 3, 15, 11));

    const CalendarEvent empty = JsonReader::parse(kMinimalEvent + R"(, "meeting_attendees": []})").decode<CalendarEvent>();
    QVERIFY(empty.meetingAttendees && empty.meetingAttendees->isEmpty());

    // One event that fails makes the whole list fail.
    QByteArray broken = apiFixture(QStringLiteral("upcoming_meetings.json"));
    broken.replace("\"meeting_app\": \"other\"", "\"meeting_app\": \"webex\"");
    try {
        JsonReader::parse(broken).decode<QList<CalendarEvent>>();
        QFAIL("decoded");
    } catch (const DecodingError &error) {
        QCOMPARE(error.codingPath(), QStringLiteral("[1].meeting_app"));
    }
}

void MeetingRecordsTest::calendarStatus()
{
    QCOMPARE(JsonReader::parse(R"({"has_access": false})").decode<CalendarStatusResponse>().hasAccess, false);
    QVERIFY_THROWS_EXCEPTION(DecodingError, JsonReader::parse("{}").decode<CalendarStatusResponse>());
}

void MeetingRecordsTest::manualEventBody()
{
    CreateManualCalendarEventBody body;
    body.eventTitle = QStringLiteral("Call");
    body.startTimestampUtc = utc(2026, 3, 15, 9, 30, 0, 1);
    body.endTimestampUtc = utc(2026, 3, 15, 10);
    QCOMPARE(toJsonValue(body), QJsonValue(QJsonObject{{QStringLiteral("event_title"), QStringLiteral("Call")},
                                                       {QStringLiteral("start_timestamp_utc"), QStringLiteral("2026-03-15T09:30:00.001Z")},
                                                       {QStringLiteral("end_timestamp_utc"), QStringLiteral("2026-03-15T10:00:00.000Z")},
                                                       {QStringLiteral("meeting_attendees"), QJsonArray()}}));
    body.meetingAttendees = {{QStringLiteral("Ana"), std::nullopt}, {QStringLiteral("Bo"), QStringLiteral("bo@x.io")}};
    QCOMPARE(toJsonValue(body).toObject().value(QStringLiteral("meeting_attendees")).toArray(),
             (QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Ana")}},
                         QJsonObject{{QStringLiteral("name"), QStringLiteral("Bo")}, {QStringLiteral("email"), QStringLiteral("bo@x.io")}}}));
    // The body goes out with its keys in the documented order, not sorted.
    QCOMPARE(toJsonText(body), QByteArray(R"({"event_title":"Call","start_timestamp_utc":"2026-03-15T09:30:00.001Z",)"
                                          R"("end_timestamp_utc":"2026-03-15T10:00:00.000Z","meeting_attendees":)"
                                          R"([{"name":"Ana"},{"name":"Bo","email":"bo@x.io"}]})"));
}

void MeetingRecordsTest::meetingDecoding_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");

    QTest::newRow("complete") << meetingWith(QStringLiteral("unused"), std::nullopt) << QString();
    QTest::newRow("no calendar event") << meetingWith(QStringLiteral("calendar_event"), std::nullopt) << QString();
    QTest::newRow("null calendar event") << meetingWith(QStringLiteral("calendar_event"), QJsonValue()) << QString();
    QTest::newRow("null prep id") << meetingWith(QStringLiteral("meeting_prep_id"), QJsonValue()) << QString();
    QTest::newRow("no knowledge analysis") << meetingWith(QStringLiteral("knowledge_analysis"), std::nullopt)
                                           << "Key not found at knowledge_analysis";
    QTest::newRow("null knowledge analysis") << meetingWith(QStringLiteral("knowledge_analysis"), QJsonValue())
                                             << "Value not found at knowledge_analysis: expected a value";
    QTest::newRow("analysis without items")
        << meetingWith(QStringLiteral("knowledge_analysis"), QJsonObject{{QStringLiteral("discovered_knowledge_gaps"), QJsonArray()}})
        << "Key not found at knowledge_analysis.discovered_new_knowledge_items";
    QTest::newRow("webex") << meetingWith(QStringLiteral("meeting_application"), QStringLiteral("webex"))
                           << "Data corrupted at meeting_application: not one of the accepted values";
    QTest::newRow("owner without email")
        << meetingWith(QStringLiteral("meeting_owner"), QJsonObject{{QStringLiteral("id"), QStringLiteral("a1c3e5f7-2b4d-4f6a-8c0e-1d3f5a7b9c2e")}})
        << "Key not found at meeting_owner.email";
    QTest::newRow("transcript line without timestamp")
        << meetingWith(QStringLiteral("transcript"), QJsonArray{QJsonObject{{QStringLiteral("speaker"), QStringLiteral("You")},
                                                                            {QStringLiteral("text"), QStringLiteral("Hi")}}})
        << "Key not found at transcript[0].timestamp";
    QTest::newRow("bad prep id") << meetingWith(QStringLiteral("meeting_prep_id"), QStringLiteral("prep-1"))
                                 << "Data corrupted at meeting_prep_id: not a UUID";
}

void MeetingRecordsTest::meetingDecoding()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    const DecodeOutcome<Meeting> outcome = decodeOutcome<Meeting>(json);
    QCOMPARE(outcome.error, error);
    if (!outcome.value)
        return;
    const Meeting &meeting = *outcome.value;
    QCOMPARE(meeting.id, QUuid::fromString(QLatin1String("5d0c2b7a-8e1f-4c3d-9a6b-2f4e8c1a9b70")));
}

void MeetingRecordsTest::meetingsPageFixture()
{
    const QList<Meeting> meetings = JsonReader::parse(apiFixture(QStringLiteral("meetings_page.json"))).decode<QList<Meeting>>();
    QCOMPARE(meetings.size(), 2);
    const Meeting &first = meetings.at(0);
    QCOMPARE(first.meetingOwner.lastName, QStringLiteral("López"));
    QCOMPARE(first.calendarEvent->eventId, QStringLiteral("7t1q0c9v3m2k8h5d4s6b_20260315T093000Z"));
    QCOMPARE(first.meetingCustomerDomains, QStringList{QStringLiteral("contoso.example")});
    QCOMPARE(first.transcript.size(), 2);
    QCOMPARE(first.transcript.at(1).timestamp, utc(2026, 3, 15, 9, 30, 9));
    QCOMPARE(first.instantAnswerLogs.at(0).timestamp, utc(2026, 3, 15, 9, 41, 0, 500));
    QCOMPARE(first.knowledgeAnalysis.discoveredNewKnowledgeItems.at(0).content, QStringLiteral("Contoso uses Okta."));
    const Meeting &second = meetings.at(1);
    QVERIFY(!second.calendarEvent && !second.meetingPrepId && !second.meetingOwner.firstName);
    QVERIFY(second.meetingType.isEmpty() && second.transcript.isEmpty());

    try {
        JsonReader::parse(apiFixture(QStringLiteral("meetings_unknown_platform.json"))).decode<QList<Meeting>>();
        QFAIL("decoded");
    } catch (const DecodingError &error) {
        QCOMPARE(error.description(), QStringLiteral("Data corrupted at [1].meeting_application: not one of the accepted values"));
    }

    // Encoding leaves out the absent optionals and writes UUIDs in upper case.
    const QJsonObject written = toJsonValue(second).toObject();
    QVERIFY(!written.contains(QStringLiteral("calendar_event")) && !written.contains(QStringLiteral("meeting_prep_id")));
    QCOMPARE(written.value(QStringLiteral("id")).toString(), QStringLiteral("6E1D3C8B-9F20-4D4E-8B7C-3A5F9D2B0C81"));
    QCOMPARE(JsonReader(written).decode<Meeting>().endTimestampUtc, second.endTimestampUtc);
}

void MeetingRecordsTest::freshIdentifiers()
{
    const QByteArray page = apiFixture(QStringLiteral("meetings_page.json"));
    const Meeting a = JsonReader::parse(page).decode<QList<Meeting>>().at(0);
    const Meeting b = JsonReader::parse(page).decode<QList<Meeting>>().at(0);
    QCOMPARE(a.id, b.id);
    QVERIFY(a.transcript.at(0).id != b.transcript.at(0).id);
    QVERIFY(a.instantAnswerLogs.at(0).id != b.instantAnswerLogs.at(0).id);
    QVERIFY(a.knowledgeAnalysis.discoveredNewKnowledgeItems.at(0).id != b.knowledgeAnalysis.discoveredNewKnowledgeItems.at(0).id);
    QCOMPARE(a.calendarEvent->eventId, b.calendarEvent->eventId);
    QVERIFY(a.calendarEvent->id != b.calendarEvent->id);
}

void MeetingRecordsTest::transcriptItemEncoding()
{
    TranscriptItem item;
    item.speaker = QStringLiteral("You");
    item.text = QStringLiteral("Hello");
    item.timestamp = utc(2026, 3, 15, 9, 30, 5, 120);
    QCOMPARE(toJsonText(item), QByteArray(R"({"speaker":"You","text":"Hello","timestamp":"2026-03-15T09:30:05.120Z"})"));
    QVERIFY(TranscriptItem().id != TranscriptItem().id);
}

void MeetingRecordsTest::durations_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("0 s") << qint64(0) << "0m";
    QTest::newRow("59 min 59 s") << qint64(59 * 60 + 59) << "59m";
    QTest::newRow("60 min") << qint64(3600) << "1h 0m";
    QTest::newRow("125 min") << qint64(125 * 60) << "2h 5m";
    QTest::newRow("61 min 59 s") << qint64(61 * 60 + 59) << "1h 1m";
    QTest::newRow("45 min") << qint64(45 * 60) << "45m";
    QTest::newRow("end 30 s before the start") << qint64(-30) << "0m";
    QTest::newRow("end 30 min before the start") << qint64(-30 * 60) << "-30m";
    QTest::newRow("end 90 min before the start") << qint64(-90 * 60) << "-90m";
    QTest::newRow("end 125 min 30 s before the start") << qint64(-(125 * 60 + 30)) << "-125m";
}

void MeetingRecordsTest::durations()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    Meeting meeting;
    meeting.startTimestampUtc = utc(2026, 3, 15, 9, 30);
    meeting.endTimestampUtc = meeting.startTimestampUtc.addSecs(seconds);
    QCOMPARE(meeting.formattedDuration(), text);
}

void MeetingRecordsTest::timeRange()
{
    Meeting meeting;
    meeting.startTimestampUtc = utc(2026, 3, 15, 9, 30);
    meeting.endTimestampUtc = utc(2026, 3, 15, 10, 15);
    QCOMPARE(meeting.formattedTimeRange(QLocale(QLocale::English, QLocale::UnitedKingdom)), QStringLiteral("09:30 – 10:15"));
}

void MeetingRecordsTest::previousMeetingNotes()
{
    const QList<PreviousMeetingNote> notes =
        JsonReader::parse(apiFixture(QStringLiteral("previous_meetings.json"))).decode<QList<PreviousMeetingNote>>();
    QCOMPARE(notes.size(), 1);
    QCOMPARE(notes.at(0).startTimestampUtc, utc(2026, 3, 15, 9, 30));
    PreviousMeetingNote other = notes.at(0);
    other.meetingTitle = QStringLiteral("Another title");
    QVERIFY(other == notes.at(0));
    other.meetingId = QUuid::createUuid();
    QVERIFY(!(other == notes.at(0)));
    QVERIFY_THROWS_EXCEPTION(DecodingError, JsonReader::parse(R"([{"meeting_id": "5d0c2b7a-8e1f-4c3d-9a6b-2f4e8c1a9b70"}])")
                                                .decode<QList<PreviousMeetingNote>>());
}

QTEST_GUILESS_MAIN(MeetingRecordsTest)
#include "tst_meeting_records.moc"
