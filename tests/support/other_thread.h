#pragma once

#include <QObject>
#include <QThread>

// An object living on a thread of its own while the test runs.
class OtherThread
{
public:
    OtherThread()
    {
        context.moveToThread(&m_thread);
        m_thread.start();
    }
    ~OtherThread()
    {
        m_thread.quit();
        m_thread.wait();
    }
    OtherThread(const OtherThread &) = delete;
    OtherThread &operator=(const OtherThread &) = delete;

    QObject context;

private:
    QThread m_thread;
};
