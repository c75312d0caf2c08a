/*
 * Serves HTTP on a free localhost port for tests. Every request reaches the missing handler, which
 * records it and then either parks its socket under a held route or answers at once. Answers come
 * from replyFor, which tries the handler, then the route's queue, then the route's fixed reply,
 * then the shared queue, and otherwise sends a 404 naming the route. Tests read requests back
 * through requestsTo and can block on waitForRequests until enough have arrived.
 */
#include "support/fake_backend.h"

#include <QEventLoop>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>

namespace {

QString routeKey(const QByteArray &method, const QString &path)
{
    // Uppercasing makes keys match however a test spells the method: "get" with "/users" gives
    // "GET /users".
    return QString::fromLatin1(method.toUpper()) + QLatin1Char(' ') + path;
}

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Connect:
        return "CONNECT";
    case QHttpServerRequest::Method::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

} // namespace

FakeReply FakeReply::json(int status, const QByteArray &body)
{
    FakeReply reply;
    reply.status = status;
    reply.body = body;
    reply.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    return reply;
}

FakeReply FakeReply::json(int status, const QJsonValue &value)
{
    QByteArray body;
    if (value.isObject())
        body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else {
        // QJsonDocument holds only objects or arrays, so a bare value is wrapped in a one-element
        // array and the brackets are cut: 5 becomes "[5]", then "5".
        body = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        body = body.mid(1, body.size() - 2);
    }
    return json(status, body);
}

FakeReply FakeReply::empty(int status)
{
    FakeReply reply;
    reply.status = status;
    return reply;
}

FakeReply FakeReply::text(int status, const QByteArray &body, const QByteArray &contentType)
{
    FakeReply reply;
    reply.status = status;
    reply.body = body;
    reply.headers.append(qMakePair(QByteArray("Content-Type"), contentType));
    return reply;
}

FakeReply FakeReply::drop()
{
    FakeReply reply;
    reply.dropConnection = true;
    return reply;
}

FakeReply &FakeReply::withHeader(const QByteArray &name, const QByteArray &value)
{
    headers.append(qMakePair(name, value));
    return *this;
}

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Names compare case-insensitively and the first match wins. An absent header and an empty value
// both give an empty array, so hasHeader is needed to tell them apart.
QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return QByteArray();
}

QJsonDocument RecordedRequest::json() const
{
    return QJsonDocument::fromJson(body);
}

FakeBackend::FakeBackend(QObject *parent)
    : QObject(parent)
    , m_server(std::make_unique<QHttpServer>())
{
    // No routes are registered, so this handler sees every request. Recording comes first, so a
    // request stays visible even when it is held or dropped.
    m_server->setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        RecordedRequest recorded;
        recorded.method = methodName(request.method());
        recorded.url = request.url();
        // Path and query stay percent-encoded, so routes and requestsTo must be given encoded
        // paths.
        recorded.path = request.url().path(QUrl::FullyEncoded);
        recorded.query = request.url().query(QUrl::FullyEncoded);
        recorded.headers = request.headers();
        recorded.body = request.body();
        m_requests.append(recorded);

        const auto held = m_held.find(routeKey(recorded.method, recorded.path));
        if (held != m_held.end())
            held->append({responder.socket(), recorded});
        else
            answer(responder.socket(), recorded);
        Q_EMIT requestReceived();
    });
    // Port 0 lets the system pick any free port; a returned 0 means listening failed.
    m_port = m_server->listen(QHostAddress::LocalHost, 0);
    if (m_port == 0)
        qFatal("FakeBackend: cannot listen on 127.0.0.1");
}

FakeBackend::~FakeBackend() = default;

QString FakeBackend::baseURL() const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(m_port);
}

void FakeBackend::enqueue(const FakeReply &reply)
{
    m_queue.push_back(reply);
}

void FakeBackend::enqueue(const QByteArray &method, const QString &path, const FakeReply &reply)
{
    m_routeQueues[routeKey(method, path)].push_back(reply);
}

void FakeBackend::setReply(const QByteArray &method, const QString &path, const FakeReply &reply)
{
    m_routeReplies.insert(routeKey(method, path), reply);
}

void FakeBackend::setHandler(Handler handler)
{
    m_handler = std::move(handler);
}

void FakeBackend::hold(const QByteArray &method, const QString &path)
{
    // operator[] creates an empty list for the key, and that entry is what marks the route as held
    // before any request arrives.
    m_held[routeKey(method, path)];
}

int FakeBackend::heldCount(const QByteArray &method, const QString &path) const
{
    return int(m_held.value(routeKey(method, path)).size());
}

bool FakeBackend::release(const QByteArray &method, const QString &path, int index)
{
    const auto held = m_held.find(routeKey(method, path));
    if (held == m_held.end() || index < 0 || index >= held->size())
        return false;
    // The reply is chosen only at release, so replies configured after the request arrived still
    // apply.
    const HeldRequest waiting = held->takeAt(index);
    if (waiting.socket)
        answer(waiting.socket, waiting.request);
    return true;
}

void FakeBackend::answer(QTcpSocket *socket, const RecordedRequest &request)
{
    const FakeReply reply = replyFor(request);
    // abort closes the connection without writing any response.
    if (reply.dropConnection) {
        socket->abort();
        return;
    }
    // Written by hand so that any status code, known to Qt or not, can be sent.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Fake\r\n";
    for (const auto &header : reply.headers)
        head += header.first + ": " + header.second + "\r\n";
    // Content-Length is always sent, 0 for an empty reply, so the client knows where the body
    // ends.
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
    socket->write(head + reply.body);
}

QList<RecordedRequest> FakeBackend::requestsTo(const QByteArray &method, const QString &path) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest &request : m_requests) {
        if (request.method == method.toUpper() && request.path == path)
            matching.append(request);
    }
    return matching;
}

void FakeBackend::reset()
{
    m_requests.clear();
    m_queue.clear();
    m_routeQueues.clear();
    m_routeReplies.clear();
    m_handler = nullptr;
    m_held.clear();
}

bool FakeBackend::waitForRequests(int count, int timeoutMilliseconds)
{
    // Counts every request since the last reset, not only new ones: with 2 already recorded,
    // asking for 2 returns at once.
    if (m_requests.size() >= count)
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The nested loop lets the server accept and handle connections. It quits on the timer or as
    // soon as the count is reached, and the count is checked again afterwards.
    connect(this, &FakeBackend::requestReceived, &loop, [&] {
        if (m_requests.size() >= count)
            loop.quit();
    });
    timer.start(timeoutMilliseconds);
    loop.exec();
    return m_requests.size() >= count;
}

FakeReply FakeBackend::replyFor(const RecordedRequest &request)
{
    if (m_handler) {
        // A handler returning nullopt passes the request on to the configured replies.
        if (std::optional<FakeReply> reply = m_handler(request))
            return *reply;
    }
    const QString key = routeKey(request.method, request.path);
    auto queue = m_routeQueues.find(key);
    // Each queued reply is used once, front first, and a route's queue is tried before its fixed
    // reply, which is reused for every request.
    if (queue != m_routeQueues.end() && !queue->empty()) {
        FakeReply reply = queue->front();
        queue->pop_front();
        return reply;
    }
    const auto fixed = m_routeReplies.constFind(key);
    if (fixed != m_routeReplies.constEnd())
        return *fixed;
    if (!m_queue.empty()) {
        FakeReply reply = m_queue.front();
        m_queue.pop_front();
        return reply;
    }
    // For example, an unconfigured GET /x gets a 404 with {"message":"No fake reply for GET /x"}.
    QJsonObject body{{QStringLiteral("message"), QStringLiteral("No fake reply for ") + key}};
    return FakeReply::json(404, QJsonValue(body));
}
