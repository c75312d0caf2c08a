/*
 * Drives a FakeAudioCaptureBackend from a 50 ms precise timer that starts in the constructor. Each
 * tick takes the next slice of the first queued part and drops that part once all of its bytes
 * have been sent. The first tick after the queue empties stops the timer.
 */
#pragma once

#include "platform/audio/fake_audio_capture_backend.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>

#include <chrono>

// Plays audio into the scripted sound server in real time: 50 ms of both streams per tick, the
// speech on one and silence on the other.
class SpeechPlayer : public QObject
{
public:
    struct Part
    {
        AudioStreamKind stream;
        QByteArray audio; // 16 kHz mono 16-bit
    };

    SpeechPlayer(FakeAudioCaptureBackend &backend, QList<Part> parts)
        : m_backend(backend)
        , m_parts(std::move(parts))
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(50);
        connect(&m_timer, &QTimer::timeout, this, &SpeechPlayer::tick);
        m_timer.start();
    }
    bool isDone() const { return m_parts.isEmpty(); }

private:
    // 16,000 samples × 2 bytes × 0.05 s = 1600 bytes, which is one tick of audio.
    static constexpr qsizetype kTickBytes = 1600;

    void tick()
    {
        if (m_parts.isEmpty()) {
            m_timer.stop();
            return;
        }
        Part &part = m_parts.first();
        // The last slice is padded with zeros; for example, a 4000-byte part sends 1600, then
        // 1600, then 800 bytes plus 800 zeros, and it is dropped at offset 4800.
        const QByteArray speech = part.audio.mid(m_offset, kTickBytes).leftJustified(kTickBytes, '\0');
        const AudioBlockFormat format{16'000, 1, AudioSampleType::int16, true};
        const auto block = [&](AudioStreamKind stream) {
            return AudioBlock{stream, format, stream == part.stream ? speech : QByteArray(kTickBytes, '\0'),
                              std::chrono::steady_clock::now()};
        };
        // Both streams get a block on every tick, with system audio first, and each block is
        // stamped with the steady clock when it is built.
        m_backend.deliver(block(AudioStreamKind::systemAudio));
        m_backend.deliver(block(AudioStreamKind::microphone));
        m_offset += kTickBytes;
        // An empty part still costs one tick of silence before it is removed.
        if (m_offset >= part.audio.size()) {
            m_parts.removeFirst();
            m_offset = 0;
        }
    }

    FakeAudioCaptureBackend &m_backend;
    QList<Part> m_parts;
    qsizetype m_offset = 0;
    QTimer m_timer;
};
