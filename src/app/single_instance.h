#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <memory>

// Keeps Verbalo to one running instance per user. The first start holds a lock file and
// listens on a local socket in the user's runtime directory (user-only access, and every peer's
// user is checked); a later start hands its addresses to that instance over the socket and
// should then quit.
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
    static constexpr qint64 kMaxMessageBytes = 64 * 1024;

    // `runtimeDirectory` holds the lock and the socket; the user's runtime directory when empty.
    explicit SingleInstance(QString runtimeDirectory = QString(), QObject *parent = nullptr);
    ~SingleInstance() override;

    Role start(const QStringList &urls);

    QString socketPath() const;

    // The addresses given on the command line: everything after "--".
    static QStringList urlsFromArguments(const QStringList &arguments);

Q_SIGNALS:
    // Addresses handed over by a later start, in their order (possibly none).
    void urlsReceived(const QStringList &urls);

private:
    bool handOver(const QStringList &urls) const;
    void listen();
    void acceptConnection();

    QString m_directory;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};
