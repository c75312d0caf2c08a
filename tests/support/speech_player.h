#pragma once

#include "support/fake_audio_capture_backend.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

#include <chrono>

// Plays audio into the scripted sound server at the pace of the wall clock, as a sound server
// does: 50 ms of both streams for each 50 ms since it began, the speech on one and silence on the
// other, those of a tick that came late handed over together as soon as it comes. A part may be
// held back for a while from a point of it, as on a machine too busy to run the capture: the
// blocks played meanwhile come all at once when it ends. A player that goes on plays silence on
// both streams whenever it has nothing to say, as a sound server does while nobody speaks, until
// it is destroyed; parts added later follow what is said already.
class SpeechPlayer : public QObject
{
public:
    struct Part
    {
        AudioStreamKind stream;
        QByteArray audio; // 16 kHz mono 16-bit
        int heldFromMs = 0; // into the part
        int heldMs = 0;
    };
    enum class Ending { withTheParts, goesOn };

    SpeechPlayer(FakeAudioCaptureBackend &backend, QList<Part> parts, Ending ending = Ending::withTheParts)
        : m_backend(backend)
        , m_parts(std::move(parts))
        , m_ending(ending)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kTick);
        connect(&m_timer, &QTimer::timeout, this, &SpeechPlayer::tick);
        m_startedAt = QDateTime::currentDateTimeUtc();
        m_started.start();
        m_timer.start();
    }
    bool isDone() const { return m_parts.isEmpty(); }
    // Adds parts after those still to say (in a player that goes on); when the first of them begins.
    QDateTime say(const QList<Part> &parts)
    {
        tick(); // what was played up to now comes first
        qint64 beginsMs = (m_played - m_offset / kTickBytes) * kTick.count();
        for (const Part &part : std::as_const(m_parts))
            beginsMs += (part.audio.size() + kTickBytes - 1) / kTickBytes * kTick.count();
        m_parts.append(parts);
        return m_startedAt.addMSecs(beginsMs);
    }

private:
    static constexpr std::chrono::milliseconds kTick{50};
    static constexpr qsizetype kTickBytes = 1600;

    void tick()
    {
        // The blocks whose 50 ms have passed on the wall clock: a block comes once its last sample is
        // played, or once the hold it was played in has ended.
        while ((m_ending == Ending::goesOn || !m_parts.isEmpty())
               && (m_played + 1) * kTick.count() <= m_started.elapsed()) {
            if (m_parts.isEmpty()) {
                deliver(AudioStreamKind::systemAudio, QByteArray(kTickBytes, '\0'));
                ++m_played;
                continue;
            }
            if (m_offset == 0)
                m_partStartMs = m_played * kTick.count();
            const Part &part = m_parts.first();
            const qint64 intoPartMs = m_offset / (kTickBytes / kTick.count());
            const qint64 holdEndsMs = m_partStartMs + part.heldFromMs + part.heldMs;
            if (intoPartMs >= part.heldFromMs && m_partStartMs + intoPartMs < holdEndsMs
                && m_started.elapsed() < holdEndsMs)
                break;
            playBlock();
            ++m_played;
        }
        if (m_parts.isEmpty() && m_ending == Ending::withTheParts)
            m_timer.stop();
    }

    void playBlock()
    {
        Part &part = m_parts.first();
        deliver(part.stream, part.audio.mid(m_offset, kTickBytes).leftJustified(kTickBytes, '\0'));
        m_offset += kTickBytes;
        if (m_offset >= part.audio.size()) {
            m_parts.removeFirst();
            m_offset = 0;
        }
    }

    // 50 ms of both streams: `audio` on one, silence on the other.
    void deliver(AudioStreamKind stream, const QByteArray &audio)
    {
        const AudioBlockFormat format{16'000, 1, AudioSampleType::int16, true};
        for (const AudioStreamKind each : {AudioStreamKind::systemAudio, AudioStreamKind::microphone})
            m_backend.deliver(AudioBlock{each, format, each == stream ? audio : QByteArray(kTickBytes, '\0'),
                                         std::chrono::steady_clock::now()});
    }

    FakeAudioCaptureBackend &m_backend;
    QList<Part> m_parts;
    qsizetype m_offset = 0; // into the first part
    Ending m_ending;
    QDateTime m_startedAt; // the wall clock when it began
    QElapsedTimer m_started;
    qint64 m_played = 0;      // blocks of each stream handed over
    qint64 m_partStartMs = 0; // when the part played first began, from the start
    QTimer m_timer;
};
