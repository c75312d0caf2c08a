#pragma once

#include "session/meeting_transcription_control.h"
#include "transcription/live_transcription.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>

// The meeting's transcription chains. Builds the running chain (from the factory, for the meeting's
// live session, which its lines go to) and starts it, replaces it (for the same session), and stops
// and drops it when the meeting ends; the next meeting gets a new one. A
// chain that leaves (replaced, or stopped while its meeting ends) stays alive until its stop has
// finished, and a stop waits for a start still under way. What is shown of the meeting (the pill,
// the answers) watches the running chain; what keeps speech when the app goes lists every chain
// still holding speech. Everything runs on the GUI thread.
class MeetingTranscriptions : public QObject, public MeetingTranscriptionControl
{
    Q_OBJECT

public:
    // Builds one meeting's transcription chain; its transcript goes to that live session (none: nowhere).
    using Factory = std::function<std::unique_ptr<LiveTranscription>(std::shared_ptr<MeetingSession>)>;

    explicit MeetingTranscriptions(Factory makeTranscription, QObject *parent = nullptr);
    ~MeetingTranscriptions() override;

    // The running chain; none before the first start of a meeting and after its stop.
    LiveTranscription *running() const { return m_running.get(); }
    // The running chain and those still stopping (a meeting's end sending its kept audio, a
    // replaced chain): every chain whose speech may not be on the backend yet.
    QList<LiveTranscription *> holdingSpeech() const;

    void startIfNone(std::shared_ptr<MeetingSession> session) override;
    // Builds the next chain of the running chain's session and starts it; the one running goes on
    // stopping detached.
    void replace();
    QCoro::Task<void> stopRunning(std::chrono::milliseconds keptAudioWait) override;
    void shortenStops(std::chrono::milliseconds keptAudioWait) override;

Q_SIGNALS:
    void runningChanged();
    // A chain's start has finished (well or not).
    void startFinished();
    // The running chain leaves for its stop, which sends kept audio for at most keptAudioWait; it
    // lives until stopped() names it.
    void stopping(LiveTranscription *transcription, std::chrono::milliseconds keptAudioWait);
    // A chain's stop has finished; the chain goes right after.
    void stopped(const LiveTranscription *transcription);

private:
    void build(std::shared_ptr<MeetingSession> session);
    QCoro::Task<void> start();
    QCoro::Task<void> stop(std::unique_ptr<LiveTranscription> transcription, std::chrono::milliseconds keptAudioWait);

    Factory m_makeTranscription;
    std::unique_ptr<LiveTranscription> m_running;
    std::shared_ptr<MeetingSession> m_runningSession; // whose lines the running chain's are
    QSet<const LiveTranscription *> m_starting;
    // The chains moved out for their stop, until it has finished (the stop's task owns them).
    QList<LiveTranscription *> m_stopping;
};
