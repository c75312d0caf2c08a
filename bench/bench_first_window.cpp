// How long Verbalo takes from its process start to its first window on the screen, side by side
// with a bare Qt window (bare_qt_window) and the floor windows (floor_qt_window.cpp) on the same X
// server, and each one's figures over the bare window's. Each start gets fresh settings and a
// runtime folder of its own (so it is the first instance), and no stored sign-in: it shows the
// sign-in screen. A window counts as shown once the window manager lists it (_NET_CLIENT_LIST,
// with the program's _NET_WM_PID): openbox manages a window as it maps it. After the start-up
// pause and the fade, the program's processor time and peak memory are read from /proc.
// Needs an X server with an EWMH window manager: bench.sh runs it inside scripts/test-services.sh.
#include "bench_report.h"
#include "process_stats.h"
#include "startup_yardsticks.h"
#include "support/test_paths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kStarts = 20;
constexpr int kWindowDeadlineMs = 10'000;
// Past the start-up pause (0.5 s) and the fade to the sign-in screen (0.3 s), with room to spare.
constexpr int kSettledMs = 1'500;

// Tells when the window manager's client list changes, and whose windows are in it.
class ClientList
{
public:
    ClientList()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_clientList = atom("_NET_CLIENT_LIST");
        m_processId = atom("_NET_WM_PID");
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &events);
        xcb_flush(m_connection);
    }
    ~ClientList() { xcb_disconnect(m_connection); }
    ClientList(const ClientList &) = delete;
    ClientList &operator=(const ClientList &) = delete;

    bool isConnected() const { return !xcb_connection_has_error(m_connection); }

    bool listsWindowOf(qint64 processId)
    {
        for (const xcb_window_t window : property(m_root, m_clientList)) {
            const std::vector<uint32_t> owner = property(window, m_processId);
            if (!owner.empty() && qint64(owner.front()) == processId)
                return true;
        }
        return false;
    }

    // Waits until the client list changed, at most `milliseconds`; false when it did not.
    bool waitForChange(int milliseconds)
    {
        pollfd socket{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        bool changed = drainEvents();
        while (!changed && milliseconds > 0) {
            QElapsedTimer waited;
            waited.start();
            if (poll(&socket, 1, milliseconds) <= 0)
                return false;
            milliseconds -= int(waited.elapsed());
            changed = drainEvents();
        }
        return changed;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name);
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(m_connection, cookie, nullptr), &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    std::vector<uint32_t> property(xcb_window_t window, xcb_atom_t name)
    {
        const xcb_get_property_cookie_t cookie = xcb_get_property(m_connection, 0, window, name, XCB_ATOM_ANY, 0, 4096);
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(m_connection, cookie, nullptr), &std::free);
        if (!reply || reply->format != 32)
            return {};
        const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
        return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
    }

    bool drainEvents()
    {
        bool changed = false;
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
                && reinterpret_cast<const xcb_property_notify_event_t *>(event)->atom == m_clientList)
                changed = true;
            std::free(event);
        }
        return changed;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_clientList = XCB_ATOM_NONE;
    xcb_atom_t m_processId = XCB_ATOM_NONE;
};

struct Start
{
    double windowMs = 0;
    double cpuMs = 0;
    double peakMegabytes = 0;
};

std::optional<Start> startOnce(ClientList &clients, const QString &program)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    // The runtime folder holds the single-instance socket: a fresh one makes each start the first.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    if (!process.waitForStarted()) {
        std::fprintf(stderr, "bench_first_window: cannot start %s\n", qPrintable(program));
        return std::nullopt;
    }
    const qint64 processId = process.processId();
    std::optional<Start> start;
    while (clock.elapsed() < kWindowDeadlineMs) {
        if (clients.listsWindowOf(processId)) {
            start = Start{double(clock.nsecsElapsed()) / 1e6};
            break;
        }
        clients.waitForChange(int(kWindowDeadlineMs - clock.elapsed()));
    }
    if (start) {
        QThread::msleep(std::max<qint64>(0, kSettledMs - clock.elapsed()));
        start->cpuMs = 1000.0 * processorSeconds(processId).value_or(0);
        start->peakMegabytes = peakResidentMegabytes(processId).value_or(0);
    } else {
        std::fprintf(stderr, "bench_first_window: %s showed no window within %d ms\n", qPrintable(program),
                     kWindowDeadlineMs);
    }
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
    return start;
}

struct Medians
{
    double windowMs = 0;
    double cpuMs = 0;
    double peakMegabytes = 0;
};

Medians report(const QString &what, const std::vector<Start> &starts)
{
    QList<double> window;
    QList<double> cpu;
    QList<double> peak;
    for (const Start &start : starts) {
        window.append(start.windowMs);
        cpu.append(start.cpuMs);
        peak.append(start.peakMegabytes);
    }
    std::sort(window.begin(), window.end());
    const Medians medians{BenchReport::median(window), BenchReport::median(cpu), BenchReport::median(peak)};
    BenchReport::row(what + QStringLiteral(": first window (median)"), medians.windowMs, QStringLiteral("ms"));
    BenchReport::row(what + QStringLiteral(": first window (90th percentile)"), window.at(window.size() * 9 / 10),
                     QStringLiteral("ms"));
    BenchReport::row(what + QStringLiteral(": first window (fastest)"), window.first(), QStringLiteral("ms"));
    BenchReport::row(what + QStringLiteral(": processor time in its first %1 s (median)").arg(kSettledMs / 1000.0),
                     medians.cpuMs, QStringLiteral("ms"), 0);
    BenchReport::row(what + QStringLiteral(": peak memory in its first %1 s (median)").arg(kSettledMs / 1000.0),
                     medians.peakMegabytes, QStringLiteral("MB"));
    return medians;
}

// The medians of a program over those of the bare window, measured in the same run.
void reportRatios(const QString &what, const Medians &medians, const Medians &bare)
{
    const QString prefix = what + QStringLiteral(" / bare Qt window: ");
    BenchReport::row(prefix + QStringLiteral("first window"), medians.windowMs / bare.windowMs, QStringLiteral("x"), 2);
    BenchReport::row(prefix + QStringLiteral("processor time"), medians.cpuMs / bare.cpuMs, QStringLiteral("x"), 2);
    BenchReport::row(prefix + QStringLiteral("peak memory"), medians.peakMegabytes / bare.peakMegabytes,
                     QStringLiteral("x"), 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_first_window: no DISPLAY; run it inside scripts/test-services.sh\n");
        return 2;
    }
    ClientList clients;
    if (!clients.isConnected()) {
        std::fprintf(stderr, "bench_first_window: cannot connect to the X server\n");
        return 1;
    }
    struct Program
    {
        QString name;
        QString path;
        std::vector<Start> starts;
    };
    std::vector<Program> programs{{QStringLiteral("Verbalo"), TestPaths::appExecutable(), {}}};
    for (const Yardstick &yardstick : startupYardsticks())
        programs.push_back({yardstick.name, yardstick.path, {}});
    // Taking turns spreads whatever else the machine does over all of them.
    for (int i = 0; i < kStarts; ++i) {
        for (Program &program : programs) {
            const std::optional<Start> start = startOnce(clients, program.path);
            if (!start)
                return 1;
            program.starts.push_back(*start);
        }
    }
    std::vector<Medians> medians;
    for (const Program &program : programs)
        medians.push_back(report(program.name, program.starts));
    constexpr std::size_t kBare = 1; // Verbalo, then the yardsticks, the bare window first
    for (std::size_t i = 0; i < programs.size(); ++i) {
        if (i != kBare)
            reportRatios(programs[i].name, medians[i], medians[kBare]);
    }
    return 0;
}
