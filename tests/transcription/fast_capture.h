#pragma once

// Feeding a meeting's capture on the test's own clock: what the outage tests and the benchmark of
// a meeting's end share.

#include "meeting_on_backend.h"
#include "support/shared_fake_clock.h"
#include "support/speech_audio.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QList>
#include <QString>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <utility>

// What was said, by whom ("You" on the microphone, "Others" on the system audio), and when (the
// capture clock at its first sample).
struct Spoken
{
    QString sentence;
    QDateTime at;
    QString speaker;
};

// Feeds audio through the scripted sound server 50 ms at a time, the speech on the system audio
// or the microphone and silence on the other, moving the clock by each piece and waiting until
// the capture has made its chunk. In real time, each piece also waits until the wall clock has
// reached the capture clock (which starts at the wall time), and a capture clock left behind while
// the test waited is brought up to the wall clock with silence first.
class FastCapture
{
public:
    FastCapture(Meeting &meeting, SharedFakeClock &clock, bool realTime = false)
        : m_meeting(meeting)
        , m_clock(clock)
        , m_realTime(realTime)
    {
    }

    void silence(int ms) { feed(SpeechAudio::silence(ms)); }
    // Silence until `ms` after `mark` on the capture clock.
    void silenceUntil(const QDateTime &mark, qint64 ms)
    {
        silence(int(std::max<qint64>(0, ms - mark.msecsTo(m_clock.now()))));
    }
    // Waits until done() holds, for at most timeoutMs of the wall clock; whether it did. In real
    // time the capture goes on meanwhile with silence, as a meeting's does while nobody speaks (a
    // stream without audio for its idle time-out is closed).
    bool waitFor(const std::function<bool()> &done, int timeoutMs)
    {
        if (!m_realTime)
            return QTest::qWaitFor(done, timeoutMs);
        const QDeadlineTimer deadline(timeoutMs);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            silence(kWaitPieceMs);
        }
        return true;
    }
    // Speaks the sentence on the system audio, or on the microphone; notes when.
    void say(const QString &sentence, AudioStreamKind speaker = AudioStreamKind::systemAudio)
    {
        const bool you = speaker == AudioStreamKind::microphone;
        spoken.append({sentence, m_clock.now(), you ? QStringLiteral("You") : QStringLiteral("Others")});
        feed(SpeechAudio::trimmed(SpeechAudio::speak(sentence)), speaker);
    }

    // The sound server falls behind on one stream, as under load: `afterMs` into the audio fed
    // from now on, that stream's blocks stop coming for `ms`, then come all at once (the other
    // stream's come on time).
    void fallBehind(AudioStreamKind stream, int afterMs, int ms) { m_late.append({stream, afterMs / 50, ms / 50, {}}); }

    QList<Spoken> spoken;

private:
    struct Lateness
    {
        AudioStreamKind stream = AudioStreamKind::microphone;
        int onTimePieces = 0; // before it falls behind
        int latePieces = 0;
        QList<AudioBlock> held; // its blocks that have not come yet

        bool holds(const AudioBlock &block) const
        {
            return onTimePieces <= 0 && latePieces > 0 && block.stream == stream;
        }
    };

    static constexpr qsizetype kPieceBytes = 1600;
    static constexpr int kWaitPieceMs = 250; // of silence between two looks while waiting

    void feed(const QByteArray &audio, AudioStreamKind speaker = AudioStreamKind::systemAudio)
    {
        // In real time the capture does not pause while the test waits: the silence of the wait
        // comes first.
        const qint64 behindMs = m_clock.now().msecsTo(QDateTime::currentDateTimeUtc());
        if (m_realTime && behindMs >= 50)
            feedPieces(SpeechAudio::silence(int(behindMs - behindMs % 50)), speaker);
        feedPieces(audio, speaker);
    }

    void feedPieces(const QByteArray &audio, AudioStreamKind speaker)
    {
        const AudioBlockFormat format{16'000, 1, AudioSampleType::int16, true};
        const AudioStreamKind quiet =
            speaker == AudioStreamKind::microphone ? AudioStreamKind::systemAudio : AudioStreamKind::microphone;
        for (qsizetype offset = 0; offset < audio.size(); offset += kPieceBytes) {
            const QByteArray piece = audio.mid(offset, kPieceBytes).leftJustified(kPieceBytes, '\0');
            const qint64 before = m_meeting.chunks.value();
            m_clock.advance(50);
            if (m_realTime)
                waitForWallTime(m_clock.now());
            deliver({speaker, format, piece, std::chrono::steady_clock::now()});
            deliver({quiet, format, QByteArray(kPieceBytes, '\0'), std::chrono::steady_clock::now()});
            for (Lateness &late : m_late) {
                if (late.onTimePieces-- <= 0 && --late.latePieces == 0) {
                    for (const AudioBlock &block : std::exchange(late.held, {}))
                        m_meeting.soundServer->deliver(block);
                }
            }
            m_late.removeIf([](const Lateness &late) { return late.latePieces <= 0; });
            m_meeting.chunks.waitPast(before, std::chrono::seconds(5));
            if (offset % (20 * kPieceBytes) == 0)
                QCoreApplication::processEvents();
        }
    }

    // Runs the application's events until the wall clock has reached `when` (in real time the
    // capture's blocks come at their wall time).
    static void waitForWallTime(const QDateTime &when)
    {
        const qint64 ms = QDateTime::currentDateTimeUtc().msecsTo(when);
        if (ms <= 0)
            return;
        QEventLoop loop;
        QTimer::singleShot(std::chrono::milliseconds(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }

    void deliver(const AudioBlock &block)
    {
        const auto late =
            std::find_if(m_late.begin(), m_late.end(), [&block](const Lateness &entry) { return entry.holds(block); });
        if (late != m_late.end())
            late->held.append(block);
        else
            m_meeting.soundServer->deliver(block);
    }

    Meeting &m_meeting;
    SharedFakeClock &m_clock;
    bool m_realTime;
    QList<Lateness> m_late;
};
