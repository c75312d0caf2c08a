#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

// The local backend on a free port with a fresh database, for as long as this object lives;
// options are added to its command line.
class LocalBackend
{
public:
    // extraArguments: further options of the backend.
    explicit LocalBackend(const QStringList &extraArguments = {})
    {
        m_process.setProgram(QStringLiteral(VERBALO_BACKEND_EXECUTABLE));
        m_process.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"),
                                           m_data.path(), QStringLiteral("--fresh")}
                               + extraArguments);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start();
        const QRegularExpression listening(QStringLiteral("Verbalo backend listening on (http://[0-9.]+:[0-9]+)"));
        (void)QTest::qWaitFor([&] {
            m_output += m_process.readAll();
            const auto match = listening.match(QString::fromUtf8(m_output));
            if (match.hasMatch())
                m_url = match.captured(1);
            return !m_url.isEmpty() || m_process.state() == QProcess::NotRunning;
        }, 10000);
    }
    ~LocalBackend()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }
    LocalBackend(const LocalBackend &) = delete;
    LocalBackend &operator=(const LocalBackend &) = delete;

    // Ends the backend at once, as a crash would (SIGKILL).
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }

    // "http://127.0.0.1:<port>"; empty when the backend did not come up.
    const QString &url() const { return m_url; }
    // Everything it printed so far.
    QByteArray output()
    {
        m_output += m_process.readAll();
        return m_output;
    }

    // The browser's part of the sign-in: opens the backend's sign-in page and picks the account;
    // returns the address the page sends the browser to (the app's callback).
    static QString chooseAccount(const QUrl &signInPage, const QString &email)
    {
        QNetworkAccessManager network;
        network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        const auto finish = [](QNetworkReply *reply) {
            (void)QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000);
            reply->deleteLater();
            return reply;
        };
        QNetworkReply *page = finish(network.get(QNetworkRequest(signInPage)));
        if (page->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
            return {};
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("login"), QUrlQuery(signInPage).queryItemValue(QStringLiteral("login")));
        form.addQueryItem(QStringLiteral("email"), email);
        QNetworkRequest choose(signInPage.adjusted(QUrl::RemoveQuery));
        choose.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        QNetworkReply *chosen = finish(network.post(choose, form.toString(QUrl::FullyEncoded).toUtf8()));
        return QString::fromUtf8(chosen->rawHeader("Location"));
    }

private:
    QTemporaryDir m_data;
    QProcess m_process;
    QByteArray m_output;
    QString m_url;
};
