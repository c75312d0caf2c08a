#pragma once

#include "calendar/calendar_event_record.h"
#include "research/research_sources.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The research on one customer company of a meeting preparation, written on this machine from
// the built-in company directory and the team's own records: no web search, no language model,
// the same text for the same records. A domain the directory does not know gets an overview
// that says no research is available offline, and whatever the records hold.
class PrepResearch
{
public:
    struct Input
    {
        QString ownCompanyName;
        QString domain;
        QList<CalendarEventRecord::Attendee> attendees; // the meeting's attendees at the domain
        QList<ResearchSources::EarlierMeeting> meetings; // earlier meetings with it, oldest first
        QList<ResearchSources::KnowledgeSnippet> knowledge; // the team's knowledge on its topics
    };

    // The words to look up the team's knowledge with: what the directory says the company's
    // people ask about, else the longer words of the meeting's title.
    static QStringList knowledgeTerms(const QString &domain, const QString &meetingTitle);

    // The company research record of the wire.
    static QJsonObject forCompany(const Input &input);
};
