#pragma once

#include <QCoro/QCoroTask>

#include <chrono>

class Delay;

// Paces the tries of an operation whose failure may pass by itself (a busy backend): the first
// retry waits `firstWait`, each further one twice as long as the one before, and after `retries`
// retries there is none. The caller says which failures may pass and what it prints:
//
//     BackOff backOff(delay, 3, std::chrono::seconds(1));
//     for (;;) {
//         Reply reply = co_await send();
//         if (!mayPass(reply) || !backOff.canRetry())
//             co_return reply;
//         print(backOff.nextWait());
//         co_await backOff.wait();
//     }
class BackOff
{
public:
    // The delay (not owned) outlives the back-off.
    BackOff(Delay &delay, int retries, std::chrono::milliseconds firstWait);

    bool canRetry() const { return m_retried < m_retries; }
    // What the next wait() waits.
    std::chrono::milliseconds nextWait() const { return m_firstWait * (1 << m_retried); }
    // Waits nextWait() and counts the retry; only while canRetry().
    QCoro::Task<void> wait();

private:
    Delay &m_delay;
    int m_retries;
    std::chrono::milliseconds m_firstWait;
    int m_retried = 0;
};
