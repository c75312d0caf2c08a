/*
 * Turns a response body into typed values and reports each failure as a DecodingError that carries
 * the key path where it happened. JsonReader pairs one JSON value with its path. Each typed read
 * checks the JSON type first. A null is reported as a missing value, and any other wrong type as a
 * type mismatch. object() and elements() hand out readers whose paths grow by ".key" or "[index]",
 * so a failure deep inside a record still names where it came from. JsonObjectReader separates
 * missing keys from null ones for required keys and treats both as none for optional keys.
 */
#include "api/json_reader.h"

#include "api/json_date_coding.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// Gives the phrase for the found type in the default mismatch message; Undefined is reported as
// null like Null.
QString typeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    }
    // Reached only for a type value outside the six handled cases.
    return QStringLiteral("another type");
}

} // namespace

JsonReader JsonReader::parse(const QByteArray &body)
{
    // QJsonDocument cannot hold a top-level scalar: read the body as the one element of an array.
    QJsonParseError error{};
    // A body "0" becomes "[0]", an array of one element. An empty body becomes "[]" and fails the
    // size check, and "1,2" becomes "[1,2]" with two elements, so it is rejected too.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + body + QByteArray("]"), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        throw DecodingError::dataCorrupted(QString(), QStringLiteral("not valid JSON"),
                                           QStringLiteral("The given data was not valid JSON."));
    // The single element, read with the empty path of the top level.
    return JsonReader(document.array().at(0));
}

JsonReader::JsonReader(QJsonValue value, QString codingPath)
    : m_value(std::move(value))
    , m_codingPath(std::move(codingPath))
{
}

void JsonReader::failTypeMismatch(const QString &expected, const QString &debugDescription) const
{
    // A null or undefined value is reported as a missing value rather than as a wrong type.
    if (isNull())
        throw DecodingError::valueNotFound(m_codingPath, expected);
    // With no message given, expecting "a string" and finding 5 reads "Expected to decode a string
    // but found a number instead."
    throw DecodingError::typeMismatch(
        m_codingPath, expected,
        debugDescription.isEmpty()
            ? QStringLiteral("Expected to decode ") + expected + QStringLiteral(" but found ") + typeName(m_value)
                + QStringLiteral(" instead.")
            : debugDescription);
}

// failTypeMismatch never returns, so toString is reached only for a JSON string.
QString JsonReader::expectString(const QString &expected) const
{
    if (!m_value.isString())
        failTypeMismatch(expected);
    return m_value.toString();
}

QString JsonReader::string() const
{
    return expectString(QStringLiteral("a string"));
}

bool JsonReader::boolean() const
{
    if (!m_value.isBool())
        failTypeMismatch(QStringLiteral("a boolean"));
    return m_value.toBool();
}

qint64 JsonReader::integer() const
{
    // JSON numbers arrive as doubles, so the whole-number check is done on the double.
    if (!m_value.isDouble())
        failTypeMismatch(QStringLiteral("a whole number"));
    const double number = m_value.toDouble();
    // 2.5 fails the trunc test. Anything beyond 2^53 in magnitude is rejected because a double can
    // no longer tell neighbouring integers apart there.
    if (std::trunc(number) != number || std::fabs(number) > 9007199254740992.0)
        throw DecodingError::dataCorrupted(m_codingPath, QStringLiteral("not a whole number that fits"),
                                           QStringLiteral("Parsed JSON number does not fit."));
    // The cast is exact, because the checks above keep the value whole and within 2^53.
    return qint64(number);
}

double JsonReader::number() const
{
    if (!m_value.isDouble())
        failTypeMismatch(QStringLiteral("a number"));
    return m_value.toDouble();
}

QUuid JsonReader::uuid() const
{
    const QString text = expectString(QStringLiteral("a UUID string"));
    // Exactly 8-4-4-4-12 hexadecimal digits, either case, without braces.
    static const QRegularExpression form(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    // The pattern rejects the braced and other forms that QUuid::fromString would also accept, so
    // only the bare 8-4-4-4-12 text passes.
    if (!form.match(text).hasMatch())
        throw DecodingError::dataCorrupted(m_codingPath, QStringLiteral("not a UUID"),
                                           QStringLiteral("Attempted to decode UUID from invalid UUID string."));
    return QUuid::fromString(text);
}

QDateTime JsonReader::date() const
{
    const QString text = expectString(QStringLiteral("a date string"));
    // The decoded instant is returned as it comes, in UTC.
    if (std::optional<QDateTime> date = JsonDateCoding::decodeFlexibleDate(text))
        return *date;
    // The debug description quotes the rejected text, as JsonDateCoding builds it.
    throw DecodingError::dataCorrupted(m_codingPath, QStringLiteral("not a date in a supported format"),
                                       JsonDateCoding::unreadableDateDebugDescription(text));
}

JsonObjectReader JsonReader::object() const
{
    if (!m_value.isObject())
        failTypeMismatch(QStringLiteral("an object"));
    // The object reader keeps this path, so the keys read from it extend it.
    return JsonObjectReader(m_value.toObject(), m_codingPath);
}

QList<JsonReader> JsonReader::elements() const
{
    if (!m_value.isArray())
        failTypeMismatch(QStringLiteral("an array"));
    const QJsonArray array = m_value.toArray();
    QList<JsonReader> elements;
    elements.reserve(array.size());
    // Under the path "meetings", element 2 gets "meetings[2]"; at the top level, with an empty
    // path, it gets "[2]".
    for (qsizetype index = 0; index < array.size(); ++index)
        elements.append(JsonReader(array.at(index), m_codingPath + QLatin1Char('[') + QString::number(index) + QLatin1Char(']')));
    return elements;
}

// Reads a 64-bit whole number first, then narrows it. For example, 3000000000 passes integer() but
// throws here with the same reason and message.
int JsonDecoding<int>::decode(const JsonReader &json)
{
    const qint64 value = json.integer();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw DecodingError::dataCorrupted(json.codingPath(), QStringLiteral("not a whole number that fits"),
                                           QStringLiteral("Parsed JSON number does not fit."));
    return int(value);
}

JsonObjectReader::JsonObjectReader(QJsonObject object, QString codingPath)
    : m_object(std::move(object))
    , m_codingPath(std::move(codingPath))
{
}

// Below "meeting_owner" the key "id" gives "meeting_owner.id"; at the top level the bare key is
// used.
QString JsonObjectReader::pathOf(const QString &key) const
{
    return m_codingPath.isEmpty() ? key : m_codingPath + QLatin1Char('.') + key;
}

// A key that is present but null fails differently from an absent one: keyNotFound against
// valueNotFound. The type check is left to the decode that follows.
JsonReader JsonObjectReader::required(const QString &key) const
{
    const auto found = m_object.constFind(key);
    if (found == m_object.constEnd())
        throw DecodingError::keyNotFound(pathOf(key));
    if (found->isNull())
        throw DecodingError::valueNotFound(pathOf(key), QStringLiteral("a value"));
    return JsonReader(*found, pathOf(key));
}

// An absent key and an explicit null both give none, so writers may send either.
std::optional<JsonReader> JsonObjectReader::optional(const QString &key) const
{
    const auto found = m_object.constFind(key);
    if (found == m_object.constEnd() || found->isNull())
        return std::nullopt;
    return JsonReader(*found, pathOf(key));
}
