/*
 * Owns one listening Unix socket and emits accepted with each new connection's descriptor.
 * listen() tears down any earlier socket, binds a fresh one limited to the owner, and arms a
 * notifier whose activations drain the queue in acceptPending. A spare descriptor lets one waiting
 * connection be dropped when descriptors run out. Other accept errors pause the notifier for 200
 * ms.
 */
#include "app/local_socket_listener.h"

#include "core/diagnostics.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long accepting pauses after an error that waiting may cure (no memory, no buffers).
constexpr int kAcceptRetryPauseMs = 200;

} // namespace

LocalSocketListener::LocalSocketListener(QObject *parent)
    : QObject(parent)
{
}

LocalSocketListener::~LocalSocketListener()
{
    close();
}

bool LocalSocketListener::listen(const QString &path)
{
    // Closing first means a second listen() does not keep the earlier socket open.
    close();
    m_path = std::make_unique<ReachableSocketPath>(QFile::encodeName(path).toStdString());
    const std::string &address = m_path->path();
    // An empty path means the folder could not be opened.
    if (address.empty() || address.size() >= kSocketAddressCapacity) {
        m_error = QStringLiteral("the socket's folder cannot be reached");
        m_path.reset();
        return false;
    }
    const sockaddr_un socketAddress = m_path->address();

    ::unlink(address.c_str());
    m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // Mode 0600 on the socket file lets only its owner connect through it.
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<const sockaddr *>(&socketAddress), sizeof(socketAddress)) != 0
        || ::chmod(address.c_str(), S_IRUSR | S_IWUSR) != 0 || ::listen(m_socket, SOMAXCONN) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        close();
        return false;
    }
    m_spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    m_notifier = new QSocketNotifier(qintptr(m_socket), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LocalSocketListener::acceptPending);
    return true;
}

void LocalSocketListener::acceptPending()
{
    // The loop runs until EAGAIN, so one notifier activation accepts every queued connection.
    while (m_socket >= 0) {
        const int descriptor = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (descriptor >= 0) {
            Q_EMIT accepted(descriptor);
            continue;
        }
        switch (errno) {
        case EINTR:
        // Interrupted attempts, and connections aborted by the peer, are retried at once.
        case ECONNABORTED:
            continue;
        case EAGAIN:
            return;
        case EMFILE:
        case ENFILE:
            // Accepting fails so whether a connection waits or not: drop one, if one waits, and
            // let the socket's readiness bring back the rest.
            if (m_spare >= 0) {
                dropOneConnection();
                return;
            }
            break;
        default:
            break;
        }
        // Nothing to do about it now: try again in a moment instead of spinning on the socket.
        Diagnostics::print(QStringLiteral("⚠️ SingleInstance: cannot accept a later start - ")
                           + QString::fromLocal8Bit(std::strerror(errno)));
        m_notifier->setEnabled(false);
        // The notifier is the timer's context, so a listener closed in the meantime never
        // re-enables a deleted notifier.
        QTimer::singleShot(kAcceptRetryPauseMs, m_notifier, [notifier = m_notifier] { notifier->setEnabled(true); });
        return;
    }
}

// Closing the spare frees exactly one descriptor for accept4. The spare is reopened straight
// after, whether or not that accept worked.
void LocalSocketListener::dropOneConnection()
{
    ::close(m_spare);
    const int descriptor = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
    m_spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::close(descriptor);
    Diagnostics::print(QStringLiteral("⚠️ SingleInstance: out of file descriptors, dropped a later start"));
}

void LocalSocketListener::close()
{
    // Deleting the notifier first stops activations on a descriptor that is about to be closed.
    delete m_notifier;
    m_notifier = nullptr;
    // The socket file is unlinked only while a socket is open.
    if (m_socket >= 0) {
        ::close(m_socket);
        ::unlink(m_path->path().c_str());
    }
    m_socket = -1;
    if (m_spare >= 0)
        ::close(m_spare);
    m_spare = -1;
    m_path.reset();
}

#include "moc_local_socket_listener.cpp"
