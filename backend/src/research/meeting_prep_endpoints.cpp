/*
 * Serves GET /meeting-prep/{id}: it identifies the caller, loads the caller's calendar event with
 * that id, and returns the event's meeting preparation. On the first request for an event it
 * inserts a preparation without research and schedules the researcher to complete it. Later
 * requests find the stored preparation and report it as being created until the researcher has
 * written its research. Events that are unknown, or whose attendees all belong to the caller's own
 * company domains, get a 404 and no preparation.
 */
#include "research/meeting_prep_endpoints.h"

#include "accounts/authenticator.h"
#include "accounts/company_domains.h"
#include "calendar/calendar_store.h"
#include "http/router.h"
#include "research/meeting_prep_researcher.h"
#include "research/meeting_prep_store.h"
#include "wire/http_error.h"
#include "wire/wire_format.h"

MeetingPrepEndpoints::MeetingPrepEndpoints(const MeetingPrepStore &preps, MeetingPrepResearcher &researcher,
                                           const CalendarStore &calendars, const CompanyDomains &domains,
                                           const Authenticator &authenticator)
    : m_preps(preps)
    , m_researcher(researcher)
    , m_calendars(calendars)
    , m_domains(domains)
    , m_authenticator(authenticator)
{
}

void MeetingPrepEndpoints::addRoutes(Router &router) const
{
    router.add(Router::Method::Get, QStringLiteral("/meeting-prep/{}"),
               [this](const QHttpServerRequest &request, const QStringList &segments) {
                   return meetingPrep(request, segments.constFirst());
               });
}

QHttpServerResponse MeetingPrepEndpoints::meetingPrep(const QHttpServerRequest &request, const QString &eventId) const
{
    const Authenticator::Caller caller = m_authenticator.require(request);
    // The event is looked up with the caller's user and company ids, and every later lookup is
    // keyed by the same ids.
    const auto event = m_calendars.event(caller.userId(), caller.companyId(), eventId);
    if (!event)
        throw HttpError::notFound(QStringLiteral("Calendar event not found"));
    // An event with no attendee outside the company's own domains never gets a preparation, so
    // nothing is stored or scheduled for it.
    if (event->externalDomains(m_domains.of(caller.companyId())).isEmpty())
        throw HttpError::notFound(QStringLiteral("Meeting preparation is made only for meetings with external attendees"));

    auto prep = m_preps.find(caller.userId(), eventId);
    // First request for this user and event: the row is inserted before the researcher is
    // scheduled, so the delayed completion can find it by id.
    if (!prep) {
        prep = m_preps.create(caller.userId(), caller.companyId(), eventId);
        m_researcher.completeLater(prep->id);
    }
    QJsonObject reply{
        {QStringLiteral("id"), prep->id},
        {QStringLiteral("company_id"), caller.companyId()},
        {QStringLiteral("user_id"), caller.userId()},
        {QStringLiteral("calendar_event_id"), eventId},
        {QStringLiteral("is_being_created"), !prep->research.has_value()},
        {QStringLiteral("meeting_metadata"),
         QJsonObject{
             {QStringLiteral("meeting_title"), event->title},
             {QStringLiteral("meeting_description"), event->description.value_or(QString())},
             {QStringLiteral("meeting_start_timestamp_utc"), WireFormat::timestamp(event->startMs)},
             {QStringLiteral("meeting_end_timestamp_utc"), WireFormat::timestamp(event->endMs)},
         }},
    };
    // Results appear only once the preparation is completed, and that includes the empty array
    // written for an event that has disappeared by then.
    if (prep->research)
        reply.insert(QStringLiteral("company_specific_research_results"), *prep->research);
    return reply;
}
