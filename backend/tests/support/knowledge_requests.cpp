#include "support/knowledge_requests.h"

#include <QJsonArray>

KnowledgeRequests::KnowledgeRequests(HttpClient &http, QString accessToken)
    : m_http(http)
    , m_accessToken(std::move(accessToken))
{
}

MultipartBody KnowledgeRequests::fileItem(const QString &name, const QByteArray &fileName, const QByteArray &bytes)
{
    MultipartBody body;
    body.text(QStringLiteral("name"), name)
        .text(QStringLiteral("type"), QStringLiteral("file"))
        .text(QStringLiteral("discover_sub_urls"), QStringLiteral("false"))
        .file(fileName, bytes);
    return body;
}

HttpReply KnowledgeRequests::list(const QString &query) const
{
    return m_http.get(QStringLiteral("/knowledge-base") + query, m_accessToken);
}

HttpReply KnowledgeRequests::create(const MultipartBody &body) const
{
    return m_http.send("POST", QStringLiteral("/knowledge-base"), body.finish(), HttpClient::bearer(m_accessToken),
                       body.contentType());
}

HttpReply KnowledgeRequests::update(const QString &itemId, const MultipartBody &body) const
{
    return m_http.send("PUT", QStringLiteral("/knowledge-base/") + itemId, body.finish(),
                       HttpClient::bearer(m_accessToken), body.contentType());
}

HttpReply KnowledgeRequests::remove(const QString &itemId) const
{
    return m_http.remove(QStringLiteral("/knowledge-base/") + itemId, m_accessToken);
}

HttpReply KnowledgeRequests::ask(const QString &question) const
{
    return m_http.post(QStringLiteral("/in-meeting-assistant/answer/for-fine-tuned-question"),
                       {{QStringLiteral("question"), question}}, m_accessToken);
}

QString KnowledgeRequests::answer(const QString &question) const
{
    return ask(question).object().value(QLatin1String("response_text")).toString();
}

QJsonObject KnowledgeRequests::itemNamed(const QString &name) const
{
    for (const QJsonValue &item : list().array()) {
        if (item.toObject().value(QLatin1String("name")).toString() == name)
            return item.toObject();
    }
    return {};
}
