#include "validation_errors.h"

#include "http_error.h"

#include <QJsonObject>

void ValidationErrors::add(const QString &type, const QJsonArray &location, const QString &message,
                           const std::optional<QJsonValue> &input)
{
    QJsonObject entry{
        {QStringLiteral("type"), type},
        {QStringLiteral("loc"), location},
        {QStringLiteral("msg"), message},
    };
    if (input)
        entry.insert(QStringLiteral("input"), *input);
    m_detail.append(entry);
}

void ValidationErrors::throwIfAny() const
{
    if (!m_detail.isEmpty())
        throw HttpError::validation(m_detail);
}
