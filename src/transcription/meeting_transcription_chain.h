#pragma once

#include "transcription/assembly_ai_service.h"
#include "transcription/transcription_api_service.h"
#include "transcription/transcription_session_coordinator.h"

#include <QString>

#include <chrono>
#include <memory>

class AudioCaptureCoordinating;
class AudioKeep;
class Clock;
class Delay;
class LiveTranscriptSink;
class MeetingTranscriptionViewModel;

// What one meeting's transcription chain is built with.
struct MeetingTranscriptionSettings
{
    QString streamingBaseURL;                     // "wss://…/v3/ws" ("ws" only to a loopback host)
    TranscriptionAPIService::KeyFetcher fetchKey; // called on the network thread
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<Delay> delay;                 // used on the GUI and the network thread
    std::chrono::milliseconds connectTimeout = TranscriptionSessionCoordinator::kDefaultConnectTimeout;
    ReconnectBackoff::Schedule streamReconnect = AssemblyAIService::kDefaultReconnect; // before reopening a lost stream
    ReconnectBackoff::Schedule captureRestart = TranscriptionSessionCoordinator::kDefaultCaptureRestart;
};

// The streaming service of a chain, with its streaming and WebSocket clients.
std::unique_ptr<AssemblyAIService> makeStreamingService(const MeetingTranscriptionSettings &settings);

// Builds one meeting's transcription chain, in this order: the capture coordinator given (around
// its capture manager), the WebSocket client, the streaming client, the streaming service, the
// session coordinator and the view model that owns them all. A new chain is built for every
// meeting; sink: where its lines go (none: nowhere); keep: where the stream keeps on disk what it
// cannot send (none: that is dropped).
std::unique_ptr<MeetingTranscriptionViewModel>
makeMeetingTranscription(std::unique_ptr<AudioCaptureCoordinating> captureCoordinator,
                         const MeetingTranscriptionSettings &settings, std::shared_ptr<LiveTranscriptSink> sink,
                         std::shared_ptr<AudioKeep> keep = nullptr);
