/*
 * Wraps one HttpClient and one access token into the requests a test makes to the knowledge base
 * and the instant-answer endpoint. list, remove and ask use the client's helpers, while create and
 * update send a finished multipart body under that body's own content type. answer and itemNamed
 * build on ask and list. processMeetingSaying chains three meeting requests so that one spoken
 * line reaches processing.
 */
#include "support/knowledge_requests.h"

#include "wire/wire_format.h"

#include <QJsonArray>
#include <QJsonDocument>

KnowledgeRequests::KnowledgeRequests(HttpClient &http, QString accessToken)
    : m_http(http)
    , m_accessToken(std::move(accessToken))
{
}

// Parts go in a fixed order, with the file last under the field name "file". The body is returned
// unfinished, and create or update finish it.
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
    // A reply without a string response_text gives an empty string.
    return ask(question).object().value(QLatin1String("response_text")).toString();
}

QString KnowledgeRequests::processMeetingSaying(const QString &line, const QDateTime &at) const
{
    const auto send = [this](const QByteArray &method, const QString &path, const QJsonObject &body) {
        return m_http.send(method, path, QJsonDocument(body).toJson(QJsonDocument::Compact),
                           HttpClient::bearer(m_accessToken));
    };
    // The one timestamp is both the meeting's start and the time of its single transcript line.
    const QString when = WireFormat::timestamp(at.toMSecsSinceEpoch());
    const HttpReply started = send("POST", QStringLiteral("/meeting/live"),
                                   {{QStringLiteral("started_datetime_utc"), when},
                                    {QStringLiteral("meeting_application"), QStringLiteral("zoom")}});
    const QString id = started.object().value(QLatin1String("id")).toString();
    const QJsonObject said{{QStringLiteral("speaker"), QStringLiteral("Others")},
                           {QStringLiteral("text"), line},
                           {QStringLiteral("timestamp"), when}};
    // The && chain short-circuits: the transcript PUT goes out only after the start answered 200,
    // and processing only after the PUT did. The first failure therefore skips the rest and yields
    // an empty id.
    const bool asked = started.status == 200
        && send("PUT", QStringLiteral("/meeting/live/") + id,
                {{QStringLiteral("transcript"), QJsonArray{said}},
                 {QStringLiteral("instant_answer_logs"), QJsonArray()}})
                .status
            == 200
        && send("POST", QStringLiteral("/meeting/process/") + id, {}).status == 200;
    return asked ? id : QString();
}

QJsonObject KnowledgeRequests::itemNamed(const QString &name) const
{
    // Only the default first page (limit 100) is searched, so an item past it is not found; among
    // duplicate names the first one listed wins.
    for (const QJsonValue &item : list().array()) {
        if (item.toObject().value(QLatin1String("name")).toString() == name)
            return item.toObject();
    }
    return {};
}
