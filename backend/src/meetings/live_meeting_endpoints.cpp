/*
 * Turns the three live-meeting HTTP requests into calls on LiveMeetings. Each handler
 * authenticates the caller, lets the test knobs inject a failure, requires a company, then
 * collects every body problem in ValidationErrors and throws them together before anything is
 * stored. Update checks list shapes, field types, list lengths, the end time against the clock and
 * the total transcript size, and leaves only the end-before-start check to LiveMeetings. Process
 * asks LiveMeetings to schedule the notes; when processing of this meeting is under way, it holds
 * the reply until that ends and then reads the stored state.
 */
#include "meetings/live_meeting_endpoints.h"

#include "accounts/authenticator.h"
#include "clock.h"
#include "http/router.h"
#include "meetings/live_meeting_knobs.h"
#include "meetings/live_meetings.h"
#include "storage/database.h"
#include "wire/http_error.h"
#include "wire/json_body.h"
#include "wire/wire_format.h"

#include <QJsonArray>
#include <QStringList>

namespace {

// The only accepted values of meeting_application; create refuses any other with an enum error
// that echoes the value sent.
const QStringList kApplications{QStringLiteral("google_meet"), QStringLiteral("zoom"),
                                QStringLiteral("microsoft_teams"), QStringLiteral("other")};

// What one meeting may hold: ten hours of talk, far beyond any meeting, and still little work to
// store and turn into notes.
constexpr qsizetype kMaximumTranscriptLines = 20'000;
// Bounds the summed length of the text of all accepted lines, checked in update after each line
// has passed its own per-field limit.
constexpr qsizetype kMaximumTranscriptCharacters = 500'000;
constexpr qsizetype kMaximumAnswerLogs = 10'000;

// Every handler needs a company: a caller without one is refused with 403 before the body is read.
QString companyOf(const Authenticator::Caller &caller)
{
    if (caller.companyId().isEmpty())
        throw HttpError::forbidden(QStringLiteral("You do not belong to a company"));
    return caller.companyId();
}

// A malformed identifier names no meeting.
QString meetingIdFrom(const QString &segment)
{
    // The identifier passed on is the one canonicalId returns, not the raw path segment.
    const auto id = WireFormat::canonicalId(segment);
    if (!id)
        throw HttpError::notFound(QStringLiteral("Meeting not found"));
    return *id;
}

// The list under key of the body, each element an object whose fields are read by readItem
// (which gets the element's location); the accepted elements in the wire form. A list of more
// than maximum elements is refused whole.
template<typename ReadItem>
QJsonArray objectList(JsonBody &body, const QString &key, qsizetype maximum, ValidationErrors &errors,
                      ReadItem readItem)
{
    QJsonArray accepted;
    const auto list = body.array(key);
    // When body.array gives nothing, the result is an empty list and no error is added here.
    if (!list)
        return accepted;
    // Example: 20,001 transcript lines add one too_long error at [body, transcript] and no
    // per-element errors, so the whole update is refused.
    if (list->size() > maximum) {
        errors.add(QStringLiteral("too_long"), {QStringLiteral("body"), key},
                   QStringLiteral("List should have at most %1 items").arg(maximum));
        return accepted;
    }
    for (qsizetype index = 0; index < list->size(); ++index) {
        // Errors inside an element point at [body, key, index], e.g. [body, transcript, 4] for the
        // fifth line.
        const QJsonArray location{QStringLiteral("body"), key, index};
        const QJsonValue element = list->at(index);
        // A non-object element is reported and skipped; the rest are still checked so one reply
        // lists every bad element.
        if (!element.isObject()) {
            errors.add(QStringLiteral("dict_type"), location, QStringLiteral("Input should be a valid dictionary"),
                       element);
            continue;
        }
        // readItem returns none after adding its own errors, so the result can be shorter than the
        // list only when errors is non-empty.
        if (const auto item = readItem(element.toObject(), location))
            accepted.append(*item);
    }
    return accepted;
}

// One field of a list element: text, or (asTimestamp) a date-time written back in the wire form.
std::optional<QString> field(const QJsonObject &object, const QJsonArray &location, const QString &key,
                             ValidationErrors &errors, bool asTimestamp = false)
{
    QJsonArray where = location;
    where.append(key);
    const QJsonValue value = object.value(key);
    // Null counts as missing, so a key set to null gives the same error as leaving it out.
    if (value.isUndefined() || value.isNull()) {
        errors.add(QStringLiteral("missing"), where, QStringLiteral("Field required"));
        return std::nullopt;
    }
    if (!value.isString()) {
        errors.add(QStringLiteral("string_type"), where, QStringLiteral("Input should be a valid string"), value);
        return std::nullopt;
    }
    // The length limit comes before parsing, so an overlong timestamp is reported as too long
    // rather than as unparsable.
    if (value.toString().size() > JsonBody::kMaximumTextLength) {
        errors.add(QStringLiteral("string_too_long"), where,
                   QStringLiteral("String should have at most %1 characters").arg(JsonBody::kMaximumTextLength));
        return std::nullopt;
    }
    if (!asTimestamp)
        return value.toString();
    const auto instant = WireFormat::parseTimestamp(value.toString());
    if (!instant) {
        errors.add(QStringLiteral("datetime_parsing"), where,
                   QStringLiteral("Input should be a valid datetime in ISO 8601 form"), value);
        return std::nullopt;
    }
    // Timestamps are rewritten from the parsed instant, so stored lines carry
    // WireFormat::timestamp's form whatever form the client sent.
    return WireFormat::timestamp(*instant);
}

QJsonObject statusReply(const QString &status)
{
    return {{QStringLiteral("status"), status}};
}

} // namespace

LiveMeetingEndpoints::LiveMeetingEndpoints(LiveMeetings &meetings, LiveMeetingKnobs &knobs,
                                           const Authenticator &authenticator, const Clock &clock)
    : m_meetings(meetings)
    , m_knobs(knobs)
    , m_authenticator(authenticator)
    , m_clock(clock)
{
}

void LiveMeetingEndpoints::addRoutes(Router &router)
{
    // Each "{}" matches one path segment, handed to the handler as the first element of segments.
    router.add(Router::Method::Post, QStringLiteral("/meeting/live"),
               [this](const QHttpServerRequest &request, const QStringList &) { return create(request); });
    router.add(Router::Method::Put, QStringLiteral("/meeting/live/{}"),
               [this](const QHttpServerRequest &request, const QStringList &segments) {
                   return update(request, segments.constFirst());
               });
    router.add(Router::Method::Post, QStringLiteral("/meeting/process/{}"),
               [this](const QHttpServerRequest &request, const QStringList &segments) {
                   return process(request, segments.constFirst());
               });
}

QHttpServerResponse LiveMeetingEndpoints::create(const QHttpServerRequest &request)
{
    // Authentication, the injected failure and the company check run in this order before the body
    // is parsed, so a knob set for create fails even a request with a bad body.
    const Authenticator::Caller caller = m_authenticator.require(request);
    m_knobs.failIfAsked(LiveMeetingOptions::Operation::Create);
    const QString companyId = companyOf(caller);

    ValidationErrors errors;
    JsonBody body(request, errors);
    LiveMeetings::Start start;
    start.calendarEventId = body.optionalText(QStringLiteral("calendar_event_id"), JsonBody::Echo::Value);
    const auto started = body.timestamp(QStringLiteral("started_datetime_utc"));
    const auto application = body.text(QStringLiteral("meeting_application"), JsonBody::Echo::Value);
    // Checked only when a value was read; a missing one is left to whatever body.text recorded.
    if (application && !kApplications.contains(*application)) {
        errors.add(QStringLiteral("enum"), {QStringLiteral("body"), QStringLiteral("meeting_application")},
                   QStringLiteral("Input should be 'google_meet', 'zoom', 'microsoft_teams' or 'other'"), *application);
    }
    start.titleOrId = body.optionalText(QStringLiteral("meeting_title_or_id"), JsonBody::Echo::Value);
    // started and application are dereferenced below only after this, which relies on the body
    // readers recording an error whenever they return none.
    errors.throwIfAny();
    start.startedMs = *started;
    start.application = *application;
    // The reply carries only the new meeting's identifier.
    return QJsonObject{{QStringLiteral("id"), m_meetings.create(caller.userId(), companyId, start)}};
}

QHttpServerResponse LiveMeetingEndpoints::update(const QHttpServerRequest &request, const QString &meetingId)
{
    const Authenticator::Caller caller = m_authenticator.require(request);
    m_knobs.failIfAsked(LiveMeetingOptions::Operation::Update);
    const QString companyId = companyOf(caller);
    // The identifier is checked after authentication, so a request that fails authentication gets
    // that failure, not 404.
    const QString id = meetingIdFrom(meetingId);

    ValidationErrors errors;
    JsonBody body(request, errors);
    // Each transcript line needs speaker, text and timestamp as strings; all three are read even
    // when one fails, so every bad field is reported.
    const QJsonArray transcript = objectList(
        body, QStringLiteral("transcript"), kMaximumTranscriptLines, errors,
        [&errors](const QJsonObject &item, const QJsonArray &location) -> std::optional<QJsonObject> {
            const auto speaker = field(item, location, QStringLiteral("speaker"), errors);
            const auto text = field(item, location, QStringLiteral("text"), errors);
            const auto timestamp = field(item, location, QStringLiteral("timestamp"), errors, true);
            if (!speaker || !text || !timestamp)
                return std::nullopt;
            return QJsonObject{{QStringLiteral("speaker"), *speaker},
                               {QStringLiteral("text"), *text},
                               {QStringLiteral("timestamp"), *timestamp}};
        });
    // Answer logs keep only their timestamp; any other field of a log element is dropped from what
    // is stored.
    const QJsonArray answerLogs =
        objectList(body, QStringLiteral("instant_answer_logs"), kMaximumAnswerLogs, errors,
                   [&errors](const QJsonObject &item, const QJsonArray &location) -> std::optional<QJsonObject> {
                       const auto timestamp = field(item, location, QStringLiteral("timestamp"), errors, true);
                       if (!timestamp)
                           return std::nullopt;
                       return QJsonObject{{QStringLiteral("timestamp"), *timestamp}};
                   });
    // The last update of a meeting ended by hand says when it ended.
    std::optional<qint64> endedMs;
    // end_timestamp_utc is read only when present and not null, so an explicit null means the same
    // as leaving it out: the meeting has not ended.
    if (const std::optional<QJsonValue> end = body.value(QStringLiteral("end_timestamp_utc"));
        end && !end->isUndefined() && !end->isNull())
        endedMs = body.timestamp(QStringLiteral("end_timestamp_utc"));
    // A meeting cannot have ended after the update that says so arrived.
    if (endedMs && *endedMs > m_clock.now().toMSecsSinceEpoch()) {
        errors.add(QStringLiteral("less_than_equal"), {QStringLiteral("body"), QStringLiteral("end_timestamp_utc")},
                   QStringLiteral("Input should be no later than the time of the request"),
                   body.value(QStringLiteral("end_timestamp_utc")).value_or(QJsonValue()));
        // The future end is dropped once its error is recorded; throwIfAny below refuses the
        // request anyway.
        endedMs.reset();
    }
    // Counted over accepted lines only; e.g. 20,000 lines of 30 characters each make 600,000, over
    // the limit even though the line count is allowed.
    qsizetype characters = 0;
    for (const QJsonValue &line : transcript)
        characters += line.toObject().value(QLatin1String("text")).toString().size();
    if (characters > kMaximumTranscriptCharacters) {
        errors.add(
            QStringLiteral("too_long"), {QStringLiteral("body"), QStringLiteral("transcript")},
            QStringLiteral("A transcript may hold at most %1 characters of text").arg(kMaximumTranscriptCharacters));
    }
    // Nothing is written unless every check above passed.
    errors.throwIfAny();
    const LiveMeetings::Update updated =
        m_meetings.update(caller.userId(), companyId, id, transcript, answerLogs, endedMs);
    // Meetings of another user or company, and meetings never recorded live, come back as
    // NoSuchMeeting and so look unknown.
    if (updated == LiveMeetings::Update::NoSuchMeeting)
        throw HttpError::notFound(QStringLiteral("Meeting not found"));
    // Only the stored meeting knows its start, so this check follows validation; its error goes
    // into the same collection and is thrown at once.
    if (updated == LiveMeetings::Update::EndsBeforeStart) {
        errors.add(QStringLiteral("greater_than_equal"), {QStringLiteral("body"), QStringLiteral("end_timestamp_utc")},
                   QStringLiteral("Input should be no earlier than the meeting's start"),
                   body.value(QStringLiteral("end_timestamp_utc")).value_or(QJsonValue()));
        errors.throwIfAny();
    }
    return statusReply(QStringLiteral("updated"));
}

Reply LiveMeetingEndpoints::process(const QHttpServerRequest &request, const QString &meetingId)
{
    const Authenticator::Caller caller = m_authenticator.require(request);
    m_knobs.failIfAsked(LiveMeetingOptions::Operation::Process);
    const QString companyId = companyOf(caller);
    const QString id = meetingIdFrom(meetingId);
    // Schedules a live meeting and starts any meeting already due; none means this is not a live
    // meeting of the caller.
    const auto status = m_meetings.requestProcessing(caller.userId(), companyId, id);
    if (!status)
        throw HttpError::notFound(QStringLiteral("Meeting not found"));
    // Already processed: the reply goes out at once without waiting.
    if (*status == LiveMeetings::Status::Processed)
        return QHttpServerResponse(statusReply(QStringLiteral("processed")));
    // Processing that is due now is under way: the reply says where it stands once it has ended.
    return m_meetings.afterProcessing(
        [id](const LiveMeetingStore::Due &meeting) { return meeting.meetingId == id; },
        Reply::reading([id, userId = caller.userId(), companyId](const Database &database) {
            // Stores are opened on the database handed to the callback; if the meeting was only
            // scheduled and not yet due, nothing concerns it and this reads processing at once.
            const MeetingStore meetings(database);
            const bool processed = LiveMeetingStore(database, meetings).state(id, userId, companyId) ==
                                   LiveMeetingStore::State::Processed;
            return QHttpServerResponse(statusReply(processed ? QStringLiteral("processed") : QStringLiteral("processing")));
        }));
}
