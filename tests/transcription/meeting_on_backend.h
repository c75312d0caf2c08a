#pragma once

// One meeting's transcription chain against the local backend's speech-to-text service, on a
// scripted sound server: what the tests of live transcription share.

#include "audio/audio_capture_coordinator.h"
#include "audio/audio_capture_manager.h"
#include "audio/soxr_resampler.h"
#include "platform/clock/clock.h"
#include "platform/clock/delay.h"
#include "session/live_transcript_sink.h"
#include "support/fake_audio_capture_backend.h"
#include "support/fake_authorization_source.h"
#include "transcription/meeting_transcription_chain.h"
#include "transcription/meeting_transcription_view_model.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QUrl>

#include <chrono>
#include <condition_variable>
#include <mutex>

struct RecordingSink final : LiveTranscriptSink
{
    void updateTranscript(QList<TranscriptSegment> transcript) override { updates.append(transcript); }
    void holdKeptAudio(bool held) override { holds.append(held); }
    QList<QList<TranscriptSegment>> updates;
    QList<bool> holds; // what the live meeting was told of the kept audio, in order
};

// The chunks the capture has made, counted on its processing thread, which a test waits on.
class ChunkCount
{
public:
    void add()
    {
        {
            const std::lock_guard lock(m_mutex);
            ++m_count;
        }
        m_changed.notify_all();
    }
    qint64 value() const
    {
        const std::lock_guard lock(m_mutex);
        return m_count;
    }
    // Blocks until more than `count` chunks have been made; false when none came within `timeout`.
    bool waitPast(qint64 count, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_count > count; });
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    qint64 m_count = 0;
};

// One meeting's chain on a scripted sound server, signed in to a backend at `baseURL`.
struct Meeting
{
    struct Options
    {
        std::chrono::milliseconds connectTimeout = TranscriptionSessionCoordinator::kDefaultConnectTimeout;
        TranscriptionAPIService::KeyFetcher fetchKey; // the key the chain uses instead of the backend's
        std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
        ReconnectBackoff::Schedule streamReconnect = AssemblyAIService::kDefaultReconnect;
    };

    Meeting(const QUrl &baseURL, const QString &accessToken, Options options)
        : auth(QStringLiteral("Bearer ") + accessToken)
        , api(network, baseURL.toString(QUrl::StripTrailingSlash))
    {
        auto capture = std::make_unique<AudioCaptureCoordinator>(
            std::make_unique<AudioCaptureManager>(soundServer, options.clock, SoxrResampler::factory()), options.clock);
        // Counted where each chunk is made, on the processing thread.
        QObject::connect(
            capture.get(), &AudioCaptureCoordinating::audioChunkReady, capture.get(),
            [this](const AudioChunk &) { chunks.add(); }, Qt::DirectConnection);
        MeetingTranscriptionSettings settings;
        settings.streamingBaseURL = QStringLiteral("ws://127.0.0.1:%1/v3/ws").arg(baseURL.port());
        settings.fetchKey = options.fetchKey
            ? std::move(options.fetchKey)
            : TranscriptionAPIService::fetcherOnThreadOf(QCoreApplication::instance(), api);
        settings.clock = options.clock;
        settings.delay = std::make_shared<TimerDelay>();
        settings.connectTimeout = options.connectTimeout;
        settings.streamReconnect = options.streamReconnect;
        viewModel = makeMeetingTranscription(std::move(capture), settings, sink);
    }

    std::shared_ptr<FakeAudioCaptureBackend> soundServer = std::make_shared<FakeAudioCaptureBackend>();
    FakeAuthorizationSource auth;
    QNetworkAccessManager network;
    TranscriptionAPIService api;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    ChunkCount chunks; // made by the capture so far
    std::unique_ptr<MeetingTranscriptionViewModel> viewModel;
};
