#pragma once

#include <QString>

#include <optional>

// What the browser hands back at the end of a sign-in: the authorisation code, the state, and
// the redirect address the callback came to (scheme, "://", host and path, as written).
struct OAuthCallback
{
    QString code;
    QString state;
    QString redirectUri;

    // Reads a callback address. None when it is not a valid address, has no scheme or host, or
    // lacks a "code" or "state" item. Scheme and host are kept exactly as written. In the query
    // an item without "=" counts as absent, an empty value as present, and the last item of a
    // name wins; names compare case-sensitively.
    static std::optional<OAuthCallback> parse(const QString &address);
};
