#pragma once

#include <QJsonArray>
#include <QObject>
#include <QString>

class CalendarStore;
class CompanyDomains;
class MeetingPrepStore;
class ResearchSources;
class UserDirectory;
struct CalendarEventRecord;

// Completes meeting preparations in the background: a while after a preparation was created
// it writes the research on every customer company of the preparation's event.
class MeetingPrepResearcher
{
public:
    MeetingPrepResearcher(const MeetingPrepStore &preps, const CalendarStore &calendars,
                          const CompanyDomains &domains, const ResearchSources &sources,
                          const UserDirectory &users, int delayMs);
    MeetingPrepResearcher(const MeetingPrepResearcher &) = delete;
    MeetingPrepResearcher &operator=(const MeetingPrepResearcher &) = delete;

    // Completes the preparation once the delay has passed; nothing happens if this object is
    // gone by then.
    void completeLater(const QString &prepId);
    // Schedules the completion of every preparation a previous run left unfinished.
    void resumeUnfinished();

    // The research on the event's customer companies (its attendees' domains outside the company).
    QJsonArray research(const QString &companyId, const CalendarEventRecord &event) const;

private:
    void complete(const QString &prepId) const;

    const MeetingPrepStore &m_preps;
    const CalendarStore &m_calendars;
    const CompanyDomains &m_domains;
    const ResearchSources &m_sources;
    const UserDirectory &m_users;
    int m_delayMs;
    QObject m_timerContext;
};
