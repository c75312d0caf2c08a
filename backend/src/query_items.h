#pragma once

#include "validation_errors.h"

#include <QUrlQuery>

class QHttpServerRequest;

// The query items of a request, read one by one. What is missing or malformed is recorded in
// the request's ValidationErrors.
class QueryItems
{
public:
    QueryItems(const QHttpServerRequest &request, ValidationErrors &errors);

    // A whole number within [minimum, maximum]; fallback when the item is absent.
    qint64 integer(const QString &key, qint64 fallback, qint64 minimum, qint64 maximum);

    // A required, non-empty text.
    QString text(const QString &key);

private:
    QUrlQuery m_query;
    ValidationErrors &m_errors;
};
