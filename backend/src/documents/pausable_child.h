#pragma once

#include <QObject>
#include <QTimer>

class QProcess;

// A child process's time limit, counted only while the child runs: pause() stops the child
// (SIGSTOP) and its clock, resume() lets both go on (SIGCONT). Once its running time is up the
// child is killed, paused or not. It is made a child of the process's object, and goes with it.
class PausableChild : public QObject
{
    Q_OBJECT

public:
    PausableChild(QProcess &process, int timeLimitMs);

    // Whether the child has started (or is starting) and not ended, and may be paused.
    bool canPause() const;
    void pause();
    void resume();
    // How long the child has run, its pauses left out.
    int runningMs() const;

private:
    QProcess &m_process;
    const int m_timeLimitMs;
    QTimer m_limit;
    int m_remainingMs = 0; // while paused
    bool m_paused = false;
};
