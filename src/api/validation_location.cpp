/*
 * Decodes a loc step from JSON text or a number, and gives it back as JSON or as plain text.
 */
#include "api/validation_location.h"

#include <cmath>

ValidationLocation ValidationLocation::fromJson(const JsonReader &json)
{
    if (json.value().isString())
        return {json.string()};
    if (json.value().isDouble()) {
        const double number = json.value().toDouble();
        // Only whole numbers up to 2^53 in size become integers, since a double holds each of them
        // exactly; 3.5 or 1e20 fall through to the mismatch.
        if (std::trunc(number) == number && std::fabs(number) <= 9007199254740992.0)
            return {qint64(number)};
    }
    // Reached for booleans, null, arrays, objects, and numbers that are fractional or too large.
    json.failTypeMismatch(QStringLiteral("a string or an integer"), QStringLiteral("Expected String or Int"));
}

QJsonValue ValidationLocation::toJson() const
{
    if (const QString *text = std::get_if<QString>(&value))
        return *text;
    return std::get<qint64>(value);
}

QString ValidationLocation::text() const
{
    if (const QString *text = std::get_if<QString>(&value))
        return *text;
    return QString::number(std::get<qint64>(value));
}
