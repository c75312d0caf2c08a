#include "research/meeting_prep_researcher.h"

#include "accounts/company_domains.h"
#include "accounts/user_directory.h"
#include "calendar/calendar_store.h"
#include "knowledge/knowledge_search.h"
#include "research/meeting_prep_store.h"
#include "research/prep_research.h"
#include "research/research_sources.h"
#include "storage/background_writer.h"
#include "storage/database.h"

#include <QTimer>

namespace {

constexpr int kKnowledgeSnippets = 3;

// The research on the event's customer companies (its attendees' domains outside the company),
// read through database.
QJsonArray research(const Database &database, const QString &companyId, const CalendarEventRecord &event)
{
    const KnowledgeSearch search(database);
    const ResearchSources sources(database, search);
    const QString ownName =
        UserDirectory(database).company(companyId).value_or(QJsonObject()).value(QLatin1String("name")).toString();
    QJsonArray companies;
    const QStringList domains = event.externalDomains(CompanyDomains(database).of(companyId));
    for (const QString &domain : domains) {
        companies.append(PrepResearch::forCompany({
            ownName,
            domain,
            event.attendeesAt(domain),
            sources.earlierMeetings(companyId, domain, event.startMs),
            sources.relatedKnowledge(companyId, PrepResearch::knowledgeTerms(domain, event.title), kKnowledgeSnippets),
        }));
    }
    return companies;
}

// The research of a preparation still being created, read through database; what completes it.
BackgroundWriter::Write completion(const Database &reading, const QString &prepId)
{
    const auto prep = MeetingPrepStore(reading).byId(prepId);
    if (!prep || prep->research)
        return {};
    // An event that is gone by now (the user left the company, the demo calendar changed)
    // leaves a preparation without research, so that nobody waits for it.
    const auto event = CalendarStore(reading).event(prep->userId, prep->companyId, prep->calendarEventId);
    return [prepId, research = event ? research(reading, prep->companyId, *event) : QJsonArray()](
               const Database &writing) { MeetingPrepStore(writing).complete(prepId, research); };
}

} // namespace

MeetingPrepResearcher::MeetingPrepResearcher(const MeetingPrepStore &preps, BackgroundWriter &writer, int delayMs)
    : m_preps(preps)
    , m_writer(writer)
    , m_delayMs(delayMs)
{
}

void MeetingPrepResearcher::completeLater(const QString &prepId)
{
    QTimer::singleShot(m_delayMs, &m_timerContext, [this, prepId] {
        m_writer.run([prepId](const Database &database) { return completion(database, prepId); }, &m_timerContext,
                     [](bool) {});
    });
}

void MeetingPrepResearcher::resumeUnfinished()
{
    const QList<MeetingPrepStore::Prep> unfinished = m_preps.unfinished();
    for (const MeetingPrepStore::Prep &prep : unfinished)
        completeLater(prep.id);
}
