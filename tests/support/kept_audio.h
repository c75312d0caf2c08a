#pragma once

#include "transcription/audio_keep.h"

#include <optional>

// Everything a keep holds, read in one go (the keeps of tests are small); none when it was set
// aside with nothing of it kept, or its file changed while it was read.
inline std::optional<QList<AudioChunk>> readKeptAudio(AudioKeep keep)
{
    std::optional<KeptAudioReader> reader = keep.open();
    if (!reader)
        return std::nullopt;
    QList<AudioChunk> chunks = reader->next(reader->totalBytes());
    if (reader->failed())
        return std::nullopt;
    return chunks;
}
