/*
 * Writes the four exchange fields into a JSON object under the snake_case keys the callback
 * requests send.
 */
#include "auth/oauth_exchange_request.h"

#include "api/json_writer.h"

QJsonObject OAuthExchangeRequest::toJson() const
{
    JsonObjectWriter object;
    object.set(QStringLiteral("code"), code);
    object.set(QStringLiteral("code_verifier"), codeVerifier);
    object.set(QStringLiteral("state"), state);
    object.set(QStringLiteral("redirect_uri"), redirectUri);
    return object.object();
}
