// bench_window_listing: one window listing of the X11 window layer with 50 windows open (median
// and 95th percentile, when nothing changed and right after the stacking changed), and the CPU
// the layer takes while nothing changes. Needs an X server with an EWMH window manager: run it
// inside scripts/test-services.sh (bash scripts/bench.sh does).
#include "bench_report.h"
#include "platform/windows/x11_window_system.h"
#include "process_stats.h"
#include "support/test_paths.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

namespace {

constexpr int kWindows = 50;
constexpr int kSteadySamples = 2000;
constexpr int kChangedSamples = 200;
constexpr int kIdleSeconds = 5;

void row(const char *what, double value, const char *unit)
{
    BenchReport::row(QString::fromUtf8(what), value, QString::fromUtf8(unit), 3);
}

double percentile(std::vector<double> samples, double fraction)
{
    std::sort(samples.begin(), samples.end());
    const size_t index = std::min(samples.size() - 1, size_t(fraction * double(samples.size() - 1) + 0.5));
    return samples[index];
}

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The X server's CPU time (user and system), when the test services name its process.
std::optional<double> serverCpuSeconds()
{
    const QByteArray pid = qgetenv("VERBALO_TEST_XVFB_PID");
    if (pid.isEmpty())
        return std::nullopt;
    return processorSeconds(pid.toLongLong());
}

// The helper client of the window tests, which opens the windows.
class Client
{
public:
    Client()
    {
        m_process.start(TestPaths::x11TestClient(), QStringList());
        m_process.waitForStarted();
        readLine();
    }
    ~Client()
    {
        m_process.write("quit\n");
        m_process.waitForFinished();
    }
    QString send(const QString &line)
    {
        m_process.write(line.toUtf8() + '\n');
        return readLine();
    }

private:
    QString readLine()
    {
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    QProcess m_process;
};

double listingMilliseconds(X11WindowSystem &windows, qsizetype &listed)
{
    const auto start = std::chrono::steady_clock::now();
    QList<WindowInfo> result;
    [](X11WindowSystem &system, QList<WindowInfo> &out) -> QCoro::Task<void> { out = co_await system.windows(); }(windows, result);
    listed = result.size();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_window_listing: no DISPLAY; run it inside scripts/test-services.sh\n");
        return 2;
    }
    Client client;
    const QStringList classes{QStringLiteral("chromium\tChromium"), QStringLiteral("Navigator\tfirefox"),
                              QStringLiteral("zoom\tzoom"), QStringLiteral("xterm\tXTerm")};
    for (int index = 0; index < kWindows; ++index) {
        const QString answer = client.send(QStringLiteral("open\tw%1\t%2\tWindow %1 – a title of usual length - Chromium")
                                               .arg(index)
                                               .arg(classes.at(index % classes.size())));
        if (!answer.startsWith(QLatin1String("ok"))) {
            std::fprintf(stderr, "bench_window_listing: %s\n", qPrintable(answer));
            return 1;
        }
    }

    X11WindowSystem windows(QCoreApplication::applicationPid());
    qsizetype listed = 0;
    for (int warmUp = 0; warmUp < 50; ++warmUp)
        listingMilliseconds(windows, listed);
    if (listed < kWindows) {
        std::fprintf(stderr, "bench_window_listing: %lld windows listed\n", static_cast<long long>(listed));
        return 1;
    }

    // Wall time depends on how busy the machine is; CPU time per listing much less so.
    std::vector<double> steady;
    const double clientBefore = processCpuSeconds();
    const std::optional<double> serverBefore = serverCpuSeconds();
    for (int sample = 0; sample < kSteadySamples; ++sample)
        steady.push_back(listingMilliseconds(windows, listed));
    const double clientCpu = processCpuSeconds() - clientBefore;
    row("window listing, 50 windows, median", percentile(steady, 0.5), "ms");
    row("window listing, 50 windows, p95", percentile(steady, 0.95), "ms");
    row("window listing, 50 windows, fastest", percentile(steady, 0.0), "ms");
    row("window listing, 50 windows, CPU of this process", 1000.0 * clientCpu / kSteadySamples, "ms");
    if (const std::optional<double> serverAfter = serverCpuSeconds(); serverAfter && serverBefore)
        row("window listing, 50 windows, CPU of the X server", 1000.0 * (*serverAfter - *serverBefore) / kSteadySamples, "ms");

    // After each change of the stacking order the root's list is read again first.
    std::vector<double> changed;
    for (int sample = 0; sample < kChangedSamples; ++sample) {
        client.send(QStringLiteral("activate\tw%1").arg(sample % kWindows));
        QCoreApplication::processEvents();
        changed.push_back(listingMilliseconds(windows, listed));
    }
    row("window listing after a stacking change, median", percentile(changed, 0.5), "ms");
    row("window listing after a stacking change, p95", percentile(changed, 0.95), "ms");

    // Nothing changes: the layer only waits on its socket.
    QCoreApplication::processEvents();
    const double cpuBefore = processCpuSeconds();
    QTimer::singleShot(std::chrono::seconds(kIdleSeconds), &app, &QCoreApplication::quit);
    app.exec();
    row("CPU while nothing changes (window layer connected)", 100.0 * (processCpuSeconds() - cpuBefore) / kIdleSeconds, "%");
    return 0;
}
