#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <chrono>
#include <deque>

// The capture's own clock: when each of its samples was captured, from how many samples the
// capture has given since it began (converted to 16 kHz), so that audio keeps its time however
// late the machine hands it on. When the capture began is learnt from the blocks as they come: a
// block comes no sooner than its last sample was captured, so the earliest beginning that the
// blocks of the last kWindow allow is the best guess (blocks late on a busy machine do not move
// it, and a sound card's clock that runs slow against the system's is followed). A block that comes
// more than kGap after the clock says its audio ended begins the clock again there: audio was lost,
// or the sound server paused.
class CaptureTimeline
{
public:
    static constexpr std::chrono::milliseconds kWindow{5000};
    static constexpr std::chrono::milliseconds kGap{1000};

    // A new capture: nothing is known.
    void reset() { m_starts.clear(); }
    // The capture's audio up to `endSample` (samples since it began) had come at `now`.
    void heard(qint64 endSample, const QDateTime &now);
    // When the sample at that position was captured; null before any block came.
    QDateTime timeOf(qint64 sample) const;

private:
    struct Start
    {
        qint64 heardMs; // when the block came
        qint64 startMs; // when the capture began, as far as that block tells
    };
    // The blocks of the last kWindow whose beginning is earlier than every later one's: the
    // earliest at the front.
    std::deque<Start> m_starts;
};
