#pragma once

#include <QJsonArray>
#include <QJsonValue>

#include <optional>

// The rejected fields of one request, collected so that a single 422 reply names them all, up
// to kMaximumEntries: a body that fails a million times costs a reply of a few kilobytes.
class ValidationErrors
{
public:
    static constexpr int kMaximumEntries = 20;

    // One rejected field: its kind ("missing", "string_type", ...), where it is
    // (["body", "code"], ["query", "limit"]), a readable message and, unless the value is a
    // secret that must never be echoed, the value that was rejected: a text of more than 200
    // characters cut there (and "…" added), an array or object of more than 200 bytes of JSON
    // left out. Beyond kMaximumEntries it is only counted.
    void add(const QString &type, const QJsonArray &location, const QString &message,
             const std::optional<QJsonValue> &input = std::nullopt);

    // Throws the 422 HttpError when anything was rejected; its last entry (type
    // "too_many_errors") says how many were left out.
    void throwIfAny() const;

private:
    QJsonArray m_detail;
    qint64 m_leftOut = 0;
};
