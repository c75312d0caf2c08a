#pragma once

#include "support/http_client.h"
#include "support/multipart_body.h"

#include <QDateTime>

// The knowledge-base and instant-answer requests of the app, for the backend's tests.
class KnowledgeRequests {
public:
    KnowledgeRequests(HttpClient &http, QString accessToken);

    // The form of a new file item with the file's bytes.
    static MultipartBody fileItem(const QString &name, const QByteArray &fileName, const QByteArray &bytes);

    HttpReply list(const QString &query = QStringLiteral("?limit=100&offset=0")) const;
    HttpReply create(const MultipartBody &body) const;
    HttpReply update(const QString &itemId, const MultipartBody &body) const;
    HttpReply remove(const QString &itemId) const;

    // POST /in-meeting-assistant/answer/for-fine-tuned-question.
    HttpReply ask(const QString &question) const;
    // The "response_text" of ask.
    QString answer(const QString &question) const;

    // A live meeting of the caller started at `at` whose transcript is one line of the
    // customer's, asked to be processed into notes (which feed the company's knowledge); its
    // identifier, empty when a request failed.
    QString processMeetingSaying(const QString &line, const QDateTime &at) const;

    QString accessToken() const { return m_accessToken; }

    // The item of the list with that name; an empty object when there is none.
    QJsonObject itemNamed(const QString &name) const;

private:
    HttpClient &m_http;
    QString m_accessToken;
};
