#pragma once

#include <QMetaType>

// Whose voice a chunk of audio carries: the user's microphone, what the desktop plays (the
// other participants), or both at once. Never leaves the process.
enum class AudioSource {
    microphone,
    systemAudio,
    mixed,
};

Q_DECLARE_METATYPE(AudioSource)
