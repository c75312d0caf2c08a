#pragma once

#include <QHttpServerResponse>

class Authenticator;
class Router;
class TranscriptionKeyStore;

// The temporary key with which the signed-in user opens the speech-to-text stream.
class TranscriptionEndpoints
{
public:
    TranscriptionEndpoints(const TranscriptionKeyStore &keys, const Authenticator &authenticator);

    void addRoutes(Router &router) const;

private:
    QHttpServerResponse credentials(const QHttpServerRequest &request) const;

    const TranscriptionKeyStore &m_keys;
    const Authenticator &m_authenticator;
};
