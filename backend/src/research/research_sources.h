#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class Database;
class KnowledgeSearch;

// What a company's own records hold for the research of a meeting preparation: its earlier
// meetings with a customer domain and the passages of its knowledge items on a few topics.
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
        QString title; // the passage's section, else the item's name
        QString text; // a few sentences of the passage around the topic
        QString source; // the knowledge item it comes from
    };

    ResearchSources(const Database &database, const KnowledgeSearch &knowledge);

    // The company's meetings with the customer domain (letter case ignored) that started
    // before beforeMs, oldest first.
    QList<EarlierMeeting> earlierMeetings(const QString &companyId, const QString &domain, qint64 beforeMs) const;
    // Up to limit passages of the company's knowledge items, each the best match of one topic
    // that holds all of the topic's words, topics in the order given; a passage only once.
    QList<KnowledgeSnippet> relatedKnowledge(const QString &companyId, const QStringList &topics, int limit) const;

private:
    const Database &m_database;
    const KnowledgeSearch &m_knowledge;
};
