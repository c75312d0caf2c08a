/*
 * Researches meeting preparations after a delay and writes the result into the preparation store.
 * completeLater arms a single-shot timer bound to m_timerContext, so pending callbacks are dropped
 * along with this object. The callback calls complete, which skips preparations that are gone or
 * already researched. Otherwise it fills in research on each external domain of the preparation's
 * calendar event.
 */
#include "meeting_prep_researcher.h"

#include "calendar_store.h"
#include "company_domains.h"
#include "meeting_prep_store.h"
#include "prep_research.h"
#include "research_sources.h"
#include "user_directory.h"

#include <QTimer>

#include <cstdio>
#include <exception>

namespace {

// The number of knowledge snippets requested for each customer company.
constexpr int kKnowledgeSnippets = 3;

} // namespace

MeetingPrepResearcher::MeetingPrepResearcher(const MeetingPrepStore &preps, const CalendarStore &calendars,
                                             const CompanyDomains &domains, const ResearchSources &sources,
                                             const UserDirectory &users, int delayMs)
    : m_preps(preps)
    , m_calendars(calendars)
    , m_domains(domains)
    , m_sources(sources)
    , m_users(users)
    , m_delayMs(delayMs)
{
}

void MeetingPrepResearcher::completeLater(const QString &prepId)
{
    // prepId is captured by value, so the callback keeps its own copy.
    QTimer::singleShot(m_delayMs, &m_timerContext, [this, prepId] {
        try {
            complete(prepId);
        } catch (const std::exception &error) {
            std::fprintf(stderr, "Meeting preparation failed: %s\n", error.what());
        }
    });
}

// Used at start-up, so preparations left unfinished before a restart still get their research.
void MeetingPrepResearcher::resumeUnfinished()
{
    const QList<MeetingPrepStore::Prep> unfinished = m_preps.unfinished();
    for (const MeetingPrepStore::Prep &prep : unfinished)
        completeLater(prep.id);
}

QJsonArray MeetingPrepResearcher::research(const QString &companyId, const CalendarEventRecord &event) const
{
    // The company's own name is empty when the company is unknown.
    const QString ownName =
        m_users.company(companyId).value_or(QJsonObject()).value(QLatin1String("name")).toString();
    QJsonArray companies;
    // Attendee domains outside the company's own domains, with one research entry per domain.
    const QStringList domains = event.externalDomains(m_domains.of(companyId));
    for (const QString &domain : domains) {
        companies.append(PrepResearch::forCompany({
            ownName,
            domain,
            event.attendeesAt(domain),
            m_sources.earlierMeetings(companyId, domain, event.startMs),
            m_sources.relatedKnowledge(companyId, PrepResearch::knowledgeTerms(domain, event.title), kKnowledgeSnippets),
        }));
    }
    return companies;
}

void MeetingPrepResearcher::complete(const QString &prepId) const
{
    const auto prep = m_preps.byId(prepId);
    // A preparation that already has research is left as is, so scheduling it twice writes only
    // once.
    if (!prep || prep->research)
        return;
    // An event that is gone by now (the user left the company, the demo calendar changed)
    // leaves a preparation without research, so that nobody waits for it.
    const auto event = m_calendars.event(prep->userId, prep->companyId, prep->calendarEventId);
    // When the event is gone, an empty array is stored as the research.
    m_preps.complete(prepId, event ? research(prep->companyId, *event) : QJsonArray());
}
