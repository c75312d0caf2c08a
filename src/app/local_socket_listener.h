#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

// A path to a socket file that fits in a socket address (107 bytes): the path itself when it is
// short enough, otherwise the same file reached through a descriptor of its directory, which
// this object holds open for as long as it lives.
class ReachableSocketPath
{
public:
    explicit ReachableSocketPath(const QString &path);
    ~ReachableSocketPath();
    ReachableSocketPath(const ReachableSocketPath &) = delete;
    ReachableSocketPath &operator=(const ReachableSocketPath &) = delete;

    // Empty when the directory cannot be opened.
    QByteArray path() const { return m_path; }

private:
    int m_directory = -1;
    QByteArray m_path;
};

// Sends `message` to whatever listens on the socket file at `path` and closes the connection,
// with plain system calls (no application object or event loop needed). Tries again while
// nothing listens there yet, until the deadline.
bool sendToLocalSocket(const QString &path, const QByteArray &message, QDeadlineTimer deadline);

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
