#pragma once

#include "wire/validation_errors.h"

#include <QUrlQuery>

class QHttpServerRequest;

// The query items of a request, read one by one. What is missing or malformed is recorded in
// the request's ValidationErrors.
class QueryItems
{
public:
    struct Page
    {
        qint64 limit = 0;
        qint64 offset = 0;
    };

    QueryItems(const QHttpServerRequest &request, ValidationErrors &errors);

    // The paging items of a list: "limit" within [1, maximumLimit], defaultLimit when absent,
    // and "offset" from 0, 0 when absent.
    Page page(qint64 defaultLimit, qint64 maximumLimit);

    // A whole number within [minimum, maximum]; fallback when the item is absent.
    qint64 integer(const QString &key, qint64 fallback, qint64 minimum, qint64 maximum);

    // A required, non-empty text.
    QString text(const QString &key);

private:
    QUrlQuery m_query;
    ValidationErrors &m_errors;
};
