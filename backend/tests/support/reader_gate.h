#pragma once

#include <QStringList>

#include <condition_variable>
#include <mutex>

// A test's hold on a thread of the backend (its one reader thread through the readingStarts knob,
// its background thread through processingStarts): it records whose work starts there, in
// order, and keeps the thread in the next that starts while it holds; work starting on other
// threads meanwhile goes on.
class ReaderGate
{
public:
    void hold();
    void release();
    // On the reader thread: bounded, so that a test that fails never hangs.
    void starting(const QString &company);
    QStringList started() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_holding = false;
    bool m_held = false; // a thread is kept
    QStringList m_started;
};
