#pragma once

#include "speech/audio_pace_guard.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <QWebSocketProtocol>

#include <optional>
#include <utility>

class BackendServer;
class Clock;
class QWebSocket;
class SpeechRecognizerFactory;
class StreamSession;
class TranscriptionKeyStore;
class UserDirectory;
struct StreamOptions;

// The speech-to-text stream at kPath on the backend's own port. A connection is admitted when
// its raw "Authorization" value is a valid temporary key, its query asks for what the service
// serves and neither its user nor the service has as many streams open as allowed; it is
// refused by a close with kNotAuthorized, kInvalidQuery, kTooManyUserStreams or kServerBusy
// and a reason; when the service is full, a stream that has sent only silence for the idle
// time-out gives way to the connection (the one silent longest). Each admitted connection becomes a session with a
// recognition thread of its own; a session whose user has been deleted is ended with kNotAuthorized.
class StreamServer : public QObject
{
    Q_OBJECT

public:
    static constexpr auto kPath = "/v3/ws";
    static constexpr auto kInvalidQuery = QWebSocketProtocol::CloseCode(4000);
    static constexpr auto kNotAuthorized = QWebSocketProtocol::CloseCode(4001);
    static constexpr auto kTooManyUserStreams = QWebSocketProtocol::CloseCode(4029);
    // 1013 ("try again later") in the range of the service's own codes: Qt's WebSocket client
    // takes a close with 1013 for a protocol error and drops its reason.
    static constexpr auto kServerBusy = QWebSocketProtocol::CloseCode(4013);
    static constexpr qint64 kMaximumSessionSeconds = 3 * 60 * 60;
    static constexpr int kCheckIntervalMs = 1000;

    StreamServer(BackendServer &http, const TranscriptionKeyStore &keys, const UserDirectory &users,
                 SpeechRecognizerFactory &recognizers, const Clock &clock, const StreamOptions &options,
                 QObject *parent = nullptr);
    // Closes the sessions and waits for their recognition threads.
    ~StreamServer() override;

    // Ends the sessions that have expired or been idle too long, and those of deleted users;
    // runs every kCheckIntervalMs.
    void checkSessions();
    // The sessions open now.
    QList<StreamSession *> sessions() const;

private:
    void acceptConnections();
    void admit(QWebSocket *socket);
    void refuse(QWebSocket *socket, QWebSocketProtocol::CloseCode code, const QString &reason);
    // Why the user may open no further stream now; none when they may.
    std::optional<std::pair<QWebSocketProtocol::CloseCode, QString>> fullFor(const QString &userId) const;
    // Ends the stream silent longest, when one has been silent for the idle time-out; whether
    // one gave way.
    bool makeRoom();

    BackendServer &m_http;
    const TranscriptionKeyStore &m_keys;
    const UserDirectory &m_users;
    SpeechRecognizerFactory &m_recognizers;
    const Clock &m_clock;
    qint64 m_idleTimeoutMs;
    int m_maxStreams;
    int m_maxStreamsPerUser;
    qint64 m_maxQueuedAudioMs;
    AudioPaceGuard::Limits m_audioPace;
    QTimer m_checkTimer;
};
