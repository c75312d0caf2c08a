/*
 * Reads a callback or refresh reply from a JSON object. The access token, token type, new-user
 * flag and user are read with get. The refresh token, expiry and company use getOptional, so when
 * they are missing their optionals stay empty.
 */
#include "auth/authentication_response.h"

#include "api/json_reader.h"

AuthenticationResponse AuthenticationResponse::fromJson(const JsonReader &json)
{
    const JsonObjectReader object = json.object();
    AuthenticationResponse response;
    response.accessToken = object.get<QString>(QStringLiteral("access_token"));
    response.refreshToken = object.getOptional<QString>(QStringLiteral("refresh_token"));
    response.tokenType = object.get<QString>(QStringLiteral("token_type"));
    response.expiresIn = object.getOptional<qint64>(QStringLiteral("expires_in"));
    response.isNewUser = object.get<bool>(QStringLiteral("is_new_user"));
    response.user = object.get<User>(QStringLiteral("user"));
    response.company = object.getOptional<Company>(QStringLiteral("company"));
    return response;
}
