/*
 * Moves the object onto its own started thread, and tears down in reverse.
 */
#include "platform/thread/thread_owned.h"

ObjectThread::ObjectThread(std::unique_ptr<QObject> object, const QString &threadName)
    : m_thread(std::make_unique<QThread>())
    , m_object(object.release())
{
    // moveToThread refuses objects that have a parent.
    Q_ASSERT(!m_object->parent());
    m_thread->setObjectName(threadName);
    m_object->moveToThread(m_thread.get());
    m_thread->start();
}

ObjectThread::~ObjectThread()
{
    // A blocking queued call made from its own thread would deadlock.
    Q_ASSERT(QThread::currentThread() != m_thread.get());
    QObject *object = m_object;
    QMetaObject::invokeMethod(object, [object] { delete object; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}
