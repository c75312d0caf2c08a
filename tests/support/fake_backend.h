#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPair>
#include <QString>
#include <QUrl>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QHttpServer;
class QTcpSocket;

// An in-process HTTP backend for client tests: a QHttpServer on 127.0.0.1 with a free port that
// records every request and answers with replies the test sets up.
//
//     FakeBackend backend;                                     // listening at once
//     backend.enqueue(FakeReply::json(200, R"([{"id": ...}])"));
//     backend.setReply("GET", "/calendar/status", FakeReply::json(200, R"({"has_access":true})"));
//     MeetingsAPIService service(backend.baseURL());           // "http://127.0.0.1:<port>"
//     ... run the client ...
//     QCOMPARE(backend.requests().size(), 1);
//     QCOMPARE(backend.lastRequest().header("Authorization"), "Bearer t");
//
// Which reply answers a request, first match wins:
//   1. the handler (setHandler), when it returns a reply;
//   2. the queue of that method and path (enqueue(method, path, reply)), one reply per request;
//   3. the fixed reply of that method and path (setReply), for every request;
//   4. the general queue (enqueue(reply)), one reply per request, whatever the route;
//   5. otherwise 404 with {"message": "No fake reply for <METHOD> <path>"}.
// Paths are compared without the query, in their percent-encoded form.
// Requests to a held route (hold) are recorded at once but answered only when the test releases
// them, one by one in any order, so a test decides in which order overlapping requests finish.
// Any status code can be sent (1xx to 999, such as 304 or 600); FakeReply::drop() closes the
// connection without answering (a transport failure for the client).
struct FakeReply
{
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers; // besides Content-Length (always written)
    bool dropConnection = false;

    // A body with "Content-Type: application/json" (the bytes are sent as given, valid JSON or not).
    static FakeReply json(int status, const QByteArray &body);
    static FakeReply json(int status, const QJsonValue &value);
    // No body at all (Content-Length: 0).
    static FakeReply empty(int status = 204);
    static FakeReply text(int status, const QByteArray &body, const QByteArray &contentType = "text/plain");
    static FakeReply drop();

    FakeReply &withHeader(const QByteArray &name, const QByteArray &value);
};

// One request as the fake received it.
struct RecordedRequest
{
    QByteArray method;    // "GET", "POST", ...
    QString path;         // percent-encoded, without the query: "/meeting/ABC%2FX"
    QString query;        // percent-encoded, without "?": "limit=30&offset=0"; empty without one
    QUrl url;             // as the server parsed it
    QList<QPair<QByteArray, QByteArray>> headers; // in the order received
    QByteArray body;

    bool hasHeader(const QByteArray &name) const; // names compared without regard to case
    QByteArray header(const QByteArray &name) const; // the first value; empty when missing
    QJsonDocument json() const;                    // the body parsed (null document when not JSON)
};

class FakeBackend : public QObject
{
    Q_OBJECT

public:
    explicit FakeBackend(QObject *parent = nullptr);
    ~FakeBackend() override;

    quint16 port() const { return m_port; }
    QString baseURL() const; // "http://127.0.0.1:<port>", no trailing slash

    void enqueue(const FakeReply &reply);
    void enqueue(const QByteArray &method, const QString &path, const FakeReply &reply);
    void setReply(const QByteArray &method, const QString &path, const FakeReply &reply);
    using Handler = std::function<std::optional<FakeReply>(const RecordedRequest &request)>;
    void setHandler(Handler handler);

    // Keeps the requests to that method and path unanswered until released.
    void hold(const QByteArray &method, const QString &path);
    // How many requests to that route wait.
    int heldCount(const QByteArray &method, const QString &path) const;
    // Answers the index-th waiting request to that route (in the order they arrived) with the
    // reply chosen now; the route stays held. Returns false when there is no such request.
    bool release(const QByteArray &method, const QString &path, int index = 0);

    const QList<RecordedRequest> &requests() const { return m_requests; }
    const RecordedRequest &lastRequest() const { return m_requests.constLast(); }
    QList<RecordedRequest> requestsTo(const QByteArray &method, const QString &path) const;
    // Forgets the recorded requests and every reply set up.
    void reset();

    // Runs the event loop until `count` requests have arrived or the time-out passed.
    bool waitForRequests(int count, int timeoutMilliseconds = 5000);

Q_SIGNALS:
    void requestReceived();

private:
    FakeReply replyFor(const RecordedRequest &request);
    void answer(QTcpSocket *socket, const RecordedRequest &request);

    struct HeldRequest
    {
        QPointer<QTcpSocket> socket;
        RecordedRequest request;
    };

    std::unique_ptr<QHttpServer> m_server;
    quint16 m_port = 0;
    QList<RecordedRequest> m_requests;
    std::deque<FakeReply> m_queue;
    QHash<QString, std::deque<FakeReply>> m_routeQueues;
    QHash<QString, FakeReply> m_routeReplies;
    Handler m_handler;
    QHash<QString, QList<HeldRequest>> m_held; // by route; a held route is a key, maybe with no requests
};
