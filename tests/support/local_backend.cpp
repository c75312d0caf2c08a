/*
 * Runs the backend executable as a child process for a test and tracks the address it reports.
 * start launches it with stdout and stderr merged, then polls for up to 10 s, appending everything
 * printed to m_output and taking the URL from the first "listening on" line printed since that
 * start. The constructor asks for port 0 and a fresh data directory; restart reuses the port of
 * the current URL and the same directory without --fresh. stop, kill, pause and resume act on the
 * running process, while chooseAccount works without it over HTTP.
 */
#include "support/local_backend.h"

#include "support/ends_with_the_test.h"
#include "support/test_paths.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

#include <csignal>
#include <sys/types.h>

LocalBackend::LocalBackend(const QStringList &extraArguments)
    : m_extraArguments(extraArguments)
{
    // Port 0 lets the backend pick a free port, which start then learns from its output.
    start(QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"), m_data.path(),
                      QStringLiteral("--fresh")}
          + extraArguments);
}

void LocalBackend::stop()
{
    m_output += m_process.readAll();
    // Reading before terminating keeps output already buffered; after three seconds without
    // exiting it is killed, and the last read collects what it printed while ending.
    m_process.terminate();
    if (!m_process.waitForFinished(3000))
        m_process.kill();
    m_process.waitForFinished(1000);
    m_output += m_process.readAll();
}

bool LocalBackend::restart()
{
    const QString port = QUrl(m_url).port() > 0 ? QString::number(QUrl(m_url).port()) : QString();
    if (port.isEmpty() || m_process.state() != QProcess::NotRunning)
        return false;
    const QString before = m_url;
    // Cleared so that a start which never prints its address leaves the URL empty and the
    // comparison below fails.
    m_url.clear();
    start(QStringList{QStringLiteral("--port"), port, QStringLiteral("--data-dir"), m_data.path()} + m_extraArguments);
    return m_url == before;
}

bool LocalBackend::restart(const QStringList &extraArguments)
{
    m_extraArguments = extraArguments;
    return restart();
}

void LocalBackend::start(const QStringList &arguments)
{
    m_process.setProgram(TestPaths::backendExecutable());
    m_process.setArguments(arguments);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    endsWithTheTest(m_process);
    m_process.start();
    const QRegularExpression listening(QStringLiteral("Verbalo backend listening on (http://[0-9.]+:[0-9]+)"));
    const qsizetype startedAt = m_output.size(); // what an earlier run printed does not count
    (void)QTest::qWaitFor([&] {
        m_output += m_process.readAll();
        const auto match = listening.match(QString::fromUtf8(m_output.mid(startedAt)));
        if (match.hasMatch())
            m_url = match.captured(1);
        // The result of qWaitFor is ignored: when neither happens in time, url() simply stays
        // empty.
        return !m_url.isEmpty() || m_process.state() == QProcess::NotRunning;
    }, 10000);
}

LocalBackend::~LocalBackend()
{
    stop();
}

QByteArray LocalBackend::output()
{
    m_output += m_process.readAll();
    return m_output;
}

void LocalBackend::kill()
{
    m_process.kill();
    m_process.waitForFinished(3000);
}

void LocalBackend::pause()
{
    ::kill(pid_t(m_process.processId()), SIGSTOP);
}

void LocalBackend::resume()
{
    ::kill(pid_t(m_process.processId()), SIGCONT);
}

QString LocalBackend::chooseAccount(const QUrl &signInPage, const QString &email)
{
    QNetworkAccessManager network;
    // Manual redirects keep the redirecting answer to the post, so its Location header can be read
    // instead of followed.
    network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    const auto finish = [](QNetworkReply *reply) {
        (void)QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000);
        // deleteLater defers deletion to the event loop, so the returned reply can still be read
        // here.
        reply->deleteLater();
        return reply;
    };
    QNetworkReply *page = finish(network.get(QNetworkRequest(signInPage)));
    if (page->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return {};
    QUrlQuery form;
    // The page's own "login" query value goes back with the email, posted to the page's address
    // without its query.
    form.addQueryItem(QStringLiteral("login"), QUrlQuery(signInPage).queryItemValue(QStringLiteral("login")));
    form.addQueryItem(QStringLiteral("email"), email);
    QNetworkRequest choose(signInPage.adjusted(QUrl::RemoveQuery));
    choose.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *chosen = finish(network.post(choose, form.toString(QUrl::FullyEncoded).toUtf8()));
    return QString::fromUtf8(chosen->rawHeader("Location"));
}
