#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

// The local backend on a free port with a fresh database, for as long as this object lives;
// options are added to its command line.
class LocalBackend
{
public:
    // extraArguments: further options of the backend.
    explicit LocalBackend(const QStringList &extraArguments = {});
    ~LocalBackend();
    LocalBackend(const LocalBackend &) = delete;
    LocalBackend &operator=(const LocalBackend &) = delete;

    // "http://127.0.0.1:<port>"; empty when the backend did not come up.
    const QString &url() const { return m_url; }
    // Everything it printed so far.
    QByteArray output();

    // Ends the backend at once, as a crash would (SIGKILL).
    void kill();
    // Ends the backend as an administrator would (SIGTERM); its data stays.
    void stop();
    // Freezes the backend (SIGSTOP): its sockets stay open and nothing answers.
    void pause();
    // Lets a frozen backend run on (SIGCONT).
    void resume();
    // Starts it again on the same port with the data it had; false when it did not come up.
    bool restart();
    // The same, with these options in place of the ones it was started with.
    bool restart(const QStringList &extraArguments);

    // The browser's part of a sign-in: opens the backend's sign-in page at `signInPage` and picks
    // the account; returns the address the page sends the browser to (the app's callback), empty
    // when the page did not answer.
    static QString chooseAccount(const QUrl &signInPage, const QString &email);

private:
    void start(const QStringList &arguments);

    QTemporaryDir m_data;
    QStringList m_extraArguments;
    QProcess m_process;
    QByteArray m_output;
    QString m_url;
};
