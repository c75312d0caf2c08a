/*
 * Writes the redirect address and code verifier into a JSON object for the login-address requests.
 */
#include "auth/authorize_request.h"

#include "api/json_writer.h"

QJsonObject AuthorizeRequest::toJson() const
{
    JsonObjectWriter object;
    object.set(QStringLiteral("redirect_uri"), redirectUri);
    object.set(QStringLiteral("code_verifier"), codeVerifier);
    return object.object();
}
