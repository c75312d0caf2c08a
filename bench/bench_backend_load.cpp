// Load on the local backend: keep-alive connections that ask, one request after another, for
// the meetings of a user who has recorded many of them. Prints the requests per second.
//
//     bench_backend_load [--concurrency 32] [--seconds 5] [--meetings 20] [--backend PATH]

#include "accounts/session_store.h"
#include "accounts/user_directory.h"
#include "backend_process.h"
#include "bench_report.h"
#include "clock.h"
#include "meetings/meeting_store.h"
#include "process_stats.h"
#include "storage/database.h"
#include "support/test_paths.h"
#include "wire/wire_format.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Milliseconds in a minute. Meeting times are built from it: 30 * kMinuteMs is a half-hour meeting
// and 24 * 60 * kMinuteMs is one day.
constexpr qint64 kMinuteMs = 60 * 1000;

// Holds the defaults used when an option is absent. parseSettings overwrites only the options
// given, then rejects a concurrency or meeting count under 1 and a time that is not above zero.
struct Settings
{
    int concurrency = 32;
    double seconds = 5;
    int meetings = 20;
    // Resolved when Settings is constructed, so the default path is in place before a --backend
    // option may replace it.
    QString backend = TestPaths::backendExecutable();
};

// A sales meeting of ordinary size: a transcript of 12 lines, Markdown notes, two customer
// domains, a calendar event and a knowledge analysis.
MeetingStore::NewMeeting meeting(const QString &companyId, const QString &userId, int index, qint64 startMs)
{
    QJsonArray transcript;
    for (int line = 0; line < 12; ++line) {
        transcript.append(QJsonObject{
            {QStringLiteral("speaker"), line % 2 ? QStringLiteral("Jordan Blake") : QStringLiteral("Riley Chen")},
            {QStringLiteral("text"), QStringLiteral("Point %1 of meeting %2: how the pilot reports delivery "
                                                    "performance, who signs off, and what it costs per region.")
                                         .arg(line)
                                         .arg(index)},
            {QStringLiteral("timestamp"), WireFormat::timestamp(startMs + line * 20'000)},
        });
    }
    const QString notes = QStringLiteral("## Summary\nMeeting %1 went through the pilot's scope, its price and the "
                                         "security review.\n\n## Next steps\n- [ ] Send the proposal\n"
                                         "- [ ] Book the technical review\n- [x] Share the SOC 2 report\n")
                              .arg(index);
    const QJsonObject analysis{
        {QStringLiteral("discovered_knowledge_gaps"), QJsonArray{QStringLiteral("Regional pricing is not documented")}},
        {QStringLiteral("discovered_new_knowledge_items"),
         QJsonArray{QJsonObject{{QStringLiteral("category"), QStringLiteral("Integrations")},
                                {QStringLiteral("content"), QStringLiteral("Reads from the customer's warehouse.")},
                                {QStringLiteral("supporting_quote"), QStringLiteral("we write nothing back")}}}},
    };
    const QJsonObject event{
        {QStringLiteral("event_id"), QStringLiteral("bench-event-%1").arg(index)},
        {QStringLiteral("title"), QStringLiteral("Pilot review %1").arg(index)},
        {QStringLiteral("start_time"), WireFormat::timestamp(startMs)},
        {QStringLiteral("end_time"), WireFormat::timestamp(startMs + 30 * kMinuteMs)},
        {QStringLiteral("is_external_meeting"), true},
    };
    // Aggregate initialisation, so the values must follow the order of NewMeeting's members. Start
    // and end are 30 minutes apart, and the single entry after the transcript is stamped five
    // minutes after the start.
    return {companyId,
            userId,
            QStringLiteral("Pilot review %1").arg(index),
            QStringLiteral("zoom"),
            startMs,
            startMs + 30 * kMinuteMs,
            {QStringLiteral("customer-%1.example").arg(index), QStringLiteral("partner.example")},
            transcript,
            QJsonArray{QJsonObject{{QStringLiteral("timestamp"), WireFormat::timestamp(startMs + 5 * kMinuteMs)}}},
            QStringLiteral("discovery"),
            notes,
            analysis,
            event};
}

// Fills a new database with one company whose user has the given number of meetings, and
// returns an access token of that user.
QString prepareData(const QString &directory, int meetingCount)
{
    SystemClock clock;
    // Written inside the directory that main later passes to the backend as --data-dir.
    const Database database(directory + QStringLiteral("/verbalo-backend.sqlite"));
    const UserDirectory users(database);
    const MeetingStore meetings(database);
    const QString company = users.addCompany({QStringLiteral("Bench Company"), QStringLiteral("organization"),
                                              QStringLiteral("business"), {}});
    const QString user = users.addUser({QStringLiteral("load.test@bench.example"), QStringLiteral("company_user"),
                                        company, QStringLiteral("Load"), QStringLiteral("Test"), {}});
    const qint64 now = clock.now().toMSecsSinceEpoch();
    // Meeting 0 starts one day before now and each next one a day earlier. With 20 meetings the
    // oldest starts 20 days ago, so all of them lie in the past.
    for (int index = 0; index < meetingCount; ++index)
        meetings.add(meeting(company, user, index, now - (index + 1) * 24 * 60 * kMinuteMs));
    // Issued after the meetings are stored. main puts this token into the Authorization header of
    // the one request every connection repeats.
    return SessionStore(database, clock, 3600).issue(user).accessToken;
}

// One kept-alive connection sending the same request again as soon as its reply is complete.
class Connection : public QObject
{
public:
    // The connection is opened at construction. The first request goes out on connected, and every
    // later one goes out from read once the previous reply is whole, so each connection has at
    // most one request outstanding.
    Connection(quint16 port, QByteArray request)
        : m_request(std::move(request))
    {
        // Turns off Nagle's algorithm, so each small request goes out at once instead of waiting
        // to be batched.
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(&m_socket, &QTcpSocket::connected, this, &Connection::send);
        connect(&m_socket, &QTcpSocket::readyRead, this, &Connection::read);
        // A closed connection counts as a failure. Nothing reconnects, so that connection sends
        // nothing more for the rest of the run.
        connect(&m_socket, &QTcpSocket::disconnected, this, [this] { ++m_failures; });
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    }

    // Starts counting: replies completed before this are not counted.
    void startCounting()
    {
        m_counting = true;
        m_latenciesUs.clear();
    }
    void stop() { m_stopped = true; }

    const std::vector<qint64> &latenciesUs() const { return m_latenciesUs; }
    int failures() const { return m_failures; }
    qint64 lastBodySize() const { return m_lastBodySize; }

private:
    void send()
    {
        // Once stopped, a finished reply triggers no new request, which lets every connection go
        // quiet at the end of the measured time.
        if (m_stopped)
            return;
        // Restarted before each write, so a latency spans from sending the request to the last
        // byte of its reply.
        m_sent.start();
        m_socket.write(m_request);
    }

    void read()
    {
        // Bytes accumulate across readyRead calls. at marks the start of the first reply not yet
        // consumed in this buffer.
        m_buffer += m_socket.readAll();
        qsizetype at = 0;
        while (true) {
            // A reply is complete only when its header end is found and all Content-Length bytes
            // after it have arrived. Otherwise the loop stops and keeps the partial bytes for the
            // next call.
            const qsizetype headerEnd = m_buffer.indexOf("\r\n\r\n", at);
            if (headerEnd < 0)
                break;
            const QByteArrayView head = QByteArrayView(m_buffer).sliced(at, headerEnd - at);
            const qint64 bodySize = contentLength(head);
            // For example, a header ending at offset 150 with a 5000-byte body needs 150 + 4 +
            // 5000 = 5154 buffered bytes before the reply is taken.
            if (m_buffer.size() < headerEnd + 4 + bodySize)
                break;
            // Any status line other than HTTP/1.1 200 counts as a failure, yet the reply is still
            // consumed and timed, and the next request is still sent.
            if (!head.startsWith("HTTP/1.1 200"))
                ++m_failures;
            m_lastBodySize = bodySize;
            at = headerEnd + 4 + bodySize;
            // Only replies finishing between startCounting and stop add a latency. The number of
            // latencies is also the request count the rate is based on.
            if (m_counting && !m_stopped)
                m_latenciesUs.push_back(m_sent.nsecsElapsed() / 1000);
            send();
        }
        // Removes all consumed replies in one step, leaving any partial reply at the front of the
        // buffer.
        m_buffer.remove(0, at);
    }

    static qint64 contentLength(QByteArrayView head)
    {
        // The leading line break makes the match start at a header line, so the words inside some
        // other value cannot match. Searching a lower-cased copy makes the header name
        // case-insensitive.
        static const QByteArrayView kName("\r\ncontent-length:");
        const QByteArray lower = head.toByteArray().toLower();
        const qsizetype name = lower.indexOf(kName);
        // No Content-Length header means an empty body, so a reply without one counts as complete
        // at its header end.
        if (name < 0)
            return 0;
        // The head excludes the blank line, so the last header has no trailing carriage return.
        // valueEnd is then -1 and mid takes the rest. For example, "...\r\ncontent-length: 5120"
        // yields " 5120", which is trimmed and parsed to 5120.
        const qsizetype valueEnd = lower.indexOf('\r', name + kName.size());
        return lower.mid(name + kName.size(), valueEnd < 0 ? -1 : valueEnd - name - kName.size()).trimmed().toLongLong();
    }

    QTcpSocket m_socket;
    QByteArray m_request;
    QByteArray m_buffer;
    QElapsedTimer m_sent;
    std::vector<qint64> m_latenciesUs;
    qint64 m_lastBodySize = 0;
    int m_failures = 0;
    bool m_counting = false;
    bool m_stopped = false;
};

// Returns no settings when a number does not parse or is out of range. process itself handles
// --help by printing and exiting.
std::optional<Settings> parseSettings(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption concurrency(QStringLiteral("concurrency"), QStringLiteral("Connections (32)."),
                                         QStringLiteral("n"));
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("Measured time (5)."),
                                     QStringLiteral("s"));
    const QCommandLineOption meetings(QStringLiteral("meetings"), QStringLiteral("Meetings in each reply (20)."),
                                      QStringLiteral("n"));
    const QCommandLineOption backend(QStringLiteral("backend"), QStringLiteral("The verbalo-backend program."),
                                     QStringLiteral("path"));
    parser.addOptions({concurrency, seconds, meetings, backend});
    parser.addHelpOption();
    parser.process(arguments);
    Settings settings;
    // One shared ok flag. Once a parse fails, the later numeric options are not read, and the
    // final check rejects the settings.
    bool ok = true;
    if (parser.isSet(concurrency))
        settings.concurrency = parser.value(concurrency).toInt(&ok);
    if (ok && parser.isSet(seconds))
        settings.seconds = parser.value(seconds).toDouble(&ok);
    if (ok && parser.isSet(meetings))
        settings.meetings = parser.value(meetings).toInt(&ok);
    if (parser.isSet(backend))
        settings.backend = parser.value(backend);
    if (!ok || settings.concurrency < 1 || settings.seconds <= 0 || settings.meetings < 1)
        return std::nullopt;
    return settings;
}

// Takes the values by copy because nth_element reorders them. The index is the fraction of the
// count, capped at the last element. With 1000 latencies, 0.5 picks index 500 and 0.99 picks index
// 990. With a single value both pick it, and an empty list gives 0.
qint64 percentile(std::vector<qint64> values, double fraction)
{
    if (values.empty())
        return 0;
    const auto index = std::min(values.size() - 1, size_t(double(values.size()) * fraction));
    std::nth_element(values.begin(), values.begin() + qsizetype(index), values.end());
    return values[index];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const auto settings = parseSettings(QCoreApplication::arguments());
    // Exit code 2 means bad arguments, 1 means a backend that did not start or a run with
    // failures, and 0 means success.
    if (!settings) {
        std::fprintf(stderr, "bench_backend_load: bad arguments (see --help)\n");
        return 2;
    }

    // Removed together with its contents when main returns, after the backend has been asked to
    // end.
    QTemporaryDir data;
    const QString token = prepareData(data.path(), settings->meetings);

    QProcess backend;
    // Yields the port the backend listens on, or nothing when it did not start.
    const auto started = BackendProcess::start(backend, settings->backend, {QStringLiteral("--data-dir"), data.path()},
                                               "bench_backend_load");
    if (!started)
        return 1;
    const quint16 port = *started;

    // The limit equals the number of stored meetings, so each reply carries all of them. With 20
    // meetings the path is /meeting/user?limit=20&offset=0.
    const QByteArray path = QByteArrayLiteral("/meeting/user?limit=") + QByteArray::number(settings->meetings) +
                            QByteArrayLiteral("&offset=0");
    // One fixed request that every connection reuses. It has no body and no Connection header, so
    // HTTP/1.1 keeps the connection open between requests.
    const QByteArray request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                               "\r\nAuthorization: Bearer " + token.toLatin1() +
                               "\r\nAccept: application/json\r\nUser-Agent: bench_backend_load\r\n\r\n";
    // All connections start connecting here and send throughout the warm-up second, though their
    // replies are not counted yet.
    std::vector<std::unique_ptr<Connection>> connections;
    for (int index = 0; index < settings->concurrency; ++index)
        connections.push_back(std::make_unique<Connection>(port, request));

    // One second of warming up, then the measured time.
    QElapsedTimer measured;
    double processorAtStart = 0;
    // After one second, counting, the wall clock and the backend's processor reading all start
    // together. A second timer then ends the measured time.
    QTimer::singleShot(1000, &app, [&] {
        for (const auto &connection : connections)
            connection->startCounting();
        measured.start();
        // Processor seconds of the backend process, or 0 when they cannot be read. The difference
        // taken after the run is the backend's processor use during the measured time.
        processorAtStart = processorSeconds(backend.processId()).value_or(0);
        QTimer::singleShot(int(settings->seconds * 1000), &app, [&] {
            // Stopping every connection before quitting means no reply that arrives later is
            // counted.
            for (const auto &connection : connections)
                connection->stop();
            QCoreApplication::quit();
        });
    });
    QCoreApplication::exec();
    // Measured from the start of counting until the event loop returns.
    const double elapsed = double(measured.nsecsElapsed()) / 1e9;
    const double processorUsed = processorSeconds(backend.processId()).value_or(0) - processorAtStart;

    std::vector<qint64> latencies;
    int failures = 0;
    qint64 bodySize = 0;
    for (const auto &connection : connections) {
        // Latencies of all connections are pooled, so the percentiles cover every counted reply.
        latencies.insert(latencies.end(), connection->latenciesUs().begin(), connection->latenciesUs().end());
        failures += connection->failures();
        // The largest reply body seen, used only for the size printed below.
        bodySize = std::max(bodySize, connection->lastBodySize());
    }
    // The connections are destroyed after their counts have been read and before the backend is
    // terminated.
    connections.clear();
    backend.terminate();
    backend.waitForFinished(5000);

    // Counted replies over measured seconds: 15 000 replies in 5.0 s give 3000 per second. The
    // processor row divides the same way, so 1.5 s over 15 000 replies gives 100 µs each.
    const double rate = double(latencies.size()) / elapsed;
    std::fprintf(stderr, "bench_backend_load: GET %s, %d meetings (%.1f KB per reply), %d keep-alive connections, %.1f s\n",
                 path.constData(), settings->meetings, double(bodySize) / 1024.0, settings->concurrency, elapsed);
    const QString what = QStringLiteral("Backend, a user's %1 meetings over %2 connections: ")
                             .arg(settings->meetings)
                             .arg(settings->concurrency);
    BenchReport::row(what + QStringLiteral("requests (goal 3000/s)"), rate, QStringLiteral("per s"), 0);
    // Latencies are kept in microseconds, and dividing by 1000 reports milliseconds with two
    // decimals.
    BenchReport::row(what + QStringLiteral("median reply"), double(percentile(latencies, 0.5)) / 1000.0,
                     QStringLiteral("ms"), 2);
    BenchReport::row(what + QStringLiteral("99th percentile reply"), double(percentile(latencies, 0.99)) / 1000.0,
                     QStringLiteral("ms"), 2);
    // The processor time per request does not depend on what else the machine is doing.
    BenchReport::row(what + QStringLiteral("backend processor time per request"),
                     latencies.empty() ? 0.0 : processorUsed * 1e6 / double(latencies.size()), QStringLiteral("us"), 0);
    // The run fails when any reply was not a 200 or any connection closed, and also when no reply
    // was counted at all.
    if (failures > 0 || latencies.empty()) {
        std::fprintf(stderr, "bench_backend_load: %d failed replies or lost connections\n", failures);
        return 1;
    }
    return 0;
}
