#include "app/single_instance.h"

#include "core/app_identity.h"
#include "core/diagnostics.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kConnectTimeoutMs = 5000;
constexpr int kRetryPauseMs = 50;

bool peerIsThisUser(const QLocalSocket &socket)
{
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    return getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0
           && credentials.uid == getuid();
}

} // namespace

SingleInstance::SingleInstance(QString runtimeDirectory, QObject *parent)
    : QObject(parent)
    , m_directory(runtimeDirectory.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                                             : std::move(runtimeDirectory))
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath() const
{
    return m_directory + QLatin1Char('/') + QLatin1String(AppIdentity::kBundleIdentifier) + QStringLiteral(".socket");
}

SingleInstance::Role SingleInstance::start(const QStringList &urls)
{
    m_lock = std::make_unique<QLockFile>(m_directory + QLatin1Char('/') + QLatin1String(AppIdentity::kBundleIdentifier)
                                         + QStringLiteral(".lock"));
    m_lock->setStaleLockTime(0); // stale only when its process is gone
    if (m_lock->tryLock(0)) {
        listen();
        return Role::Running;
    }
    m_lock.reset();
    return handOver(urls) ? Role::HandedOver : Role::HandOverFailed;
}

QStringList SingleInstance::urlsFromArguments(const QStringList &arguments)
{
    const qsizetype separator = arguments.indexOf(QStringLiteral("--"));
    return separator < 0 ? QStringList() : arguments.mid(separator + 1);
}

bool SingleInstance::handOver(const QStringList &urls) const
{
    QByteArray message;
    for (const QString &url : urls)
        message += url.toUtf8() + '\n';
    if (message.size() > kMaxMessageBytes)
        return false;

    // The running instance may still be setting up its socket: try again for a while.
    const QDeadlineTimer deadline(kConnectTimeoutMs);
    QLocalSocket socket;
    while (true) {
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(kRetryPauseMs);
    }
    socket.write(message);
    socket.disconnectFromServer();
    return socket.state() == QLocalSocket::UnconnectedState
           || socket.waitForDisconnected(int(deadline.remainingTime()));
}

void SingleInstance::listen()
{
    QLocalServer::removeServer(socketPath()); // left by an instance that did not end cleanly
    if (!m_server.listen(socketPath()))
        Diagnostics::print(QStringLiteral("⚠️ SingleInstance: cannot listen for later starts - ") + m_server.errorString());
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(*socket)) {
            socket->abort();
            continue;
        }
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
            buffer->append(socket->readAll());
            if (buffer->size() > kMaxMessageBytes)
                socket->abort();
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            if (buffer->size() > kMaxMessageBytes || (!buffer->isEmpty() && !buffer->endsWith('\n')))
                return;
            QStringList urls = QString::fromUtf8(*buffer).split(QLatin1Char('\n'));
            urls.removeLast();
            Q_EMIT urlsReceived(urls);
        });
    }
}

#include "moc_single_instance.cpp"
