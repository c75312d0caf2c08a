/*
 * Produces raw test audio by piping espeak-ng's WAV output into sox. It also slices such audio,
 * either by duration or by where the voice-activity level says speech begins and ends. silence and
 * head turn milliseconds into bytes as milliseconds × 16 samples × 2 bytes.
 */
#include "support/speech_audio.h"

#include "speech/voice_activity_detector.h"

#include <QProcess>
#include <QTest>

QByteArray SpeechAudio::speak(const QString &sentence)
{
    return speak(sentence, QString::fromLatin1(kVoice));
}

QByteArray SpeechAudio::speak(const QString &sentence, const QString &voice)
{
    QProcess speaker;
    QProcess converter;
    // This must be set before either process starts, so that the speaker's standard output feeds
    // the converter's input.
    speaker.setStandardOutputProcess(&converter);
    speaker.start(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), voice, QStringLiteral("-s"),
                                                 QString::number(kWordsPerMinute), QStringLiteral("--stdout"), sentence});
    converter.start(QStringLiteral("sox"),
                    {QStringLiteral("-q"), QStringLiteral("-D"), QStringLiteral("-t"), QStringLiteral("wav"), QStringLiteral("-"),
                     QStringLiteral("-r"), QString::number(kSampleRate), QStringLiteral("-b"), QStringLiteral("16"),
                     QStringLiteral("-e"), QStringLiteral("signed-integer"), QStringLiteral("-c"), QStringLiteral("1"),
                     QStringLiteral("-L"), QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-")});
    // The converter is waited for first: waiting drains its output, which would otherwise fill the
    // pipe and stall both for a sentence longer than about two seconds.
    const bool converted = converter.waitForFinished(30000) && converter.exitCode() == 0;
    const bool spoken = speaker.waitForFinished(30000) && speaker.exitCode() == 0;
    const QByteArray audio = converter.readAllStandardOutput();
    // An odd byte count would leave half a sample, so it counts as a failure too.
    const bool ok = spoken && converted && !audio.isEmpty() && audio.size() % 2 == 0;
    [&] { QVERIFY2(ok, qPrintable(QStringLiteral("espeak-ng | sox failed: ") + converter.readAllStandardError())); }();
    return ok ? audio : QByteArray();
}

QByteArray SpeechAudio::silence(int milliseconds)
{
    // For example, 250 ms is 250 × 16000 / 1000 = 4000 samples, or 8000 zero bytes; multiplying
    // before dividing keeps whole milliseconds exact.
    return QByteArray(qsizetype(milliseconds) * kSampleRate / 1000 * 2, '\0');
}

QByteArray SpeechAudio::head(const QByteArray &audio, int milliseconds)
{
    return audio.left(qsizetype(milliseconds) * kSampleRate / 1000 * 2);
}

namespace {

// 16000 / 100 = 160 samples, so each 10 ms frame is 320 bytes.
constexpr qsizetype kFrameBytes = SpeechAudio::kSampleRate / 100 * 2;

// The byte offsets of the first loud 10 ms frame and of the end of the last one.
std::pair<qsizetype, qsizetype> speechSpan(const QByteArray &audio)
{
    const auto *samples = reinterpret_cast<const qint16 *>(audio.constData());
    qsizetype start = -1;
    qsizetype end = 0;
    // A trailing part shorter than a frame is never measured.
    for (qsizetype offset = 0; offset + kFrameBytes <= audio.size(); offset += kFrameBytes) {
        if (VoiceActivityDetector::level(samples + offset / 2, kFrameBytes / 2)
            > VoiceActivityDetector::kMinimumSpeechLevel) {
            if (start < 0)
                start = offset;
            end = offset + kFrameBytes;
        }
    }
    // With no loud frame, start stays −1 and end stays 0, which become the empty span from 0 to 0.
    // trimmed then returns empty and speechEnd returns 0.
    return {std::max<qsizetype>(start, 0), end};
}

} // namespace

qsizetype SpeechAudio::speechEnd(const QByteArray &audio)
{
    return speechSpan(audio).second;
}

QByteArray SpeechAudio::trimmed(const QByteArray &audio)
{
    const auto [start, end] = speechSpan(audio);
    return audio.mid(start, end - start);
}
