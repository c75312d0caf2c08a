/*
 * Takes live meetings from creation through delayed processing into notes. create stores a new
 * meeting, update replaces its transcript and end time, and requestProcessing schedules processing
 * after the configured delay. Due times are kept in LiveMeetingStore, not in memory. processDue
 * runs every meeting whose time has passed, and scheduleTimer then arms a single-shot timer for
 * the next due time, so reads, requests and the timer all work from the same stored state. process
 * reads the stored meeting back, builds a MeetingContext from it and stores the generated notes.
 */
#include "live_meetings.h"

#include "clock.h"
#include "linked_calendar_events.h"
#include "meeting_notes_generator.h"
#include "user_directory.h"
#include "wire_format.h"

#include <QJsonDocument>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// Joined with a space and trimmed, so a person without a last name gives just the first name, and
// one with neither name gives an empty string.
QString fullName(const LiveMeetingStore::Person &person)
{
    return QStringList{person.firstName, person.lastName}.join(u' ').trimmed();
}

// The stored meeting record, read back from its wire form.
std::optional<QJsonObject> storedMeeting(const MeetingStore &meetings, const QString &meetingId,
                                         const QString &companyId)
{
    const auto json = meetings.meeting(meetingId, companyId);
    if (!json)
        return std::nullopt;
    // Text that does not parse as a JSON object gives an empty object, not nullopt.
    return QJsonDocument::fromJson(*json).object();
}

} // namespace

LiveMeetings::LiveMeetings(const LiveMeetingStore &store, const MeetingStore &meetings, const UserDirectory &users,
                           const LinkedCalendarEvents &calendar, const Clock &clock, qint64 processingDelayMs,
                           QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_meetings(meetings)
    , m_users(users)
    , m_calendar(calendar)
    , m_clock(clock)
    , m_processingDelayMs(processingDelayMs)
{
    // Single-shot, because scheduleTimer re-arms it for the next due time after each run.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Exceptions are caught here so they are logged to stderr instead of leaving the timer's
        // slot.
        try {
            processDue();
        } catch (const std::exception &error) {
            std::fprintf(stderr, "Processing live meetings failed: %s\n", error.what());
        }
    });
    // Meetings that were waiting when the backend last stopped.
    processDue();
}

QString LiveMeetings::create(const QString &userId, const QString &companyId, const Start &start)
{
    std::optional<LinkedCalendarEvents::Linked> linked;
    // The calendar is consulted only when an event id was given, and the lookup may find nothing.
    if (start.calendarEventId)
        linked = m_calendar.find(userId, companyId, *start.calendarEventId);
    // Title precedence: the linked event's title, then the trimmed titleOrId, then the
    // application's name followed by " meeting", then plain "Meeting".
    QString title = linked ? linked->event.value(QStringLiteral("event_title")).toString() : QString();
    if (title.trimmed().isEmpty())
        title = start.titleOrId.value_or(QString()).trimmed();
    if (title.isEmpty()) {
        const QString application = MeetingNotesGenerator::applicationName(start.application);
        title = application.isEmpty() ? QStringLiteral("Meeting") : application + QStringLiteral(" meeting");
    }

    MeetingStore::NewMeeting meeting;
    meeting.companyId = companyId;
    meeting.userId = userId;
    meeting.title = title;
    meeting.application = start.application;
    // Start and end both begin at the start time; each update moves endMs forward.
    meeting.startMs = start.startedMs;
    meeting.endMs = start.startedMs;
    // An empty analysis is stored so the meeting can be listed before it is processed.
    meeting.knowledgeAnalysis = KnowledgeAnalysis().toJson();
    if (linked) {
        meeting.customerDomains = linked->customerDomains;
        meeting.calendarEvent = linked->event;
    }
    return m_store.create(meeting);
}

bool LiveMeetings::update(const QString &userId, const QString &companyId, const QString &meetingId,
                          const QJsonArray &transcript, const QJsonArray &answerLogs)
{
    // The state is looked up for this user and company only, so another user's meeting id gives
    // false.
    const auto state = m_store.state(meetingId, userId, companyId);
    if (!state)
        return false;
    const auto meeting = storedMeeting(m_meetings, meetingId, companyId);
    if (!meeting)
        return false;
    const qint64 nowMs = m_clock.now().toMSecsSinceEpoch();
    // The meeting lasts at least until the latest line and this update.
    qint64 endMs = qMax(nowMs, WireFormat::parseTimestamp(
                                   meeting->value(QStringLiteral("start_timestamp_utc")).toString()).value_or(nowMs));
    // Lines with no valid timestamp count as 0 and never lower the end.
    for (const TranscriptLine &line : TranscriptLine::listFromJson(transcript))
        endMs = qMax(endMs, line.timestampMs);
    m_store.replaceTranscript(meetingId, transcript, answerLogs, endMs);
    // Processed again after the reply, never within the update.
    if (*state == LiveMeetingStore::State::Processed) {
        m_store.scheduleProcessing(meetingId, nowMs + m_processingDelayMs);
        scheduleTimer();
    }
    return true;
}

std::optional<LiveMeetings::Status> LiveMeetings::requestProcessing(const QString &userId, const QString &companyId,
                                                                    const QString &meetingId)
{
    const auto state = m_store.state(meetingId, userId, companyId);
    if (!state)
        return std::nullopt;
    // Only a Live meeting is scheduled, so a repeated request does not push its due time back.
    if (*state == LiveMeetingStore::State::Live)
        m_store.scheduleProcessing(meetingId, m_clock.now().toMSecsSinceEpoch() + m_processingDelayMs);
    // Runs due work now, so with a zero delay the reply can already report Processed.
    processDue();
    // The state is read again to see whether this call's processDue finished the meeting.
    return m_store.state(meetingId, userId, companyId) == LiveMeetingStore::State::Processed ? Status::Processed
                                                                                             : Status::Processing;
}

void LiveMeetings::processDue()
{
    for (const LiveMeetingStore::Due &due : m_store.dueForProcessing(m_clock.now().toMSecsSinceEpoch()))
        process(due);
    // Re-arms the timer after the due work, covering the constructor, requests and timer runs
    // alike.
    scheduleTimer();
}

void LiveMeetings::process(const LiveMeetingStore::Due &due)
{
    const auto stored = storedMeeting(m_meetings, due.meetingId, due.companyId);
    // A meeting no longer in MeetingStore is skipped without storing notes.
    if (!stored)
        return;
    MeetingContext context;
    context.application = stored->value(QStringLiteral("meeting_application")).toString();
    // A missing start becomes 0, and a missing end falls back to the start.
    context.startMs =
        WireFormat::parseTimestamp(stored->value(QStringLiteral("start_timestamp_utc")).toString()).value_or(0);
    context.endMs = WireFormat::parseTimestamp(stored->value(QStringLiteral("end_timestamp_utc")).toString())
                        .value_or(context.startMs);
    for (const QJsonValue &domain : stored->value(QStringLiteral("meeting_customer_domains")).toArray())
        context.customerDomains.append(domain.toString());
    if (const auto company = m_users.company(due.companyId))
        context.companyName = company->value(QStringLiteral("name")).toString();
    // Each company person counts as our side under both their full name and their first name, so a
    // transcript labelled either way is attributed to them.
    for (const LiveMeetingStore::Person &person : m_store.companyPeople(due.companyId)) {
        if (!fullName(person).isEmpty())
            context.ourSpeakers.append(fullName(person));
        if (!person.firstName.isEmpty())
            context.ourSpeakers.append(person.firstName);
    }
    const GeneratedNotes notes =
        MeetingNotesGenerator::generate(context, TranscriptLine::listFromJson(stored->value(QStringLiteral("transcript")).toArray()));
    // Stores the markdown, the analysis as JSON and the meeting type.
    m_store.storeNotes(due.meetingId, notes.markdown, notes.analysis.toJson(), notes.meetingType);
}

void LiveMeetings::scheduleTimer()
{
    const auto due = m_store.nextProcessingDue();
    if (!due) {
        // With nothing due, the timer is stopped.
        m_timer.stop();
        return;
    }
    // A past due time gives 0, which fires at once; waits beyond the int range QTimer::start
    // accepts are capped. For example, due at 1500 with now at 1000 waits 500 ms.
    const qint64 wait = std::clamp<qint64>(*due - m_clock.now().toMSecsSinceEpoch(), 0, std::numeric_limits<int>::max());
    m_timer.start(int(wait));
}
