/*
 * Takes live meetings from start to notes on the object's thread and hands notes generation to a
 * BackgroundWriter. create and update write through LiveMeetingStore; requestProcessing and update
 * put meetings in the processing queue. processDue starts every due meeting that is neither in
 * flight (m_processing) nor failed (m_failed), then arms a single-shot timer for the next due
 * time. Each run ends in processed, which records a failure, rescans the queue and releases the
 * waiters whose meetings are no longer in flight; afterProcessing lets a reply be one of those
 * waiters.
 */
#include "meetings/live_meetings.h"

#include "accounts/user_directory.h"
#include "calendar/linked_calendar_events.h"
#include "clock.h"
#include "documents/markdown_reader.h"
#include "knowledge/knowledge_search.h"
#include "notes/meeting_notes_generator.h"
#include "storage/background_writer.h"
#include "storage/database.h"
#include "wire/wire_format.h"

#include <QJsonDocument>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <utility>

namespace {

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
    return QJsonDocument::fromJson(*json).object();
}

// The notes of a meeting made of its stored transcript, read through database; what stores
// them (nothing for a meeting that is gone).
BackgroundWriter::Write notesOf(const Database &reading, const LiveMeetingStore::Due &due)
{
    // Runs on the database handed to the read step, so it opens its own stores rather than using
    // the object's.
    const MeetingStore meetings(reading);
    const LiveMeetingStore store(reading, meetings);
    const auto stored = storedMeeting(meetings, due.meetingId, due.companyId);
    const auto transcript = store.transcriptText(due.meetingId);
    // An empty Write is returned when the meeting or its transcript can no longer be read.
    if (!stored || !transcript)
        return {};
    MeetingContext context;
    context.application = stored->value(QStringLiteral("meeting_application")).toString();
    context.startMs =
        WireFormat::parseTimestamp(stored->value(QStringLiteral("start_timestamp_utc")).toString()).value_or(0);
    // A missing or unparsable end falls back to the start, and a missing start falls back to 0.
    context.endMs = WireFormat::parseTimestamp(stored->value(QStringLiteral("end_timestamp_utc")).toString())
                        .value_or(context.startMs);
    for (const QJsonValue &domain : stored->value(QStringLiteral("meeting_customer_domains")).toArray())
        context.customerDomains.append(domain.toString());
    if (const auto company = UserDirectory(reading).company(due.companyId))
        context.companyName = company->value(QStringLiteral("name")).toString();
    // Each person adds up to two speaker names: first name A and last name B give "A B" and "A",
    // and a person with neither name adds nothing.
    for (const LiveMeetingStore::Person &person : store.companyPeople(due.companyId)) {
        if (!fullName(person).isEmpty())
            context.ourSpeakers.append(fullName(person));
        if (!person.firstName.isEmpty())
            context.ourSpeakers.append(person.firstName);
    }
    // Notes come from the transcript in the stored record, while the compare-and-set in storeNotes
    // uses the text read by transcriptText.
    const GeneratedNotes notes =
        MeetingNotesGenerator::generate(context, TranscriptLine::listFromJson(stored->value(QStringLiteral("transcript")).toArray()));
    // The notes are indexed for the search as they are stored.
    const QList<PassageSplitter::Passage> passages = PassageSplitter::split(MarkdownReader::read(notes.markdown));
    // Generation and splitting are done in the read step, so the write step only stores.
    return [due, transcript = *transcript, notes, passages](const Database &writing) {
        const MeetingStore written(writing);
        Database::Transaction transaction(writing);
        // Passages are indexed only when storeNotes accepted the notes, inside the same
        // transaction.
        if (LiveMeetingStore(writing, written)
                .storeNotes(due.meetingId, transcript, notes.markdown, notes.analysis.toJson(), notes.meetingType))
            KnowledgeSearch(writing).indexMeetingNotes(due.meetingId, due.companyId, passages);
        transaction.commit();
    };
}

} // namespace

LiveMeetings::LiveMeetings(const LiveMeetingStore &store, const MeetingStore &meetings,
                           const LinkedCalendarEvents &calendar, BackgroundWriter &writer, const Clock &clock,
                           qint64 processingDelayMs, ProcessingStarts processingStarts, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_meetings(meetings)
    , m_calendar(calendar)
    , m_writer(writer)
    , m_clock(clock)
    , m_processingDelayMs(processingDelayMs)
    , m_processingStarts(std::move(processingStarts))
{
    // Single-shot: scheduleTimer re-arms it after each scan with the next due time.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Errors are written to stderr, so a storage failure doesn't escape the timer's slot.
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
    if (start.calendarEventId)
        linked = m_calendar.find(userId, companyId, *start.calendarEventId);
    // The first non-empty title wins: the linked calendar event's title, then the client's title
    // or id trimmed, then the application's display name followed by " meeting", then "Meeting".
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
    meeting.startMs = start.startedMs;
    // A new meeting has zero length until updates move its end.
    meeting.endMs = start.startedMs;
    // An empty analysis until notes are made.
    meeting.knowledgeAnalysis = KnowledgeAnalysis().toJson();
    if (linked) {
        meeting.customerDomains = linked->customerDomains;
        meeting.calendarEvent = linked->event;
    }
    return m_store.create(meeting);
}

LiveMeetings::Update LiveMeetings::update(const QString &userId, const QString &companyId, const QString &meetingId,
                                          const QJsonArray &transcript, const QJsonArray &answerLogs,
                                          std::optional<qint64> endedMs)
{
    const auto state = m_store.state(meetingId, userId, companyId);
    if (!state)
        return Update::NoSuchMeeting;
    const auto meeting = storedMeeting(m_meetings, meetingId, companyId);
    if (!meeting)
        return Update::NoSuchMeeting;
    const qint64 nowMs = m_clock.now().toMSecsSinceEpoch();
    // A start that cannot be parsed counts as now.
    const qint64 startMs =
        WireFormat::parseTimestamp(meeting->value(QStringLiteral("start_timestamp_utc")).toString()).value_or(nowMs);
    if (endedMs && *endedMs < startMs)
        return Update::EndsBeforeStart;
    // The meeting lasts at least until the latest line, and until this update unless it says when it ended.
    qint64 endMs = qMax(endedMs.value_or(nowMs), startMs);
    // Example: start 10:00, no end given, update at 10:30, last line stamped 10:45 gives an end of
    // 10:45; an end given as 10:20 with a line at 10:25 gives 10:25.
    for (const TranscriptLine &line : TranscriptLine::listFromJson(transcript))
        endMs = qMax(endMs, line.timestampMs);
    m_store.replaceTranscript(meetingId, transcript, answerLogs, endMs);
    // A new transcript gives a meeting whose processing failed another try.
    m_failed.remove(meetingId);
    // Processed again after the reply, never within the update.
    if (*state == LiveMeetingStore::State::Processed) {
        // A processed meeting is queued again so its notes follow the new transcript. A meeting
        // already processing stays queued; its stale notes are refused by storeNotes, so processed
        // finds it due again.
        m_store.scheduleProcessing(meetingId, nowMs + m_processingDelayMs);
        scheduleTimer();
    }
    return Update::Done;
}

std::optional<LiveMeetings::Status> LiveMeetings::requestProcessing(const QString &userId, const QString &companyId,
                                                                    const QString &meetingId)
{
    const auto state = m_store.state(meetingId, userId, companyId);
    if (!state)
        return std::nullopt;
    // Only a live meeting is scheduled, so asking again while it waits keeps its due time.
    if (*state == LiveMeetingStore::State::Live)
        m_store.scheduleProcessing(meetingId, m_clock.now().toMSecsSinceEpoch() + m_processingDelayMs);
    // Clearing the failure lets processDue below retry a meeting whose last run failed.
    m_failed.remove(meetingId);
    // With a nonzero delay the meeting just scheduled is not yet due here, so the answer is
    // Processing.
    processDue();
    return m_store.state(meetingId, userId, companyId) == LiveMeetingStore::State::Processed ? Status::Processed
                                                                                             : Status::Processing;
}

void LiveMeetings::processDue()
{
    for (const LiveMeetingStore::Due &due : m_store.dueForProcessing(m_clock.now().toMSecsSinceEpoch())) {
        // Skipping failed meetings stops a meeting whose generation keeps failing from being
        // retried on every scan.
        if (!m_processing.contains(due.meetingId) && !m_failed.contains(due.meetingId))
            process(due);
    }
    scheduleTimer();
}

Reply LiveMeetings::afterProcessing(Concerns concerns, Reply reply)
{
    // No processing that concerns the reply is in flight, so it goes out now.
    if (!isProcessing(concerns))
        return reply;
    // Held in a shared pointer so the completion callback can move the reply out once it is
    // called.
    auto waiting = std::make_shared<Reply>(std::move(reply));
    return Reply::later([this, concerns = std::move(concerns), waiting](Reply::Complete complete, QObject *) {
        whenProcessed(concerns, [waiting, complete = std::move(complete)] { complete(std::move(*waiting)); });
    });
}

void LiveMeetings::whenProcessed(Concerns concerns, std::function<void()> then)
{
    // Waiters stay until processed checks them again; a meeting that the rescan started again
    // keeps its waiter waiting.
    if (isProcessing(concerns))
        m_waiters.append({std::move(concerns), std::move(then)});
    else
        then();
}

void LiveMeetings::process(const LiveMeetingStore::Due &due)
{
    // Marked in flight before the write is queued, so a scan before it ends won't start it twice.
    m_processing.insert(due.meetingId, due);
    m_writer.run(
        [due, starts = m_processingStarts](const Database &database) {
            // The test hook runs on the writer's thread before notes are generated.
            if (starts)
                starts(due.companyId);
            return notesOf(database, due);
        },
        this, [this, meetingId = due.meetingId](bool ok) { processed(meetingId, ok); });
}

void LiveMeetings::processed(const QString &meetingId, bool ok)
{
    // A failed run stays in m_failed, out of every scan, until update or requestProcessing clears
    // it.
    const LiveMeetingStore::Due due = m_processing.take(meetingId);
    if (ok)
        Q_EMIT notesWritten(due.companyId);
    else
        m_failed.insert(meetingId);
    try {
        // Notes of a transcript that changed meanwhile were not stored: the meeting is still due.
        processDue();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Processing live meetings failed: %s\n", error.what());
    }
    // Waiters are taken out first because whenProcessed may append them to m_waiters again during
    // the loop.
    const QList<Waiter> waiters = std::exchange(m_waiters, {});
    for (const Waiter &waiter : waiters)
        whenProcessed(waiter.concerns, waiter.then);
}

bool LiveMeetings::isProcessing(const Concerns &concerns) const
{
    // concerns is tested against each in-flight Due, e.g. matching one meeting identifier.
    return std::any_of(m_processing.cbegin(), m_processing.cend(), concerns);
}

void LiveMeetings::scheduleTimer()
{
    // Meetings already due are under way or have failed: their end starts what comes next.
    const auto due = m_store.nextProcessingDue(m_clock.now().toMSecsSinceEpoch());
    if (!due) {
        m_timer.stop();
        return;
    }
    // Clamped to the int range that QTimer::start takes; a due time already passed gives 0.
    const qint64 wait = std::clamp<qint64>(*due - m_clock.now().toMSecsSinceEpoch(), 0, std::numeric_limits<int>::max());
    m_timer.start(int(wait));
}
