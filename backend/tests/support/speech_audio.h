#pragma once

#include <QByteArray>
#include <QString>

// 16 kHz mono 16-bit little-endian audio for the speech-to-text tests: sentences spoken by
// espeak-ng (with the voice that pocketsphinx recognises best) and resampled by sox without
// dither, so the same sentence always gives the same samples.
class SpeechAudio
{
public:
    static constexpr int kSampleRate = 16000;
    static constexpr auto kVoice = "en-us+edward2";
    static constexpr int kWordsPerMinute = 175;

    // The sentence spoken, by kVoice or the espeak-ng voice named, at espeak-ng's default speed
    // for another voice; empty when espeak-ng or sox fails (a QTest failure is recorded).
    static QByteArray speak(const QString &sentence);
    static QByteArray speak(const QString &sentence, const QString &voice);
    static QByteArray silence(int milliseconds);
    // The first milliseconds of audio.
    static QByteArray head(const QByteArray &audio, int milliseconds);
    // Where the speech in audio ends: the byte offset after its last loud 10 ms frame.
    static qsizetype speechEnd(const QByteArray &audio);
    // The audio from its first loud 10 ms frame to its last.
    static QByteArray trimmed(const QByteArray &audio);
    static double seconds(const QByteArray &audio) { return double(audio.size()) / (2.0 * kSampleRate); }
};
