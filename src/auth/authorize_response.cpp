/*
 * Reads all three fields of a login-address reply with get. expires_at stays as the raw count of
 * seconds, with no conversion.
 */
#include "auth/authorize_response.h"

#include "api/json_reader.h"

AuthorizeResponse AuthorizeResponse::fromJson(const JsonReader &json)
{
    const JsonObjectReader object = json.object();
    AuthorizeResponse response;
    response.authorizationUrl = object.get<QString>(QStringLiteral("authorization_url"));
    response.state = object.get<QString>(QStringLiteral("state"));
    response.expiresAt = object.get<qint64>(QStringLiteral("expires_at"));
    return response;
}
