#pragma once

#include "audio/audio_chunk.h"
#include "transcription/assembly_ai_streaming_client_delegate.h"
#include "transcription/audio_source_tracker.h"
#include "transcription/kept_audio_turns.h"
#include "transcription/pending_audio_buffer.h"
#include "transcription/reconnect_backoff.h"
#include "transcription/stream_audio_keep.h"
#include "transcription/stream_audio_log.h"
#include "transcription/stream_reopening.h"
#include "transcription/stream_stop_bound.h"
#include "transcription/transcript_segment.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class AssemblyAIStreamingClient;
class AudioKeep;
enum class AssemblyAIConnectionState;
class Clock;
class Delay;

// Between the streaming client and the transcription session: turns every turn into a transcript
// segment, labelled "You" or "Others" by the source of the audio its words were heard in and timed
// when its first word was captured (a finished turn whose words were heard in both, one segment
// for each run of words of one speaker),
// mirrors the client's state as isConnected, and sends each captured chunk to the client after
// recording its source.
//
// Once told to keep the stream open (while the meeting runs), a stream that drops or cannot open is
// reopened with a new key after a back-off (StreamReopening: 1, 2, 4 ... up to 30 seconds, each
// wait give or take a fifth, starting again from 1 s only once a stream has held for a while); the
// audio captured meanwhile is kept, in order and bounded (PendingAudioBuffer), together with the
// audio the lost stream had been sent after its last finished turn (which it may never have
// recognised). Once the new session has begun, the kept audio goes first, ahead of any new audio:
// kCatchUpBurst at once, then kCatchUpPace times real time, a pace a real-time recogniser keeps up
// with; new audio queues behind it until it is all sent. Its last turns count as back once a
// finished turn reaches past it, or kCaughtUpTerminationWait after it went out (the service tells
// nothing of silence); until then, as while it waits to go out, hasKeptAudio holds. Ending the
// stream waits, within a bound, until the kept audio has gone out and its turns are back. Kept
// audio that has to be dropped (beyond the buffer, or unsent at the end) is counted, said once in
// the log and reported on audioDropped.
//
// With an audio keep on disk (the meeting's AudioKeep), nothing kept is dropped: what outgrows the
// buffer is written to the keep (StreamAudioKeep), and a stop whose bound runs out, before the kept
// audio has gone out or its last turns are back, writes what the stream has not recognised (the
// audio sent after its last finished turn, then what is still kept) to the keep and closes the
// stream at once; the next start transcribes the keep.
//
// Lives on the network thread of its chain, with its client (which it owns) and the client's
// WebSocket; its slots run there and its signals are emitted there (connect to them with a
// context object on the receiver's thread: they then arrive queued, in order).
class AssemblyAIService : public QObject, private AssemblyAIStreamingClientDelegate
{
    Q_OBJECT

public:
    // Takes the client as a child. delay: the back-off waits (each goes on on the thread that waits).
    AssemblyAIService(AssemblyAIStreamingClient *streamingClient, std::shared_ptr<const Clock> clock,
                      std::shared_ptr<Delay> delay, ReconnectBackoff::Schedule reconnect = kDefaultReconnect,
                      QObject *parent = nullptr);
    ~AssemblyAIService() override;

    static constexpr ReconnectBackoff::Schedule kDefaultReconnect{std::chrono::seconds(1), std::chrono::seconds(30),
                                                                  0.2};
    static constexpr std::chrono::seconds kCatchUpBurst{10};
    static constexpr double kCatchUpPace = 3.0;
    static constexpr std::chrono::milliseconds kCatchUpInterval{100};
    // How long the end waits at least for the last turns after the kept audio has gone out (the
    // service recognises what it has queued first); longer when the wait for the kept audio left
    // more of its bound. While the stream runs on, its last turns are awaited this long at most.
    static constexpr std::chrono::seconds kCaughtUpTerminationWait{20};

    bool isConnected() const { return m_isConnected; }
    AssemblyAIStreamingClient *streamingClient() const { return m_streamingClient; }
    const AudioSourceTracker &speakerTracker() const { return m_speakerTracker; }

    // The keep on disk for what cannot be sent (see above); set before the stream starts.
    void setAudioKeep(std::shared_ptr<AudioKeep> keep);
    // Keeps these chunks to be sent as audio kept through an outage (ahead of anything captured),
    // however much they are.
    void keepAudio(const QList<AudioChunk> &chunks);
    // Writes the audio kept in memory to the keep now, and with `unrecognisedToo` also what the
    // stream was sent but has not recognised (the stream will hear nothing more): the desktop
    // session is ending. Nothing without a keep.
    void keepOnDiskNow(bool unrecognisedToo);
    // Starts connecting the client, once; a failure is printed by the client and reported on
    // errorOccurred.
    void startStreaming();
    // From now on a stream that drops or cannot open is reopened, and audio is kept meanwhile.
    void keepStreamOpen();
    // Sends the audio still kept (reopening the stream at once if needed, and then every
    // StreamReopening::kFinishingReconnect at most, so that the end goes on soon after the backend
    // is back) for at most keptAudioWait, then
    // ends the client's conversation (the last turns still arrive, waited for as long as is left
    // of keptAudioWait: with a keep, within it when kept audio was being sent, else at least
    // AssemblyAIStreamingClient::kTerminationWait; without one at least kCaughtUpTerminationWait
    // after kept audio); returns once the socket is closed.
    // Nothing is reopened after it; audio still kept then is dropped with a line. A quit's bound
    // (shortenStop) ends every wait of it sooner. True when all the kept audio went out and
    // "Termination" said the stream recognised all it was sent.
    QCoro::Task<bool> stopStreaming(std::chrono::milliseconds keptAudioWait);
    // A quit's bound: the stop, under way or still to come, sends kept audio and awaits the last
    // turns for at most `wait` from now (what is not recognised then goes to the keep), unless its
    // own bound ends sooner.
    void shortenStop(std::chrono::milliseconds wait);
    // Records the chunk's source now, then hands its bytes to the client, or keeps them while the
    // stream is being reopened.
    void handleAudioChunk(const AudioChunk &chunk);
    const PendingAudioBuffer &pendingAudio() const { return m_pendingAudio; }
    void setWebRTCMicMode(bool enabled);

Q_SIGNALS:
    // Every assignment of isConnected, also one that repeats the value.
    void isConnectedChanged(bool isConnected);
    // The client's connection (or its attempt) has ended, for whatever reason.
    void connectionEnded();
    void transcriptSegmentPublished(const TranscriptSegment &segment);
    void errorOccurred(const QString &description);
    // Audio is kept to be sent (an outage or its catch-up) or its last turns are awaited, or all of
    // it has gone and been recognised.
    void hasKeptAudioChanged(bool hasKeptAudio);
    // The last of the kept audio has been handed to the stream.
    void keptAudioSent();
    // The bound of the stop under way was shortened.
    void stopShortened();
    // Kept audio was dropped: the buffer's bound, or unsent at the end (bytes of 16 kHz audio).
    void audioDropped(qsizetype bytes);

private:
    void didConnect(const QString &sessionId) override;
    void handleTurn(const AssemblyAIStreamingMessage::Turn &turn) override;
    void didDisconnect(int closeCode, const std::optional<QString> &reason) override;
    void didEncounterError(const QString &description) override;
    void handleClientState(AssemblyAIConnectionState state);
    void scheduleReopen();
    void reopen();
    // Runs `then` on the service's thread once the delay has waited `wait`, if the service is alive.
    void runAfter(std::chrono::milliseconds wait, const QString &what, std::function<void()> then);
    // The kept audio has all gone out: its last turns are awaited.
    void awaitKeptAudioTurns();
    void send(const AudioChunk &chunk);
    void startCatchUp();
    void catchUp(qsizetype bytes);
    void reportDroppedAudio();
    void noteKeptAudio();
    // Writes what outgrew the buffer to the keep, once there is enough of it (all: any).
    void spillOverflow(bool all);
    // At the end: writes what the stream has not recognised to the keep (dropped, with a line, when
    // it cannot be written).
    void keepUnrecognisedOnDisk();

    AssemblyAIStreamingClient *m_streamingClient;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<Delay> m_delay;
    AudioSourceTracker m_speakerTracker;
    bool m_isConnected = false;
    bool m_keepOpen = false;
    bool m_finishing = false; // the end waits for the kept audio
    StreamReopening m_reopening;
    PendingAudioBuffer m_pendingAudio;
    StreamAudioLog m_sentAudio;
    QTimer m_catchUpTimer;
    qsizetype m_catchUpBytes = 0; // kept when the session began
    bool m_hasKeptAudio = false;  // as last reported
    KeptAudioTurns m_keptAudioTurns;
    StreamAudioKeep m_keep;
    StreamStopBound m_stopBound;
};
