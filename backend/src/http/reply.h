#pragma once

#include <QHttpServerResponse>
#include <QObject>

#include <functional>
#include <optional>
#include <utility>
#include <variant>

class Database;

// What a route's handler answers: its reply, made at once, or a reading that makes the reply
// later on one of the server's reader threads. A reading only reads, through the connection it
// is given, and holds nothing of the handler's objects: it runs beside other requests, after
// the handler's own transaction has been committed. A reply that must wait for work on another
// thread comes later: the server hands the handler's function a completion, which it calls on
// the request thread with the reply (of any kind) once the work is done, and the client: an
// object that lives as long as the client's connection (none when it has gone already), which
// the work may take as its context so that it is dropped when no one waits for its reply. The
// request thread serves others meanwhile.
//
// A reading whose reply may be large (a user's meetings with their transcripts) is made first as
// a short one: it gives up, making nothing, once its reply has grown beyond kShortReplyBytes, and
// is then made again as a long one, whole. The reader threads take long readings only so many at
// once that one is always left for the others, which are never kept waiting behind them.
class Reply
{
public:
    enum class Extent { Short, Long };
    static constexpr qsizetype kShortReplyBytes = 8 * 1024 * 1024;
    // The reply, or none when a short reading gave up.
    using Reading = std::function<std::optional<QHttpServerResponse>(const Database &database, Extent extent)>;
    // A reading whose reply is short whatever it reads.
    using ShortReading = std::function<QHttpServerResponse(const Database &database)>;
    using Complete = std::function<void(Reply reply)>;
    using Later = std::function<void(Complete complete, QObject *client)>;

    // Not explicit: a handler returns its reply as it is.
    Reply(QHttpServerResponse response)
        : m_value(std::move(response))
    {
    }

    static Reply reading(ShortReading reading)
    {
        return Reply(Reading([reading = std::move(reading)](const Database &database, Extent) {
            return std::optional<QHttpServerResponse>(reading(database));
        }));
    }
    static Reply largeReading(Reading reading) { return Reply(std::move(reading)); }
    static Reply later(Later later) { return Reply(std::move(later)); }

    bool isReading() const { return std::holds_alternative<Reading>(m_value); }
    bool isLater() const { return std::holds_alternative<Later>(m_value); }
    // The reply made at once, or nothing when it is a reading or comes later.
    const QHttpServerResponse *response() const { return std::get_if<QHttpServerResponse>(&m_value); }
    // The reply made at once; only when neither isReading() nor isLater().
    QHttpServerResponse takeResponse() { return std::move(std::get<QHttpServerResponse>(m_value)); }
    // The reading; only when isReading().
    Reading takeReading() { return std::move(std::get<Reading>(m_value)); }
    // What completes the reply later; only when isLater().
    Later takeLater() { return std::move(std::get<Later>(m_value)); }

private:
    explicit Reply(Reading reading)
        : m_value(std::move(reading))
    {
    }
    explicit Reply(Later later)
        : m_value(std::move(later))
    {
    }

    std::variant<QHttpServerResponse, Reading, Later> m_value;
};
