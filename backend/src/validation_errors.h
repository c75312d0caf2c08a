#pragma once

#include <QJsonArray>
#include <QJsonValue>

#include <optional>

// The rejected fields of one request, collected so that a single 422 reply names them all.
class ValidationErrors
{
public:
    // One rejected field: its kind ("missing", "string_type", ...), where it is
    // (["body", "code"], ["query", "limit"]), a readable message and, unless the value is a
    // secret that must never be echoed, the value that was rejected: a text of more than 200
    // characters cut there (and "…" added), an array or object of more than 200 bytes of JSON
    // left out.
    void add(const QString &type, const QJsonArray &location, const QString &message,
             const std::optional<QJsonValue> &input = std::nullopt);

    // Throws the 422 HttpError when anything was rejected.
    void throwIfAny() const;

private:
    QJsonArray m_detail;
};
