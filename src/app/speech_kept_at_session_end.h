#pragma once

#include <QDeadlineTimer>
#include <QObject>

class MeetingTranscriptions;

// The desktop session ends under a meeting without the quit running. When the session manager
// asks Verbalo to save its work (QGuiApplication::commitDataRequest), the speech kept through an
// outage is written to the meeting's keep on disk at once; the meeting goes on, and stays live
// for the next start should the session end. When the display goes away, Qt's X11 plugin ends
// the process with exit(1): a handler that exit() runs writes the kept speech, and what the
// stream has not recognised, to the keep, synchronously (no event loop runs there, nothing goes
// over the network), waiting for the chains' network threads a bounded time
// (LiveTranscription::kKeepOnDiskWait for all of them). The finished lines are on disk already (the session's
// transcript journal): nothing else is left to save there. Both reach the meeting's chains
// (MeetingTranscriptions), shown or not: the running chain and the chains still stopping, so a
// meeting whose end is under way (its kept audio still going out) keeps its speech too. One while
// the app runs; the handler does nothing once it is gone.
class SpeechKeptAtSessionEnd
{
public:
    explicit SpeechKeptAtSessionEnd(MeetingTranscriptions &transcriptions);
    ~SpeechKeptAtSessionEnd();
    SpeechKeptAtSessionEnd(const SpeechKeptAtSessionEnd &) = delete;
    SpeechKeptAtSessionEnd &operator=(const SpeechKeptAtSessionEnd &) = delete;

    // A quit that could not wait for a meeting's end: writes the kept speech, and what the stream
    // has not recognised, of every chain to the keep, synchronously, as the display's loss does,
    // waiting for the chains' threads until `until` at most.
    void keepBeforeQuitting(QDeadlineTimer until) const;
    // What exit() runs (public for the tests): the same, for the chains of the running app.
    static void keepAtExit();

private:
    MeetingTranscriptions &m_transcriptions;
    QMetaObject::Connection m_saveRequests;
};
