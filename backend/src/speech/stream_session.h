#pragma once

#include "speech/audio_pace_guard.h"
#include "speech/stream_query.h"
#include "speech/turn_tracker.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWebSocketProtocol>

#include <memory>
#include <optional>

class Clock;
class QThread;
class QWebSocket;
class SpeechRecognizerFactory;
class StreamWorker;
struct StreamBacklog;

// One speech-to-text conversation on an accepted connection: "Begin" once the recogniser is
// ready, audio frames to the worker thread, "Turn" messages back, and the end: "Terminate"
// finishes the open turn and answers "Termination" before the normal close; bad frames, a
// client that sends no audio and the session's expiry end it with a close code of their own, also
// after the open turn has been sent. A client that sends audio faster than the pace allows (timed
// on the steady clock from "Begin"), or so fast that too much waits for its recognition, is closed
// with kOutpaced at once, and the audio it queued is dropped. Emits ended() once the
// connection is gone; the recognition stops then, whatever audio was still queued.
//
// A session may also begin waiting for a stream slot (a stream that gave way coming back while all
// are taken): it answers "Begin" at once and keeps the audio it receives, within the same bounds,
// but makes no recogniser until takeSlot(); until then it reports soundHeard() for audio that holds
// sound and, only when its audio fills what may wait, gives up with kServerBusy and waitedInVain()
// (the client still holds what it sent since its last finished turn). A newcomer waits only
// through its first audio (Settings::waitOnlyForAudioMs), then is closed with kServerBusy. Ended
// while it waits, it has recognised nothing.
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
    static constexpr auto kOutpaced = QWebSocketProtocol::CloseCodePolicyViolated;            // 1008
    // 1013 ("try again later") in the range of the service's own codes: Qt's WebSocket client
    // takes a close with 1013 for a protocol error and drops its reason.
    static constexpr auto kServerBusy = QWebSocketProtocol::CloseCode(4013);
    static constexpr qint64 kMaximumFrameBytes = 1 << 20;

    // Why a stream is refused, or a newcomer's wait ends, while every slot is held.
    static QString serverFullReason();

    struct Settings
    {
        QString userId;
        QString companyId; // whose speech model the recognition uses; empty: none
        QString holder;    // whose share of the slots the stream counts in
        StreamQuery query;
        QDateTime expiresAt;
        qint64 maxQueuedAudioMs = 0; // received and not yet recognised
        AudioPaceGuard::Limits audioPace;
        bool waitForSlot = false; // begin at once, recognise only from takeSlot() on
        // A newcomer waits only through so much of its audio (0: a stream that gave way waits as
        // long as its audio may wait).
        qint64 waitOnlyForAudioMs = 0;
    };

    // Takes over socket and runs the recognition on thread, which must not be started yet;
    // the worker is deleted once the thread has stopped, and the thread once the worker is gone
    // (at once when the session ends before it has started it).
    StreamSession(QWebSocket *socket, const Settings &settings, SpeechRecognizerFactory &recognizers, QThread *thread,
                  const Clock &clock, QObject *parent = nullptr);
    ~StreamSession() override;

    QString userId() const { return m_settings.userId; }
    QString companyId() const { return m_settings.companyId; }
    QString holder() const { return m_settings.holder; }
    // Whether the connection is closing or gone.
    bool isOver() const { return m_state == State::Closed; }
    // Whether it still waits for a slot: it holds none.
    bool isWaiting() const { return m_waiting; }

    // Ends the session when it has expired or, once it has begun, its client has sent no audio
    // for idleTimeoutMs (a recogniser that loads its model is not the client's idling).
    void checkTime(const QDateTime &now, qint64 idleTimeoutMs);
    // Starts the recognition of a waiting session, with the audio it has kept first.
    void takeSlot();
    // Sends the open turn, then closes with code and reason.
    void end(QWebSocketProtocol::CloseCode code, const QString &reason);
    // Since when the recogniser of the stream that has begun has heard no words (from "Begin" on,
    // or for a stream that waited, from when it took its slot): a click or a beep is no words.
    // None before "Begin" and once it ends.
    std::optional<QDateTime> silentSince() const;
    // Since when the stream that has begun has held its slot: from "Begin" on, or for a stream
    // that waited, from when it took its slot; none before "Begin", while it waits and once it ends.
    std::optional<QDateTime> heldSince() const;
    // Closes at once with code and reason, for a stream whose slot another one takes.
    void giveWay(QWebSocketProtocol::CloseCode code, const QString &reason);

Q_SIGNALS:
    void ended();
    // A waiting session received audio that holds sound.
    void soundHeard();
    // A waiting session gave up: no slot came in time.
    void waitedInVain();

private:
    // Closed: the connection is closing or gone, the worker stopped.
    enum class State { Starting, Streaming, Finishing, Closed };
    struct Ending
    {
        QWebSocketProtocol::CloseCode code;
        QString reason;
        bool terminated = false; // answered with "Termination"
    };

    void startRecognition();
    void begin();
    void giveUpWaiting();
    void onBinaryMessage(const QByteArray &frame);
    void onTextMessage(const QString &text);
    void onReady();
    void onTurnUpdated(const TurnUpdate &update);
    void onFinished(qint64 samples);
    void finish(Ending ending);
    void close(QWebSocketProtocol::CloseCode code, const QString &reason);
    void stopWorker();

    QWebSocket *m_socket;
    Settings m_settings;
    SpeechRecognizerFactory &m_recognizers;
    const Clock &m_clock;
    QString m_sessionId;
    QDateTime m_lastActivity;
    QDateTime m_lastWords; // a turn update with words, "Begin" or the slot taken
    QDateTime m_slotTaken; // "Begin" or, for one that waited, the slot taken
    std::shared_ptr<StreamBacklog> m_backlog;
    AudioPaceGuard m_pace;
    QElapsedTimer m_sinceBegin;
    QPointer<QThread> m_thread;
    StreamWorker *m_worker = nullptr; // once the recognition has started
    bool m_waiting;
    QList<QByteArray> m_keptAudio; // received while it waits
    State m_state = State::Starting;
    Ending m_ending{QWebSocketProtocol::CloseCodeNormal, {}, false};
};
