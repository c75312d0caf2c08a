/*
 * Converts token dates to and from seconds since 1 January 2001 UTC, derives a token set from an
 * authentication reply, and reads or writes that set as JSON through its field table.
 */
#include "auth/auth_tokens.h"

#include "auth/authentication_response.h"

#include <cmath>

namespace {
const QDateTime kReferenceDate = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
} // namespace

QDateTime ReferenceDateCoding::decode(const JsonReader &json)
{
    // Seconds become rounded milliseconds: 86,400.25 gives 00:00:00.250 on 2 January 2001.
    return kReferenceDate.addMSecs(qint64(std::llround(json.number() * 1000.0)));
}

void ReferenceDateCoding::write(JsonWriter &out, const QDateTime &date)
{
    out.value(double(kReferenceDate.msecsTo(date)) / 1000.0);
}

bool AuthTokens::isExpired(const QDateTime &now) const
{
    // With the 300 s margin, checked at 12:00:00, a set expiring at 12:05:00 counts as expired,
    // while one expiring at 12:05:01 does not.
    return expiresAt && *expiresAt <= now.addSecs(kExpiryMarginSeconds);
}

AuthTokens AuthTokens::fromResponse(const AuthenticationResponse &response, const QDateTime &now)
{
    AuthTokens tokens{response.accessToken, response.refreshToken, response.tokenType, std::nullopt, now};
    if (response.expiresIn)
        tokens.expiresAt = now.addSecs(*response.expiresIn);
    return tokens;
}

QByteArray AuthTokens::toJson() const
{
    return toJsonText(*this);
}

std::optional<AuthTokens> AuthTokens::fromJson(const QByteArray &json, QString *error)
{
    try {
        return JsonReader::parse(json).decode<AuthTokens>();
    } catch (const DecodingError &decodingError) {
        if (error)
            *error = decodingError.description();
        return std::nullopt;
    }
}
