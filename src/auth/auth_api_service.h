#pragma once

#include "api/base_api_service.h"
#include "auth/authentication_response.h"
#include "auth/authorize_response.h"
#include "auth/verify_connection_token_response.h"

// The backend's authentication endpoints: the providers' login addresses, the exchange of a
// callback code for tokens, the session check, the refresh and the logout.
class AuthAPIService : public BaseAPIService
{
public:
    // The verifier lengths that PKCE allows.
    static constexpr int kMinVerifierLength = 43;
    static constexpr int kMaxVerifierLength = 128;

    using BaseAPIService::BaseAPIService;

    static AuthAPIService &shared();

    QCoro::Task<AuthorizeResponse> getGoogleAuthorizationURL(QString redirectUri, QString codeVerifier);
    QCoro::Task<AuthorizeResponse> getMicrosoftAuthorizationURL(QString redirectUri, QString codeVerifier);
    QCoro::Task<AuthenticationResponse> exchangeGoogleCallback(QString code, QString codeVerifier, QString state,
                                                               QString redirectUri);
    QCoro::Task<AuthenticationResponse> exchangeMicrosoftCallback(QString code, QString codeVerifier, QString state,
                                                                  QString redirectUri);
    QCoro::Task<VerifyConnectionTokenResponse> verifyConnectionToken();
    QCoro::Task<AuthenticationResponse> refreshAccessToken(QString refreshToken);
    QCoro::Task<void> logout();

    // The app's short version text, or "unknown".
    static QString appVersionString();

private:
    QCoro::Task<AuthorizeResponse> getAuthorizationURL(QString path, QString redirectUri, QString codeVerifier);
    QCoro::Task<AuthenticationResponse> exchangeCallback(QString path, QString code, QString codeVerifier,
                                                         QString state, QString redirectUri);
    // A request whose address carries the "app_version" query item.
    APIRequest makeVersionedRequest(const QByteArray &method, const QString &path, Authorization authorization);
};
