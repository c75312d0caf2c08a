#pragma once

#include "audio/audio_chunk.h"
#include "transcription/assembly_ai_streaming_client_delegate.h"
#include "transcription/audio_source_tracker.h"
#include "transcription/transcript_segment.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>

class AssemblyAIStreamingClient;
class Clock;

// Between the streaming client and the transcription session: turns every turn into at most one
// transcript segment labelled "You" or "Others", mirrors the client's state as isConnected, and
// sends each captured chunk to the client after recording its source.
//
// Lives on the network thread of its chain, with its client (which it owns) and the client's
// WebSocket; its slots run there and its signals are emitted there (connect to them with a
// context object on the receiver's thread: they then arrive queued, in order).
class AssemblyAIService : public QObject, private AssemblyAIStreamingClientDelegate
{
    Q_OBJECT

public:
    // Takes the client as a child.
    AssemblyAIService(AssemblyAIStreamingClient *streamingClient, std::shared_ptr<const Clock> clock,
                      QObject *parent = nullptr);
    ~AssemblyAIService() override;

    bool isConnected() const { return m_isConnected; }
    AssemblyAIStreamingClient *streamingClient() const { return m_streamingClient; }
    const AudioSourceTracker &speakerTracker() const { return m_speakerTracker; }

    // Starts connecting the client; a failure is printed by the client and reported on errorOccurred.
    void startStreaming();
    // Ends the client's conversation (the last turns still arrive); returns once the socket is closed.
    QCoro::Task<void> stopStreaming();
    // Records the chunk's source now, then hands its bytes to the client.
    void handleAudioChunk(const AudioChunk &chunk);
    void setWebRTCMicMode(bool enabled);

Q_SIGNALS:
    // Every assignment of isConnected, also one that repeats the value.
    void isConnectedChanged(bool isConnected);
    void transcriptSegmentPublished(const TranscriptSegment &segment);
    void errorOccurred(const QString &description);

private:
    void didConnect(const QString &sessionId) override;
    void handleTurn(const AssemblyAIStreamingMessage::Turn &turn) override;
    void didDisconnect(int closeCode, const std::optional<QString> &reason) override;
    void didEncounterError(const QString &description) override;

    AssemblyAIStreamingClient *m_streamingClient;
    std::shared_ptr<const Clock> m_clock;
    AudioSourceTracker m_speakerTracker;
    bool m_isConnected = false;
};
