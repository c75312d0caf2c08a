/*
 * Reads query items from the request URL, which is parsed once into a QUrlQuery at construction.
 * integer and text record each problem in the shared ValidationErrors and still return a usable
 * value (the fallback or the decoded text). Callers can therefore read every item and then call
 * throwIfAny once.
 */
#include "wire/query_items.h"

#include <QHttpServerRequest>

#include <limits>

namespace {

QJsonArray location(const QString &key)
{
    return {QStringLiteral("query"), key};
}

} // namespace

QueryItems::QueryItems(const QHttpServerRequest &request, ValidationErrors &errors)
    : m_query(request.url())
    , m_errors(errors)
{
}

QueryItems::Page QueryItems::page(qint64 defaultLimit, qint64 maximumLimit)
{
    const qint64 limit = integer(QStringLiteral("limit"), defaultLimit, 1, maximumLimit);
    // The offset is capped at the largest int.
    const qint64 offset = integer(QStringLiteral("offset"), 0, 0, std::numeric_limits<int>::max());
    return {limit, offset};
}

qint64 QueryItems::integer(const QString &key, qint64 fallback, qint64 minimum, qint64 maximum)
{
    // A missing item gives the fallback with no error. "limit=" with an empty value is present,
    // fails to parse and is recorded.
    if (!m_query.hasQueryItem(key))
        return fallback;
    const QString text = m_query.queryItemValue(key, QUrl::FullyDecoded);
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok) {
        // The raw text is echoed as the input. Example: limit=0 with a minimum of 1 records
        // greater_than_equal and returns the fallback.
        m_errors.add(QStringLiteral("int_parsing"), location(key),
                     QStringLiteral("Input should be a valid integer, unable to parse string as an integer"), text);
    } else if (value < minimum) {
        m_errors.add(QStringLiteral("greater_than_equal"), location(key),
                     QStringLiteral("Input should be greater than or equal to %1").arg(minimum), text);
    } else if (value > maximum) {
        m_errors.add(QStringLiteral("less_than_equal"), location(key),
                     QStringLiteral("Input should be less than or equal to %1").arg(maximum), text);
    } else {
        return value;
    }
    return fallback;
}

QString QueryItems::text(const QString &key)
{
    if (!m_query.hasQueryItem(key)) {
        m_errors.add(QStringLiteral("missing"), location(key), QStringLiteral("Field required"));
        return {};
    }
    const QString value = m_query.queryItemValue(key, QUrl::FullyDecoded);
    // An empty value such as "?q=" is recorded, but the empty string is still returned.
    if (value.isEmpty()) {
        m_errors.add(QStringLiteral("string_too_short"), location(key),
                     QStringLiteral("String should have at least 1 character"), value);
    }
    return value;
}
