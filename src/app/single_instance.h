#pragma once

#include "app/hand_over.h"
#include "app/local_socket_listener.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <string>

// Keeps Verbalo to one running instance per user. The first start holds a lock on a file (the
// system lets it go when the process ends, however it ends) and listens on a local socket in the
// user's runtime directory (user-only access, and every peer's user is checked); a later start
// hands its addresses to that instance over the socket and should then quit. A peer that sends
// nothing for kIdleTimeout is dropped, and one process may hold at most kMaxConnectionsPerPeer
// connections at a time.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        Running,      // this process is the instance; addresses from later starts arrive by signal
        HandedOver,   // another instance runs and has the addresses
        HandOverFailed, // another instance holds the lock but could not be reached
    };

    // The longest message a later start may send.
    static constexpr qint64 kMaxMessageBytes = qint64(HandOver::kMaxMessageBytes);
    static constexpr std::chrono::milliseconds kIdleTimeout{3000};
    static constexpr int kMaxConnectionsPerPeer = 4;
    // How long a later start tries to reach the running instance.
    static constexpr std::chrono::milliseconds kHandOverTimeout{5000};

    struct Timeouts
    {
        std::chrono::milliseconds handOver = kHandOverTimeout;
        std::chrono::milliseconds idle = kIdleTimeout;
    };

    // `runtimeDirectory` holds the lock and the socket; HandOver::runtimeDirectory() when empty.
    explicit SingleInstance(QString runtimeDirectory = QString(), QObject *parent = nullptr);
    SingleInstance(QString runtimeDirectory, Timeouts timeouts, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Claims the instance and, when this process is it, listens for later starts.
    Role start(const QStringList &urls);
    // Holds the lock, or hands the addresses to the instance that holds it. Needs no
    // application object, so that a later start is over before it would build one.
    Role claim(const QStringList &urls);
    // Listens for later starts (needs the application object); claim() must have made this
    // process the instance.
    void listen();

    QString socketPath() const;

    // The addresses given on the command line: everything after "--".
    static QStringList urlsFromArguments(const QStringList &arguments);

Q_SIGNALS:
    // Addresses handed over by a later start, in their order (possibly none).
    void urlsReceived(const QStringList &urls);

private:
    // socketPath() as the file system's bytes.
    std::string socketFile() const;
    bool handOver(const QStringList &urls) const;
    void acceptConnection(qintptr descriptor);

    QString m_directory;
    Timeouts m_timeouts;
    // The open lock file while this process is the instance; closed after the listener.
    struct HeldLock
    {
        HeldLock() = default;
        ~HeldLock();
        HeldLock(const HeldLock &) = delete;
        HeldLock &operator=(const HeldLock &) = delete;
        int descriptor = -1;
    };
    HeldLock m_lock;
    LocalSocketListener m_listener;
    // Open connections by the process at their other end.
    QHash<qint64, int> m_connectionsByPeer;
};
