#pragma once

#include "transcription/kept_audio_reader.h"
#include "transcription/meeting_transcription_chain.h"
#include "transcription/transcript_segment.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <optional>

// Transcribes audio kept on disk through streams of its own, on the caller's thread, as a live
// meeting's stream sends the audio it kept through an outage (AssemblyAIService's catch-up, at its
// pace): in slices of what a live stream keeps at most (2 minutes, what the backend's queue takes),
// each read from the disk when its turn comes, one stream after the other, each opened, sent its
// slice and ended; gathers the finished turns (each labelled by the source of its audio and timed
// when its first word was captured). None when a slice could not be read, or not sent within
// LiveTranscription::kKeptAudioWait.
QCoro::Task<std::optional<QList<TranscriptSegment>>> transcribeKeptAudio(KeptAudioReader audio,
                                                                         MeetingTranscriptionSettings settings);
