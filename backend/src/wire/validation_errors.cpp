/*
 * Collects rejected fields into a detail array. add stops storing entries at kMaximumEntries and
 * only counts the rest, and it echoes each input through echoOf, which cuts or drops values that
 * are too long. throwIfAny turns everything collected into a 422 HttpError.
 */
#include "wire/validation_errors.h"

#include "wire/bounded_text.h"
#include "wire/http_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The rejected value as it is echoed: a long text cut, a long array or object left out.
std::optional<QJsonValue> echoOf(const QJsonValue &input)
{
    // Texts are cut to BoundedText::kEchoLength characters by BoundedText::cut.
    if (input.isString())
        return BoundedText::cut(input.toString(), BoundedText::kEchoLength);
    // Every element takes at least two bytes of JSON: a long array is left out unwritten.
    if ((input.isArray() && input.toArray().size() > BoundedText::kEchoLength / 2)
        || (input.isObject() && input.toObject().size() > BoundedText::kEchoLength / 2))
        return std::nullopt;
    // Numbers, booleans and null get empty json here, so they are always echoed as they are.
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
    // Once the list is full, further errors only raise the count.
    if (m_detail.size() == kMaximumEntries) {
        ++m_leftOut;
        return;
    }
    QJsonObject entry{
        {QStringLiteral("type"), type},
        {QStringLiteral("loc"), location},
        {QStringLiteral("msg"), message},
    };
    // No "input" key is written when the caller passes no input or echoOf leaves the value out.
    if (const auto echo = input ? echoOf(*input) : std::nullopt)
        entry.insert(QStringLiteral("input"), *echo);
    m_detail.append(entry);
}

void ValidationErrors::throwIfAny() const
{
    if (m_detail.isEmpty())
        return;
    // The summary entry goes onto a copy, leaving m_detail unchanged. A reply therefore holds at
    // most kMaximumEntries + 1 entries.
    QJsonArray detail = m_detail;
    if (m_leftOut > 0) {
        detail.append(QJsonObject{
            {QStringLiteral("type"), QStringLiteral("too_many_errors")},
            {QStringLiteral("loc"), QJsonArray()},
            {QStringLiteral("msg"), QStringLiteral("%1 more errors not listed").arg(m_leftOut)},
        });
    }
    throw HttpError::validation(detail);
}
