#pragma once

#include <QObject>
#include <QTimer>
#include <QWebSocketProtocol>

class BackendServer;
class Clock;
class QWebSocket;
class SpeechRecognizerFactory;
class StreamSession;
class TranscriptionKeyStore;

// The speech-to-text stream at kPath on the backend's own port. A connection is admitted when
// its raw "Authorization" value is a valid temporary key and its query asks for what the
// service serves; it is refused by a close with kNotAuthorized or kInvalidQuery and a reason.
// Each admitted connection becomes a session with a recognition thread of its own.
class StreamServer : public QObject
{
    Q_OBJECT

public:
    static constexpr auto kPath = "/v3/ws";
    static constexpr auto kInvalidQuery = QWebSocketProtocol::CloseCode(4000);
    static constexpr auto kNotAuthorized = QWebSocketProtocol::CloseCode(4001);
    static constexpr qint64 kMaximumSessionSeconds = 3 * 60 * 60;
    static constexpr int kCheckIntervalMs = 1000;

    StreamServer(BackendServer &http, const TranscriptionKeyStore &keys, SpeechRecognizerFactory &recognizers,
                 const Clock &clock, qint64 idleTimeoutSeconds, QObject *parent = nullptr);
    // Closes the sessions and waits for their recognition threads.
    ~StreamServer() override;

    // Ends the sessions that have expired or been idle too long; runs every kCheckIntervalMs.
    void checkSessions();

private:
    void acceptConnections();
    void admit(QWebSocket *socket);
    void refuse(QWebSocket *socket, QWebSocketProtocol::CloseCode code, const QString &reason);

    BackendServer &m_http;
    const TranscriptionKeyStore &m_keys;
    SpeechRecognizerFactory &m_recognizers;
    const Clock &m_clock;
    qint64 m_idleTimeoutMs;
    QTimer m_checkTimer;
};
