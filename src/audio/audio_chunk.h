#pragma once

#include "audio/audio_source.h"

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>

// One chunk for the speech-to-text service: 16-bit signed little-endian mono PCM at 16,000 Hz,
// 1,600 bytes (50 ms), or 4,800 bytes (150 ms) in the WebRTC microphone mode.
struct AudioChunk
{
    QByteArray data;
    AudioSource source = AudioSource::mixed; // chosen by the tick that completed the chunk
    QDateTime timestamp;                     // when its last sample was captured (the capture's own clock)
};

Q_DECLARE_METATYPE(AudioChunk)
