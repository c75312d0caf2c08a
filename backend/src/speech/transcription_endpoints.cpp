/*
 * Serves one authenticated GET route that issues a fresh transcription key for the calling user
 * and returns it as the JSON field api_key, marked no-store.
 */
#include "speech/transcription_endpoints.h"

#include "accounts/authenticator.h"
#include "http/router.h"
#include "speech/transcription_key_store.h"

#include <QJsonObject>

TranscriptionEndpoints::TranscriptionEndpoints(const TranscriptionKeyStore &keys, const Authenticator &authenticator)
    : m_keys(keys)
    , m_authenticator(authenticator)
{
}

void TranscriptionEndpoints::addRoutes(Router &router) const
{
    router.add(Router::Method::Get, QStringLiteral("/in-meeting-assistant/transcription/credentials"),
               [this](const QHttpServerRequest &request, const QStringList &) { return credentials(request); });
}

QHttpServerResponse TranscriptionEndpoints::credentials(const QHttpServerRequest &request) const
{
    const Authenticator::Caller caller = m_authenticator.require(request);
    // A key, like a token, is kept by no cache.
    QHttpServerResponse response(QJsonObject{{QStringLiteral("api_key"), m_keys.issue(caller.userId())}});
    response.setHeader("Cache-Control", "no-store");
    return response;
}
