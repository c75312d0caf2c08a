// The request core's cost per call, against the local backend: GET "/auth/verify" through the
// authentication client (authorisation header, status table, strict decoding of the user and
// company) and the same request through a bare QNetworkAccessManager that only reads the body,
// one after the other, the median of many calls each. Their difference is what the core adds.
#include "bench_report.h"
#include "demo_session.h"
#include "support/task_runner.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>

#include <chrono>

namespace {

constexpr int kWarmUpCalls = 50;
constexpr int kCalls = 500;

QCoro::Task<QByteArray> bareGet(QNetworkAccessManager &network, QNetworkRequest request)
{
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    co_await qCoro(reply.get()).waitForFinished();
    co_return reply->readAll();
}

template<typename Call>
double timeCall(Call call)
{
    const auto start = std::chrono::steady_clock::now();
    const bool succeeded = TestTasks::run(call()).succeeded();
    const double elapsed = BenchReport::milliseconds(std::chrono::steady_clock::now() - start);
    if (!succeeded)
        qFatal("a request failed");
    return elapsed;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    SignedInDemoSession session;

    QNetworkRequest bare(QUrl(session.backend.url() + QStringLiteral("/auth/verify")));
    bare.setRawHeader("Authorization", session.auth.manager.authorizationHeader().value_or(QString()).toUtf8());
    const auto throughCore = [&] { return session.auth.api.verifyConnectionToken(); };
    const auto throughBareManager = [&] { return bareGet(session.auth.network, bare); };

    for (int call = 0; call < kWarmUpCalls; ++call) {
        timeCall(throughCore);
        timeCall(throughBareManager);
    }
    QList<double> core;
    QList<double> plain;
    for (int call = 0; call < kCalls; ++call) {
        core.append(timeCall(throughCore));
        plain.append(timeCall(throughBareManager));
    }
    const double coreMedian = BenchReport::median(core);
    const double plainMedian = BenchReport::median(plain);
    BenchReport::row(QStringLiteral("Request core: GET /auth/verify per call"), coreMedian, QStringLiteral("ms"), 3);
    BenchReport::row(QStringLiteral("Bare network manager: same request per call"), plainMedian, QStringLiteral("ms"), 3);
    BenchReport::row(QStringLiteral("Request core overhead per call"), (coreMedian - plainMedian) * 1000, QStringLiteral("us"), 0);
    return 0;
}
