#include "auth/auth_tokens.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QDateTime kReferenceDate = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

double toReferenceSeconds(const QDateTime &date)
{
    return double(kReferenceDate.msecsTo(date)) / 1000.0;
}

QDateTime fromReferenceSeconds(double seconds)
{
    return kReferenceDate.addMSecs(qint64(std::llround(seconds * 1000.0)));
}

class Reader
{
public:
    explicit Reader(const QJsonObject &object) : m_object(object) {}

    std::optional<QString> text(const QString &key, bool required)
    {
        const QJsonValue value = m_object.value(key);
        if (!required && (value.isUndefined() || value.isNull()))
            return std::nullopt;
        if (!value.isString())
            fail(key, required && (value.isUndefined() || value.isNull()));
        return value.toString();
    }

    std::optional<QDateTime> date(const QString &key, bool required)
    {
        const QJsonValue value = m_object.value(key);
        if (!required && (value.isUndefined() || value.isNull()))
            return std::nullopt;
        if (!value.isDouble())
            fail(key, required && (value.isUndefined() || value.isNull()));
        return fromReferenceSeconds(value.toDouble());
    }

    bool failed() const { return !m_error.isEmpty(); }
    const QString &error() const { return m_error; }

private:
    void fail(const QString &key, bool missing)
    {
        if (m_error.isEmpty())
            m_error = (missing ? QStringLiteral("missing value for key \"%1\"")
                               : QStringLiteral("wrong type for key \"%1\""))
                          .arg(key);
    }

    const QJsonObject &m_object;
    QString m_error;
};

} // namespace

bool AuthTokens::isExpired(const QDateTime &now) const
{
    return expiresAt && *expiresAt <= now.addSecs(kExpiryMarginSeconds);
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
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (!document.isObject()) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                  : QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    Reader reader(object);
    AuthTokens tokens;
    tokens.accessToken = reader.text(QStringLiteral("accessToken"), true).value_or(QString());
    tokens.refreshToken = reader.text(QStringLiteral("refreshToken"), false);
    tokens.tokenType = reader.text(QStringLiteral("tokenType"), true).value_or(QString());
    tokens.expiresAt = reader.date(QStringLiteral("expiresAt"), false);
    tokens.issuedAt = reader.date(QStringLiteral("issuedAt"), true).value_or(QDateTime());
    if (reader.failed()) {
        if (error)
            *error = reader.error();
        return std::nullopt;
    }
    return tokens;
}
