#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <limits>
#include <optional>

class Database;

// Stored meetings in the wire form of the meeting record, written as JSON text. Every read is
// confined to one company: a meeting of another company is as absent as one that does not exist.
class MeetingStore
{
public:
    struct NewMeeting
    {
        QString companyId;
        QString userId;
        QString title;
        QString application;     // "google_meet", "zoom", "microsoft_teams" or "other"
        qint64 startMs = 0;
        qint64 endMs = 0;
        QStringList customerDomains;
        QJsonArray transcript;   // {"speaker", "text", "timestamp"} items
        QJsonArray instantAnswerLogs;
        QString meetingType;
        QString notes;           // Markdown
        QJsonObject knowledgeAnalysis;
        std::optional<QJsonObject> calendarEvent;
    };

    explicit MeetingStore(const Database &database);

    QString add(const NewMeeting &meeting) const;

    // The user's own meetings in the company, newest first: a JSON array. None when it has grown
    // beyond maxBytes before its last meeting.
    std::optional<QByteArray> userMeetings(const QString &userId, const QString &companyId, qint64 limit, qint64 offset,
                                           qsizetype maxBytes = std::numeric_limits<qsizetype>::max()) const;
    // A JSON object.
    std::optional<QByteArray> meeting(const QString &meetingId, const QString &companyId) const;
    // The notes of the company's meetings with a customer domain, newest first.
    QJsonArray previousMeetings(const QString &companyId, const QString &customerDomain) const;

private:
    const Database &m_database;
};
