#include "app/local_socket_listener.h"

#include "app/diagnostics.h"

#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// How long accepting pauses after an error that waiting may cure (no memory, no buffers).
constexpr int kAcceptRetryPauseMs = 200;

constexpr qsizetype kAddressCapacity = sizeof(sockaddr_un::sun_path);

// How long a sender waits before it tries a socket again that nobody listened on.
constexpr int kConnectRetryPauseMs = 50;

sockaddr_un socketAddressOf(const QByteArray &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return address;
}

int remainingMilliseconds(const QDeadlineTimer &deadline)
{
    return int(std::max<qint64>(0, deadline.remainingTime()));
}

// Connects a non-blocking socket to the listener at `address`; -1 when nobody takes it.
int connectTo(const sockaddr_un &address)
{
    const int connection = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (connection >= 0 && ::connect(connection, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0)
        return connection;
    if (connection >= 0)
        ::close(connection);
    return -1;
}

bool writeAll(int connection, QByteArray message, const QDeadlineTimer &deadline)
{
    qsizetype written = 0;
    while (written < message.size()) {
        const ssize_t sent = ::send(connection, message.constData() + written, size_t(message.size() - written), MSG_NOSIGNAL);
        if (sent > 0) {
            written += sent;
            continue;
        }
        if (sent < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd writable{connection, POLLOUT, 0};
        if (deadline.hasExpired() || ::poll(&writable, 1, remainingMilliseconds(deadline)) < 0)
            return false;
    }
    return true;
}

} // namespace

bool sendToLocalSocket(const QString &path, const QByteArray &message, QDeadlineTimer deadline)
{
    const ReachableSocketPath reachable(path);
    if (reachable.path().isEmpty() || reachable.path().size() >= kAddressCapacity)
        return false;
    const sockaddr_un address = socketAddressOf(reachable.path());
    int connection = connectTo(address);
    while (connection < 0) {
        if (deadline.hasExpired())
            return false;
        ::poll(nullptr, 0, std::min(kConnectRetryPauseMs, remainingMilliseconds(deadline)));
        connection = connectTo(address);
    }
    const bool sent = writeAll(connection, message, deadline);
    ::close(connection);
    return sent;
}

ReachableSocketPath::ReachableSocketPath(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.size() < kAddressCapacity) {
        m_path = encoded;
        return;
    }
    const QFileInfo file(path);
    m_directory = ::open(QFile::encodeName(file.absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_directory >= 0)
        m_path = "/proc/self/fd/" + QByteArray::number(m_directory) + '/' + QFile::encodeName(file.fileName());
}

ReachableSocketPath::~ReachableSocketPath()
{
    if (m_directory >= 0)
        ::close(m_directory);
}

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
    close();
    m_path = std::make_unique<ReachableSocketPath>(path);
    const QByteArray address = m_path->path();
    if (address.isEmpty() || address.size() >= kAddressCapacity) {
        m_error = QStringLiteral("the socket's folder cannot be reached");
        m_path.reset();
        return false;
    }
    const sockaddr_un socketAddress = socketAddressOf(address);

    ::unlink(address.constData());
    m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<const sockaddr *>(&socketAddress), sizeof(socketAddress)) != 0
        || ::chmod(address.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(m_socket, SOMAXCONN) != 0) {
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
    while (m_socket >= 0) {
        const int descriptor = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (descriptor >= 0) {
            Q_EMIT accepted(descriptor);
            continue;
        }
        switch (errno) {
        case EINTR:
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
        QTimer::singleShot(kAcceptRetryPauseMs, m_notifier, [notifier = m_notifier] { notifier->setEnabled(true); });
        return;
    }
}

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
    delete m_notifier;
    m_notifier = nullptr;
    if (m_socket >= 0) {
        ::close(m_socket);
        ::unlink(m_path->path().constData());
    }
    m_socket = -1;
    if (m_spare >= 0)
        ::close(m_spare);
    m_spare = -1;
    m_path.reset();
}
