#pragma once

#include "app/local_socket_client.h"

#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

// Listens on a Unix socket file, readable and writable by this user only, and hands each
// accepted connection on as a descriptor. Running out of descriptors drops the one connection
// that could not be taken; the socket keeps listening whatever accepting a connection does.
class LocalSocketListener : public QObject
{
    Q_OBJECT

public:
    explicit LocalSocketListener(QObject *parent = nullptr);
    ~LocalSocketListener() override;

    // Replaces a file left at the path (by an instance that did not end cleanly) and listens.
    bool listen(const QString &path);
    QString errorString() const { return m_error; }

Q_SIGNALS:
    // The receiver owns the descriptor.
    void accepted(qintptr descriptor);

private:
    void acceptPending();
    void dropOneConnection();
    void close();

    std::unique_ptr<ReachableSocketPath> m_path;
    int m_socket = -1;
    // Kept open so that one connection can still be taken off the queue when descriptors run out.
    int m_spare = -1;
    QSocketNotifier *m_notifier = nullptr;
    QString m_error;
};
