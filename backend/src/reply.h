#pragma once

#include <QHttpServerResponse>

#include <functional>
#include <utility>
#include <variant>

class Database;

// What a route's handler answers: its reply, made at once, or a reading that makes the reply
// later on one of the server's reader threads. A reading only reads, through the connection it
// is given, and holds nothing of the handler's objects: it runs beside other requests, after
// the handler's own transaction has been committed.
class Reply
{
public:
    using Reading = std::function<QHttpServerResponse(const Database &database)>;

    // Not explicit: a handler returns its reply as it is.
    Reply(QHttpServerResponse response)
        : m_value(std::move(response))
    {
    }

    static Reply reading(Reading reading) { return Reply(std::move(reading)); }

    bool isReading() const { return std::holds_alternative<Reading>(m_value); }
    // The reply made at once; only when !isReading().
    QHttpServerResponse takeResponse() { return std::move(std::get<QHttpServerResponse>(m_value)); }
    // The reading; only when isReading().
    Reading takeReading() { return std::move(std::get<Reading>(m_value)); }

private:
    explicit Reply(Reading reading)
        : m_value(std::move(reading))
    {
    }

    std::variant<QHttpServerResponse, Reading> m_value;
};
