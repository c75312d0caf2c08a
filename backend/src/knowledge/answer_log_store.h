#pragma once

#include <QString>

class Database;

// The instant-answer log: when each user got an answer, never what was asked or answered. A
// meeting's "instant_answer_logs" are the entries it stored itself followed by the answers its
// user got between its start and its end.
class AnswerLogStore {
public:
    explicit AnswerLogStore(const Database &database);

    // Records one answer. An answer to a request already recorded for that user (the app
    // retrying after a token refresh) is not counted twice; a request without an id always is.
    void record(const QString &userId, const QString &companyId, const QString &requestId, qint64 nowMs) const;

    // The SQL expression that reads a meeting's whole log as a JSON array of {"timestamp": ...},
    // for a query that names the meetings table "m".
    static QString meetingLogsColumn();

private:
    const Database &m_database;
};
