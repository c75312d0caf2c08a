/*
 * Builds the entries of a 422 reply's detail array one at a time, and throws them together once
 * all of the request's fields have been checked.
 */
#include "validation_errors.h"

#include "bounded_text.h"
#include "http_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The rejected value as it is echoed: a long text cut, a long array or object left out.
std::optional<QJsonValue> echoOf(const QJsonValue &input)
{
    // Strings are cut, never dropped: BoundedText keeps kEchoLength characters and adds an
    // ellipsis.
    if (input.isString())
        return BoundedText::cut(input.toString(), BoundedText::kEchoLength);
    // Only arrays and objects are measured, as compact JSON. Numbers, booleans and null give an
    // empty array here and are always echoed. A 250-byte object is left out; a 150-byte one is
    // echoed whole.
    const QByteArray json = input.isArray()    ? QJsonDocument(input.toArray()).toJson(QJsonDocument::Compact)
                            : input.isObject() ? QJsonDocument(input.toObject()).toJson(QJsonDocument::Compact)
                                               : QByteArray();
    if (json.size() > BoundedText::kEchoLength)
        return std::nullopt;
    return input;
}

} // namespace

void ValidationErrors::add(const QString &type, const QJsonArray &location, const QString &message,
                           const std::optional<QJsonValue> &input)
{
    QJsonObject entry{
        {QStringLiteral("type"), type},
        {QStringLiteral("loc"), location},
        {QStringLiteral("msg"), message},
    };
    // With no input, or one too large to echo, the entry has no "input" key.
    if (const auto echo = input ? echoOf(*input) : std::nullopt)
        entry.insert(QStringLiteral("input"), *echo);
    m_detail.append(entry);
}

void ValidationErrors::throwIfAny() const
{
    if (!m_detail.isEmpty())
        throw HttpError::validation(m_detail);
}
