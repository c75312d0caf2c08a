/*
 * Writes the refresh body as a JSON object whose one field is "refresh_token".
 */
#include "auth/refresh_token_request.h"

#include "api/json_writer.h"

QJsonObject RefreshTokenRequest::toJson() const
{
    JsonObjectWriter object;
    object.set(QStringLiteral("refresh_token"), refreshToken);
    return object.object();
}
