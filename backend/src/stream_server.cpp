/*
 * Takes speech-to-text WebSocket connections from the backend's HTTP server and checks each one's
 * key and query. An admitted connection becomes a StreamSession, a child of the server with a
 * QThread that is also parented to the server. A timer set to kCheckIntervalMs walks these child
 * sessions so that each can end itself when expired or idle, and a session is deleted after its
 * ended() signal. Refused sockets are reparented here too and delete themselves once disconnected.
 */
#include "stream_server.h"

#include "backend_server.h"
#include "clock.h"
#include "stream_query.h"
#include "stream_session.h"
#include "transcription_key_store.h"

#include <QThread>
#include <QWebSocket>

StreamServer::StreamServer(BackendServer &http, const TranscriptionKeyStore &keys,
                           SpeechRecognizerFactory &recognizers, const Clock &clock, qint64 idleTimeoutSeconds,
                           QObject *parent)
    : QObject(parent)
    , m_http(http)
    , m_keys(keys)
    , m_recognizers(recognizers)
    , m_clock(clock)
    , m_idleTimeoutMs(idleTimeoutSeconds * 1000)
{
    // Registered so that TurnUpdate values can travel through queued connections between the
    // worker threads and the sessions.
    qRegisterMetaType<TurnUpdate>();
    m_http.acceptWebSocketsAt(QString::fromLatin1(kPath));
    connect(&m_http, &BackendServer::newWebSocketConnection, this, &StreamServer::acceptConnections);
    connect(&m_checkTimer, &QTimer::timeout, this, &StreamServer::checkSessions);
    m_checkTimer.start(kCheckIntervalMs);
}

StreamServer::~StreamServer()
{
    // Sessions are deleted first. Every thread still a direct child is then told to quit and
    // waited for, so none runs on after the server is gone.
    qDeleteAll(findChildren<StreamSession *>(Qt::FindDirectChildrenOnly));
    const QList<QThread *> threads = findChildren<QThread *>(Qt::FindDirectChildrenOnly);
    for (QThread *thread : threads) {
        thread->quit();
        thread->wait();
    }
}

void StreamServer::checkSessions()
{
    const QDateTime now = m_clock.now();
    const QList<StreamSession *> sessions = findChildren<StreamSession *>(Qt::FindDirectChildrenOnly);
    for (StreamSession *session : sessions)
        session->checkTime(now, m_idleTimeoutMs);
}

void StreamServer::acceptConnections()
{
    // Drains every pending connection, since one signal may stand for several; release() hands
    // each socket's ownership to admit().
    while (m_http.hasPendingWebSocketConnections())
        admit(m_http.nextPendingWebSocketConnection().release());
}

void StreamServer::admit(QWebSocket *socket)
{
    // Parenting to the server makes it own the socket, whether the connection is refused or handed
    // to a session.
    socket->setParent(this);
    // The whole raw header value is used as the key; no scheme prefix is stripped.
    const QString key = QString::fromUtf8(socket->request().rawHeader("Authorization"));
    const TranscriptionKeyStore::Check check = m_keys.check(key);
    if (check.status == TranscriptionKeyStore::Status::Unknown) {
        refuse(socket, kNotAuthorized, QStringLiteral("Unknown transcription key"));
        return;
    }
    if (check.status == TranscriptionKeyStore::Status::Expired) {
        refuse(socket, kNotAuthorized, QStringLiteral("Transcription key expired"));
        return;
    }
    const auto query = StreamQuery::parse(socket->requestUrl().query(QUrl::FullyEncoded));
    if (const auto *reason = std::get_if<QString>(&query)) {
        refuse(socket, kInvalidQuery, *reason);
        return;
    }
    // The session gets an absolute expiry kMaximumSessionSeconds (three hours) from now and a
    // fresh, unstarted thread. The server keeps no list of sessions and finds them as its
    // children.
    auto *session = new StreamSession(socket, std::get<StreamQuery>(query), m_recognizers, new QThread(this), m_clock,
                                      m_clock.now().addSecs(kMaximumSessionSeconds), this);
    // Deferred with deleteLater, because ended() is emitted from within the session's own code.
    connect(session, &StreamSession::ended, session, &QObject::deleteLater);
}

void StreamServer::refuse(QWebSocket *socket, QWebSocketProtocol::CloseCode code, const QString &reason)
{
    // The socket deletes itself only once the close has completed, so a refused connection leaves
    // nothing behind.
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    // Closed once the upgrade has finished with the connection: a close within the hand-over
    // leaves Qt HttpServer reading a closed socket.
    QMetaObject::invokeMethod(socket, [socket, code, reason] { socket->close(code, reason); }, Qt::QueuedConnection);
}
