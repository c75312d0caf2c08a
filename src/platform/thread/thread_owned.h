#pragma once

#include <QObject>
#include <QString>
#include <QThread>

#include <memory>

// The owner of one QObject that lives on a serial thread of its own: the object (with its
// children) is moved onto a new thread, which starts at once and runs its event loop; the
// object's slots, timers and sockets run there, one after another. Other threads reach it only
// through queued calls and signals (QMetaObject::invokeMethod, connections with a context).
//
// Destroying the owner deletes the object on its own thread (the caller waits for that), then
// ends the thread. Never destroy the owner on the object's thread.
class ObjectThread
{
public:
    ObjectThread(std::unique_ptr<QObject> object, const QString &threadName);
    ~ObjectThread();
    ObjectThread(const ObjectThread &) = delete;
    ObjectThread &operator=(const ObjectThread &) = delete;

    QObject *object() const { return m_object; }
    QThread *thread() const { return m_thread.get(); }

private:
    std::unique_ptr<QThread> m_thread;
    QObject *m_object;
};

template<typename T>
class ThreadOwned
{
public:
    ThreadOwned(std::unique_ptr<T> object, const QString &threadName)
        : m_owner(std::make_unique<ObjectThread>(std::unique_ptr<QObject>(object.release()), threadName))
    {
    }

    // For connections and queued calls; call its members directly only on its thread.
    T *get() const { return static_cast<T *>(m_owner->object()); }
    T *operator->() const { return get(); }
    QThread *thread() const { return m_owner->thread(); }

private:
    std::unique_ptr<ObjectThread> m_owner;
};
