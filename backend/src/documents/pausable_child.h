#pragma once

#include <QObject>
#include <QTimer>

class QProcess;

// A child process's limits: the processor time it may use, and a longer wall-clock time as a
// backstop for a child that waits without running (for input that does not come). A busy machine
// that gives the child little of a processor makes it take longer, never ends it sooner. pause()
// stops the child (SIGSTOP) and its wall-clock count (a stopped child uses no processor time);
// resume() lets both go on (SIGCONT). Once either limit is reached the child is killed, paused or
// not. It is made a child of the process's object, and goes with it.
class PausableChild : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        int processorMs = 0;
        int wallMs = 0; // counted while the child is not paused
    };

    PausableChild(QProcess &process, Limits limits);

    // Whether the child has started (or is starting) and not ended, and may be paused.
    bool canPause() const;
    void pause();
    void resume();
    // The processor time the child has used so far.
    int processorMs() const;

private:
    // Kills the child once it has used its processor time, else looks again when it may have.
    void lookAtProcessorTime();
    void end();

    QProcess &m_process;
    const Limits m_limits;
    QTimer m_processorLook;
    QTimer m_wallLimit;
    int m_remainingWallMs = 0; // while paused
    bool m_paused = false;
    bool m_ended = false;
};
