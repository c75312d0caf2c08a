/*
 * Registers three GET routes that read stored meetings, and answers each one after checking the
 * caller and its input. Each handler rejects bad input before anything else starts. It then starts
 * the live-meeting processing that is due and hands LiveMeetings two things: a predicate naming
 * the meetings it will read, and a deferred database read. The reply is therefore read only once
 * no processing of those meetings is under way. The predicate is scoped like the read: the user's
 * meetings by user id, previous meetings by company id, and one meeting by its identifier.
 */
#include "meetings/meeting_endpoints.h"

#include "accounts/authenticator.h"
#include "http/router.h"
#include "meetings/live_meetings.h"
#include "meetings/meeting_store.h"
#include "storage/database.h"
#include "wire/http_error.h"
#include "wire/query_items.h"
#include "wire/wire_format.h"

#include <limits>

namespace {

// The bytes are already JSON text, so they go out as they are, labelled as JSON, without being
// parsed again.
QHttpServerResponse jsonReply(const QByteArray &json)
{
    return QHttpServerResponse(QByteArrayLiteral("application/json"), json);
}

} // namespace

MeetingEndpoints::MeetingEndpoints(LiveMeetings &liveMeetings, const Authenticator &authenticator)
    : m_liveMeetings(liveMeetings)
    , m_authenticator(authenticator)
{
}

void MeetingEndpoints::addRoutes(Router &router) const
{
    router.add(Router::Method::Get, QStringLiteral("/meeting/user"),
               [this](const QHttpServerRequest &request, const QStringList &) { return userMeetings(request); });
    router.add(Router::Method::Get, QStringLiteral("/meeting/previous-meetings-with-customer"),
               [this](const QHttpServerRequest &request, const QStringList &) { return previousMeetings(request); });
    // The segment matched by "{}" arrives as the first entry of segments and is passed on as the
    // meeting identifier, still unchecked.
    router.add(Router::Method::Get, QStringLiteral("/meeting/{}"),
               [this](const QHttpServerRequest &request, const QStringList &segments) {
                   return meeting(request, segments.constFirst());
               });
}

Reply MeetingEndpoints::userMeetings(const QHttpServerRequest &request) const
{
    const Authenticator::Caller caller = m_authenticator.require(request);
    ValidationErrors errors;
    QueryItems query(request, errors);
    const QueryItems::Page page = query.page(kDefaultLimit, kMaximumLimit);
    // Every query error is collected before any is thrown, so one reply reports them all, and a
    // rejected request never reaches processDue.
    errors.throwIfAny();
    m_liveMeetings.processDue();
    const QString userId = caller.userId();
    // The predicate makes this reply wait only for processing of the caller's own meetings;
    // processing of other users' meetings does not delay it.
    return m_liveMeetings.afterProcessing(
        [userId](const LiveMeetingStore::Due &meeting) { return meeting.userId == userId; },
        Reply::largeReading([userId, companyId = caller.companyId(), page](
                                const Database &database, Reply::Extent extent) -> std::optional<QHttpServerResponse> {
            // A Short extent bounds the array at Reply::kShortReplyBytes, and an array that
            // outgrows it yields no response here; any other extent reads without a bound.
            const std::optional<QByteArray> meetings = MeetingStore(database).userMeetings(
                userId, companyId, page.limit, page.offset,
                extent == Reply::Extent::Short ? Reply::kShortReplyBytes : std::numeric_limits<qsizetype>::max());
            if (!meetings)
                return std::nullopt;
            return jsonReply(*meetings);
        }));
}

Reply MeetingEndpoints::previousMeetings(const QHttpServerRequest &request) const
{
    const Authenticator::Caller caller = m_authenticator.require(request);
    ValidationErrors errors;
    QueryItems query(request, errors);
    const QString domain = query.text(QStringLiteral("company_domain"));
    errors.throwIfAny();
    m_liveMeetings.processDue();
    const QString companyId = caller.companyId();
    // The whole company's processing is waited for, because the notes of any user's meeting with
    // the domain can appear in this reply.
    return m_liveMeetings.afterProcessing(
        [companyId](const LiveMeetingStore::Due &meeting) { return meeting.companyId == companyId; },
        Reply::reading([companyId, domain = domain.trimmed()](const Database &database) -> QHttpServerResponse {
            return MeetingStore(database).previousMeetings(companyId, domain);
        }));
}

Reply MeetingEndpoints::meeting(const QHttpServerRequest &request, const QString &meetingId) const
{
    const Authenticator::Caller caller = m_authenticator.require(request);
    const auto id = WireFormat::canonicalId(meetingId);
    if (!id) {
        ValidationErrors errors;
        errors.add(QStringLiteral("uuid_parsing"), {QStringLiteral("path"), QStringLiteral("meeting_id")},
                   QStringLiteral("Input should be a valid UUID"), meetingId);
        // The error echoes the raw path text, while the canonical form is used for both the wait
        // and the lookup below.
        errors.throwIfAny();
    }
    m_liveMeetings.processDue();
    return m_liveMeetings.afterProcessing(
        [meetingId = *id](const LiveMeetingStore::Due &meeting) { return meeting.meetingId == meetingId; },
        Reply::reading([meetingId = *id, companyId = caller.companyId()](const Database &database) {
            // The lookup is limited to the caller's company, so another company's meeting gets the
            // same 404 as a missing one.
            const auto meeting = MeetingStore(database).meeting(meetingId, companyId);
            if (!meeting)
                throw HttpError::notFound(QStringLiteral("Meeting not found"));
            return jsonReply(*meeting);
        }));
}
