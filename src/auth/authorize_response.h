#pragma once

#include <QString>

class JsonReader;

// The reply of the login-address requests: the provider page to open, the state the callback
// must carry back, and until when the page is valid (seconds since 1970 UTC).
struct AuthorizeResponse
{
    QString authorizationUrl;
    QString state;
    qint64 expiresAt = 0;

    static AuthorizeResponse fromJson(const JsonReader &json);
};
