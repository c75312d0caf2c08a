#pragma once

#include "stream_query.h"
#include "turn_tracker.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QWebSocketProtocol>

class Clock;
class QThread;
class QWebSocket;
class SpeechRecognizerFactory;
class StreamWorker;

// One speech-to-text conversation on an accepted connection: "Begin" once the recogniser is
// ready, audio frames to the worker thread, "Turn" messages back, and the end: "Terminate"
// finishes the open turn and answers "Termination" before the normal close; bad frames, a
// silent client and the session's expiry end it with a close code of their own, also after
// the open turn has been sent. Emits ended() once the connection is gone.
class StreamSession : public QObject
{
    Q_OBJECT

public:
    // Close codes of the service besides the normal 1000.
    static constexpr auto kInvalidAudio = QWebSocketProtocol::CloseCode(4002);
    static constexpr auto kInvalidMessage = QWebSocketProtocol::CloseCode(4003);
    static constexpr auto kSessionExpired = QWebSocketProtocol::CloseCode(4008);
    static constexpr auto kSessionIdle = QWebSocketProtocol::CloseCode(4030);
    static constexpr auto kRecognizerUnavailable = QWebSocketProtocol::CloseCodeBadOperation; // 1011
    static constexpr qint64 kMaximumFrameBytes = 1 << 20;

    // Takes over socket and runs the recognition on thread, which must not be started yet;
    // the thread and the worker are deleted once the thread has stopped.
    StreamSession(QWebSocket *socket, const StreamQuery &query, SpeechRecognizerFactory &recognizers,
                  QThread *thread, const Clock &clock, QDateTime expiresAt, QObject *parent = nullptr);
    ~StreamSession() override;

    // Ends the session when it has expired or its client has sent nothing for idleTimeoutMs.
    void checkTime(const QDateTime &now, qint64 idleTimeoutMs);

Q_SIGNALS:
    void ended();

private:
    // Closed: the connection is closing or gone, the worker stopped.
    enum class State { Starting, Streaming, Finishing, Closed };
    struct Ending
    {
        QWebSocketProtocol::CloseCode code;
        QString reason;
        bool terminated = false; // answered with "Termination"
    };

    void onBinaryMessage(const QByteArray &frame);
    void onTextMessage(const QString &text);
    void onReady();
    void onTurnUpdated(const TurnUpdate &update);
    void onFinished(qint64 samples);
    void finish(Ending ending);
    void close(QWebSocketProtocol::CloseCode code, const QString &reason);
    void stopWorker();

    QWebSocket *m_socket;
    StreamQuery m_query;
    const Clock &m_clock;
    QString m_sessionId;
    QDateTime m_expiresAt;
    QDateTime m_lastActivity;
    QPointer<QThread> m_thread;
    StreamWorker *m_worker;
    State m_state = State::Starting;
    Ending m_ending{QWebSocketProtocol::CloseCodeNormal, {}, false};
};
