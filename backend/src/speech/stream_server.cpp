#include "speech/stream_server.h"

#include "accounts/user_directory.h"
#include "clock.h"
#include "http/backend_server.h"
#include "speech/stream_options.h"
#include "speech/stream_query.h"
#include "speech/stream_session.h"
#include "speech/transcription_key_store.h"

#include <QThread>
#include <QWebSocket>

StreamServer::StreamServer(BackendServer &http, const TranscriptionKeyStore &keys, const UserDirectory &users,
                           SpeechRecognizerFactory &recognizers, const Clock &clock, const StreamOptions &options,
                           QObject *parent)
    : QObject(parent)
    , m_http(http)
    , m_keys(keys)
    , m_users(users)
    , m_recognizers(recognizers)
    , m_clock(clock)
    , m_idleTimeoutMs(options.idleTimeout * 1000)
    , m_maxStreams(options.maxStreams)
    , m_maxStreamsPerUser(options.maxStreamsPerUser)
    , m_maxQueuedAudioMs(options.maxQueuedAudioMs)
    , m_audioPace{options.audioBurstMs, options.audioPace}
{
    qRegisterMetaType<TurnUpdate>();
    m_http.acceptWebSocketsAt(QString::fromLatin1(kPath));
    connect(&m_http, &BackendServer::newWebSocketConnection, this, &StreamServer::acceptConnections);
    connect(&m_checkTimer, &QTimer::timeout, this, &StreamServer::checkSessions);
    m_checkTimer.start(kCheckIntervalMs);
}

StreamServer::~StreamServer()
{
    qDeleteAll(findChildren<StreamSession *>(Qt::FindDirectChildrenOnly));
    const QList<QThread *> threads = findChildren<QThread *>(Qt::FindDirectChildrenOnly);
    for (QThread *thread : threads) {
        thread->quit();
        thread->wait();
    }
}

QList<StreamSession *> StreamServer::sessions() const
{
    QList<StreamSession *> open = findChildren<StreamSession *>(Qt::FindDirectChildrenOnly);
    open.removeIf([](const StreamSession *session) { return session->isOver(); });
    return open;
}

void StreamServer::checkSessions()
{
    const QDateTime now = m_clock.now();
    for (StreamSession *session : sessions()) {
        if (!m_users.user(session->userId()))
            session->end(kNotAuthorized, QStringLiteral("The user was deleted"));
        else
            session->checkTime(now, m_idleTimeoutMs);
    }
}

std::optional<std::pair<QWebSocketProtocol::CloseCode, QString>> StreamServer::fullFor(const QString &userId) const
{
    const QList<StreamSession *> open = sessions();
    if (std::count_if(open.begin(), open.end(),
                      [&userId](const StreamSession *session) { return session->userId() == userId; })
        >= m_maxStreamsPerUser)
        return std::pair(kTooManyUserStreams, QStringLiteral("Too many streams open for this user"));
    if (open.size() >= m_maxStreams)
        return std::pair(kServerBusy, QStringLiteral("Too many streams open on the server; try again later"));
    return std::nullopt;
}

bool StreamServer::makeRoom()
{
    const QDateTime silentEnough = m_clock.now().addMSecs(-m_idleTimeoutMs);
    StreamSession *silentLongest = nullptr;
    QDateTime longestSince = silentEnough;
    for (StreamSession *session : sessions()) {
        const std::optional<QDateTime> since = session->silentSince();
        if (since && *since <= longestSince) {
            silentLongest = session;
            longestSince = *since;
        }
    }
    if (silentLongest == nullptr)
        return false;
    silentLongest->giveWay();
    return true;
}

void StreamServer::acceptConnections()
{
    while (m_http.hasPendingWebSocketConnections())
        admit(m_http.nextPendingWebSocketConnection().release());
}

void StreamServer::admit(QWebSocket *socket)
{
    socket->setParent(this);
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
    auto full = fullFor(check.userId);
    if (full && full->first == kServerBusy && makeRoom())
        full = fullFor(check.userId);
    if (full) {
        refuse(socket, full->first, full->second);
        return;
    }
    StreamSession::Settings settings{check.userId,
                                     check.companyId,
                                     std::get<StreamQuery>(query),
                                     m_clock.now().addSecs(kMaximumSessionSeconds),
                                     m_maxQueuedAudioMs,
                                     m_audioPace};
    auto *session = new StreamSession(socket, settings, m_recognizers, new QThread(this), m_clock, this);
    connect(session, &StreamSession::ended, session, &QObject::deleteLater);
}

void StreamServer::refuse(QWebSocket *socket, QWebSocketProtocol::CloseCode code, const QString &reason)
{
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    // Closed once the upgrade has finished with the connection: a close within the hand-over
    // leaves Qt HttpServer reading a closed socket.
    QMetaObject::invokeMethod(socket, [socket, code, reason] { socket->close(code, reason); }, Qt::QueuedConnection);
}
