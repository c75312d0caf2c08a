#include "auth/auth_tokens.h"

#include "api/json_reader.h"
#include "auth/authentication_response.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// The stored form counts seconds from 1 January 2001 UTC.
const QDateTime kReferenceDate = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

double toReferenceSeconds(const QDateTime &date)
{
    return double(kReferenceDate.msecsTo(date)) / 1000.0;
}

QDateTime fromReferenceSeconds(double seconds)
{
    return kReferenceDate.addMSecs(qint64(std::llround(seconds * 1000.0)));
}

} // namespace

bool AuthTokens::isExpired(const QDateTime &now) const
{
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
    QJsonObject object{{QStringLiteral("accessToken"), accessToken},
                       {QStringLiteral("tokenType"), tokenType},
                       {QStringLiteral("issuedAt"), toReferenceSeconds(issuedAt)}};
    if (refreshToken)
        object.insert(QStringLiteral("refreshToken"), *refreshToken);
    if (expiresAt)
        object.insert(QStringLiteral("expiresAt"), toReferenceSeconds(*expiresAt));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<AuthTokens> AuthTokens::fromJson(const QByteArray &json, QString *error)
{
    try {
        const JsonObjectReader object = JsonReader::parse(json).object();
        AuthTokens tokens;
        tokens.accessToken = object.get<QString>(QStringLiteral("accessToken"));
        tokens.refreshToken = object.getOptional<QString>(QStringLiteral("refreshToken"));
        tokens.tokenType = object.get<QString>(QStringLiteral("tokenType"));
        if (const std::optional<double> expiresAt = object.getOptional<double>(QStringLiteral("expiresAt")))
            tokens.expiresAt = fromReferenceSeconds(*expiresAt);
        tokens.issuedAt = fromReferenceSeconds(object.get<double>(QStringLiteral("issuedAt")));
        return tokens;
    } catch (const DecodingError &decodingError) {
        if (error)
            *error = decodingError.description();
        return std::nullopt;
    }
}
