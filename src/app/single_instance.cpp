/*
 * Decides at start-up whether this process is the one instance for the user. It does so with an
 * exclusive non-blocking flock on a lock file in the runtime directory. The holder listens on a
 * local socket, and each accepted connection is checked against the peer's user and a per-process
 * connection count. The connection then collects the bytes sent, under an idle timer and a size
 * limit, and on disconnect turns newline-ended lines into urlsReceived. A process that cannot take
 * the lock sends its addresses to the socket instead.
 */
#include "app/single_instance.h"

#include "core/app_identity.h"
#include "core/diagnostics.h"

#include <QFile>
#include <QLocalSocket>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>

namespace {

// The process at the other end of a connection, when it belongs to this user.
std::optional<qint64> peerOfThisUser(qintptr descriptor)
{
    // SO_PEERCRED reports the peer's pid and uid; when the call fails or the uid differs from
    // ours, there is no peer.
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || credentials.uid != getuid())
        return std::nullopt;
    return qint64(credentials.pid);
}

} // namespace

SingleInstance::SingleInstance(QString runtimeDirectory, QObject *parent)
    : SingleInstance(std::move(runtimeDirectory), Timeouts(), parent)
{
}

// When HandOver::runtimeDirectory() has no value, the directory stays empty, and claim and listen
// then skip the lock and the socket.
SingleInstance::SingleInstance(QString runtimeDirectory, Timeouts timeouts, QObject *parent)
    : QObject(parent)
    , m_directory(runtimeDirectory.isEmpty()
                      ? QFile::decodeName(HandOver::runtimeDirectory().value_or(std::string()).c_str())
                      : std::move(runtimeDirectory))
    , m_timeouts(timeouts)
{
    connect(&m_listener, &LocalSocketListener::accepted, this, &SingleInstance::acceptConnection);
}

SingleInstance::~SingleInstance()
{
    // Open connections end without a message and count themselves out of m_connectionsByPeer.
    const QList<QLocalSocket *> sockets = findChildren<QLocalSocket *>(Qt::FindDirectChildrenOnly);
    for (QLocalSocket *socket : sockets) {
        // Only this object's handlers of disconnected are cut, so deleting a socket emits no
        // urlsReceived; its destroyed handler still lowers the count.
        disconnect(socket, &QLocalSocket::disconnected, this, nullptr);
        delete socket;
    }
}

SingleInstance::HeldLock::~HeldLock()
{
    // -1 means no lock was taken; closing the descriptor releases the flock.
    if (descriptor >= 0)
        ::close(descriptor);
}

QString SingleInstance::socketPath() const
{
    return QFile::decodeName(socketFile().c_str());
}

std::string SingleInstance::socketFile() const
{
    return HandOver::socketPath(QFile::encodeName(m_directory).toStdString());
}

SingleInstance::Role SingleInstance::start(const QStringList &urls)
{
    // The lock comes before the socket, so only the lock holder ever listens.
    const Role role = claim(urls);
    if (role == Role::Running)
        listen();
    return role;
}

SingleInstance::Role SingleInstance::claim(const QStringList &urls)
{
    if (m_directory.isEmpty()) {
        Diagnostics::print(
            QStringLiteral("⚠️ SingleInstance: no private runtime folder, later starts open another window"));
        return Role::Running;
    }
    // A lock of the open file, not QLockFile: that writes its owner into the file and waits for
    // the disk to have it, which held up every start for tens of milliseconds where the runtime
    // folder lies on a disk. A lock of a process that has ended is gone with it.
    const QByteArray lockFile = QFile::encodeName(
        m_directory + QLatin1Char('/') + QLatin1String(AppIdentity::kBundleIdentifier) + QStringLiteral(".lock"));
    // The mode 0600 keeps the file to the user, and O_CLOEXEC keeps the descriptor, and so the
    // lock, out of started child programs.
    const int descriptor = ::open(lockFile.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // LOCK_NB makes a held lock fail at once instead of waiting; a failed open also leads to the
    // hand-over.
    if (descriptor >= 0 && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
        m_lock.descriptor = descriptor;
        return Role::Running;
    }
    if (descriptor >= 0)
        ::close(descriptor);
    return handOver(urls) ? Role::HandedOver : Role::HandOverFailed;
}

QStringList SingleInstance::urlsFromArguments(const QStringList &arguments)
{
    // For example, {"app", "-v", "--", "x", "y"} gives {"x", "y"}; without "--" the result is
    // empty.
    const qsizetype separator = arguments.indexOf(QStringLiteral("--"));
    return separator < 0 ? QStringList() : arguments.mid(separator + 1);
}

bool SingleInstance::handOver(const QStringList &urls) const
{
    std::vector<std::string> encoded;
    for (const QString &url : urls)
        encoded.push_back(url.toStdString());
    const std::optional<std::string> message = HandOver::message(encoded);
    // Addresses that HandOver::message cannot encode end as HandOverFailed without any attempt to
    // connect.
    if (!message)
        return false;

    // The running instance may still be setting up its socket: it is tried for a while.
    return sendToLocalSocket(socketFile(), *message, std::chrono::steady_clock::now() + m_timeouts.handOver);
}

void SingleInstance::listen()
{
    if (m_directory.isEmpty())
        return;
    // A failure is only reported; the role stays Running.
    if (!m_listener.listen(socketPath()))
        Diagnostics::print(QStringLiteral("⚠️ SingleInstance: cannot listen for later starts - ")
                           + m_listener.errorString());
}

void SingleInstance::acceptConnection(qintptr descriptor)
{
    const std::optional<qint64> peer = peerOfThisUser(descriptor);
    // A peer of another user, or one already at the limit, has its descriptor closed before any
    // socket object owns it.
    if (!peer || m_connectionsByPeer.value(*peer) >= kMaxConnectionsPerPeer) {
        ::close(int(descriptor));
        return;
    }
    auto *socket = new QLocalSocket(this);
    // A descriptor the socket cannot adopt is closed here, since nothing else owns it.
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(int(descriptor));
        delete socket;
        return;
    }
    // The count goes up only once the socket owns the connection, and its destroyed handler takes
    // it down again, removing the entry at zero, so the table holds only peers with open
    // connections.
    ++m_connectionsByPeer[*peer];
    connect(socket, &QObject::destroyed, this, [this, peer = *peer] {
        if (--m_connectionsByPeer[peer] <= 0)
            m_connectionsByPeer.remove(peer);
    });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);

    // What the peer sent; a dropped peer's message counts for nothing.
    struct Message
    {
        QByteArray bytes;
        bool dropped = false;
    };
    auto message = std::make_shared<Message>();
    // The flag is set before abort, so the disconnected handler that the abort can set off already
    // sees the message as dropped.
    const auto drop = [socket, message] {
        message->dropped = true;
        socket->abort();
    };
    auto *idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->callOnTimeout(socket, drop);
    idle->start(m_timeouts.idle);
    // Each read restarts the idle timer, so only a silent peer times out; going over the size
    // limit drops the connection at once.
    connect(socket, &QLocalSocket::readyRead, socket, [socket, message, idle, drop, timeout = m_timeouts.idle] {
        message->bytes.append(socket->readAll());
        idle->start(timeout);
        if (message->bytes.size() > kMaxMessageBytes)
            drop();
    });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, message] {
        // Bytes still buffered at disconnect are read too, unless the message was dropped.
        if (!message->dropped)
            message->bytes.append(socket->readAll());
        const QByteArray &bytes = message->bytes;
        // A message counts only when it is empty or ends in a newline, which rejects a cut-off
        // last line.
        if (message->dropped || bytes.size() > kMaxMessageBytes || (!bytes.isEmpty() && !bytes.endsWith('\n')))
            return;
        // For example, "a\nb\n" splits into {"a", "b", ""} and loses the empty last item, giving
        // {"a", "b"}; an empty message gives {""} and then an empty list, which is still emitted.
        QStringList urls = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
        urls.removeLast();
        Q_EMIT urlsReceived(urls);
    });
}

#include "moc_single_instance.cpp"
