#include "auth/verify_connection_token_response.h"

#include "api/json_reader.h"

// Reads the required "user" object and the optional "company" one; a missing or malformed field is
// handled by the reader.
VerifyConnectionTokenResponse VerifyConnectionTokenResponse::fromJson(const JsonReader &json)
{
    const JsonObjectReader object = json.object();
    VerifyConnectionTokenResponse response;
    response.user = object.get<User>(QStringLiteral("user"));
    response.company = object.getOptional<Company>(QStringLiteral("company"));
    return response;
}
