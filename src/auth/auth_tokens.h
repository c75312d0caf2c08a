#pragma once

#include "api/json_record.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

struct AuthenticationResponse;

// A date as the stored tokens hold it: seconds since 1 January 2001 UTC, a JSON number.
struct ReferenceDateCoding
{
    static QDateTime decode(const JsonReader &json);
    static void write(JsonWriter &out, const QDateTime &date);
};

// The one set of sign-in credentials the app holds. Stored in the keychain as a JSON object
// whose keys equal the field names, dates as reference seconds.
struct AuthTokens
{
    QString accessToken;
    std::optional<QString> refreshToken;
    QString tokenType;
    std::optional<QDateTime> expiresAt;
    QDateTime issuedAt;

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("accessToken", &AuthTokens::accessToken),
            jsonField("refreshToken", &AuthTokens::refreshToken),
            jsonField("tokenType", &AuthTokens::tokenType),
            jsonField("expiresAt", &AuthTokens::expiresAt, ReferenceDateCoding{}),
            jsonField("issuedAt", &AuthTokens::issuedAt, ReferenceDateCoding{}),
        };
    }

    // Seconds before expiry at which a set already counts as expired.
    static constexpr qint64 kExpiryMarginSeconds = 300;

    // True when the set expires within the margin of `now` (or has expired); a set without
    // an expiry time never expires.
    bool isExpired(const QDateTime &now) const;

    // The set a sign-in or refresh reply gives, made at `now`. A reply without a refresh token
    // gives a set without one; one without a lifetime gives a set that never expires.
    static AuthTokens fromResponse(const AuthenticationResponse &response, const QDateTime &now);

    QByteArray toJson() const;
    // The set held in `json`, or none when it is not a readable set; `error` then says which
    // key failed (never a value).
    static std::optional<AuthTokens> fromJson(const QByteArray &json, QString *error = nullptr);
};
