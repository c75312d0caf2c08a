#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class Database;

// What a company's own records hold for the research of a meeting preparation: its earlier
// meetings with a customer domain and its knowledge related to a few terms.
class ResearchSources
{
public:
    struct EarlierMeeting
    {
        QString title;
        qint64 startMs = 0;
        QString meetingType;
        QString notes; // Markdown
        QJsonArray transcript;
        QJsonObject knowledgeAnalysis;
        QJsonArray attendees; // of the calendar event it was held for; empty without one
    };
    struct KnowledgeSnippet
    {
        QString title;
        QString text;
        QString source; // where it was found, e.g. the meeting it was discovered in
    };

    explicit ResearchSources(const Database &database);

    // The company's meetings with the customer domain (letter case ignored) that started
    // before beforeMs, oldest first.
    QList<EarlierMeeting> earlierMeetings(const QString &companyId, const QString &domain, qint64 beforeMs) const;
    // Up to limit pieces of the company's knowledge that mention one of the terms (letter case
    // ignored), most recent first. For now the knowledge discovered in the company's meetings.
    QList<KnowledgeSnippet> relatedKnowledge(const QString &companyId, const QStringList &terms, int limit) const;

private:
    const Database &m_database;
};
