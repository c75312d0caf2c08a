#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

// Jobs handed from the request thread to worker threads, first in first out. A worker waits in
// take() for the next job; once the queue is closed every waiting and later take() returns
// nothing, and the jobs still waiting are dropped.
template<typename Job>
class JobQueue
{
public:
    void push(Job job)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

    std::optional<Job> take()
    {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return m_closed || !m_jobs.empty(); });
        if (m_closed)
            return std::nullopt;
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        return job;
    }

    void close()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_closed = true;
            m_jobs.clear();
        }
        m_wake.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_closed = false;
};
