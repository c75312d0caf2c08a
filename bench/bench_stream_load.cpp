// Plain requests while speech-to-text streams run: the latency of GET /legal/terms-of-service
// (one request after another on a kept-alive connection) with no stream open, then while
// --streams real-time streams (each its own user, a 50 ms chunk of spoken sentences every 50 ms)
// are recognised, and how long after the end of each sentence's speech its formatted final turn
// arrives while they run. The backend runs as its own process, so an older build can be measured
// too.
//
//     bench_stream_load [--streams 8] [--seconds 10] [--backend PATH]

#include "bench_report.h"
#include "support/http_client.h"
#include "support/sign_in_driver.h"
#include "support/speech_audio.h"
#include "support/stream_client.h"
#include "support/test_paths.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Sorts a copy and takes the value at index floor(fraction × count), clamped to the last one: with
// 10 values, 0.5 picks the sixth smallest, 0.95 picks index 9 (the largest), and 1.0 always gives
// the maximum. An empty list gives 0.
double percentile(QList<double> values, double fraction)
{
    if (values.isEmpty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values.at(std::min<qsizetype>(values.size() - 1, qsizetype(fraction * double(values.size()))));
}

// Milliseconds of each GET made one after another for the given time.
QList<double> getLatencies(HttpClient &http, double seconds)
{
    QList<double> latencies;
    QElapsedTimer total;
    total.start();
    // Requests go back to back until the time is up, so the last one can run past it. A failed GET
    // is reported but its latency is still counted.
    while (double(total.elapsed()) < seconds * 1000) {
        QElapsedTimer one;
        one.start();
        if (http.get(QStringLiteral("/legal/terms-of-service")).status != 200)
            std::fprintf(stderr, "A GET failed\n");
        // Uses nanoseconds so that sub-millisecond GETs are not rounded to whole milliseconds.
        latencies.append(double(one.nsecsElapsed()) / 1e6);
    }
    return latencies;
}

void report(const QString &when, const QList<double> &latencies)
{
    BenchReport::row(QStringLiteral("GET latency p50, %1").arg(when), percentile(latencies, 0.5), QStringLiteral("ms"),
                     2);
    BenchReport::row(QStringLiteral("GET latency p95, %1").arg(when), percentile(latencies, 0.95), QStringLiteral("ms"),
                     2);
    BenchReport::row(QStringLiteral("GET latency max, %1").arg(when), percentile(latencies, 1.0), QStringLiteral("ms"),
                     1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stderr, nullptr, _IOLBF, 0);
    QCommandLineParser parser;
    const QCommandLineOption streamsOption(QStringLiteral("streams"), QStringLiteral("Streams at once."),
                                           QStringLiteral("count"), QStringLiteral("8"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Seconds of each measurement."),
                                           QStringLiteral("seconds"), QStringLiteral("10"));
    const QCommandLineOption backendOption(QStringLiteral("backend"), QStringLiteral("The backend executable."),
                                           QStringLiteral("path"));
    parser.addOptions({streamsOption, secondsOption, backendOption});
    parser.process(app);
    // A value that is not a number turns into 0 here, so "--streams x" opens no streams at all.
    const int streamCount = parser.value(streamsOption).toInt();
    const double seconds = parser.value(secondsOption).toDouble();

    // Each sentence's speech is trimmed and followed by 800 ms of silence, and its end is noted as
    // a byte offset. The code counts 32 bytes to a millisecond of audio.
    QByteArray speech = SpeechAudio::silence(300);
    QList<qsizetype> speechEnds; // bytes into speech where a sentence's speech ends
    for (const QString &sentence :
         {QStringLiteral("we would like to schedule a meeting next week"),
          QStringLiteral("can you send me the contract"), QStringLiteral("the integration takes about two weeks")}) {
        speech += SpeechAudio::trimmed(SpeechAudio::speak(sentence));
        speechEnds.append(speech.size());
        speech += SpeechAudio::silence(800);
    }

    QTemporaryDir data;
    QProcess backend;
    backend.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With port 0 the backend picks its own port. Its URL comes from the first "listening on" line
    // on its output. The loop gives up after 60 s, or once a whole second passes with no output.
    backend.start(parser.isSet(backendOption) ? parser.value(backendOption) : TestPaths::backendExecutable(),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"), data.path(),
                   QStringLiteral("--fresh")});
    QUrl base;
    static const QRegularExpression kListening(QStringLiteral("listening on (http://\\S+)"));
    QElapsedTimer starting;
    starting.start();
    while (base.isEmpty() && starting.elapsed() < 60'000 && backend.waitForReadyRead(1000)) {
        const QRegularExpressionMatch match = kListening.match(QString::fromUtf8(backend.readLine()));
        if (match.hasMatch())
            base = QUrl(match.captured(1));
    }
    if (base.isEmpty()) {
        std::fprintf(stderr, "The backend did not start\n");
        return 1;
    }
    // Once the URL is known, all further output is read and dropped so the backend's pipe keeps
    // draining while it runs.
    QObject::connect(&backend, &QProcess::readyReadStandardOutput, &backend,
                     [&backend] { backend.readAllStandardOutput(); });

    HttpClient http(base);
    report(QStringLiteral("no streams"), getLatencies(http, seconds));

    SignInDriver signIn(http);
    std::vector<std::unique_ptr<StreamClient>> streams;
    for (int index = 0; index < streamCount; ++index) {
        // Each stream signs in as a different user. A refused stream is logged and left out, so
        // fewer than streamCount streams can run.
        const QString token = signIn.signIn(QStringLiteral("stream.bench%1@bench.example").arg(index)).accessToken;
        auto client = std::make_unique<StreamClient>(base);
        client->open(StreamClient::fetchKey(http, token));
        if (client->waitForBegin())
            streams.push_back(std::move(client));
        else
            std::fprintf(stderr, "Stream %d was refused: %d %s\n", index, client->closeCode(),
                         qPrintable(client->closeReason()));
    }
    BenchReport::row(QStringLiteral("streams begun"), double(streams.size()), QStringLiteral("streams"), 0);

    // Each stream's ends of speech not yet followed by a final turn (ms on clock, when the
    // capture would have delivered the last sample), and the delay of each final turn after the
    // latest end of speech before it.
    QElapsedTimer clock;
    clock.start();
    // Each stream's list stays in ascending order, because ends are added as the clock moves
    // forward. The upper_bound in the handler below relies on that order.
    std::vector<QList<double>> pendingEnds(streams.size());
    QList<double> turnDelays;
    for (std::size_t index = 0; index < streams.size(); ++index) {
        // Only formatted end-of-turn messages count. Every pending end at or before now is used
        // up, and the turn's delay is measured from the latest of them. With ends at 1000 and 2500
        // ms and a turn at 2900 ms, the delay is 400 ms and both ends are dropped. If no end came
        // before the turn, no delay is recorded.
        QObject::connect(&streams[index]->socket(), &QWebSocket::textMessageReceived, streams[index].get(),
                         [&, index](const QString &text) {
                             if (!text.contains(QLatin1String("\"end_of_turn\":true"))
                                 || !text.contains(QLatin1String("\"turn_is_formatted\":true")))
                                 return;
                             const double now = double(clock.elapsed());
                             QList<double> &ends = pendingEnds[index];
                             const auto after = std::upper_bound(ends.begin(), ends.end(), now);
                             if (after != ends.begin())
                                 turnDelays.append(now - *std::prev(after));
                             ends.erase(ends.begin(), after);
                         });
    }

    // Real time: one chunk of each stream every 50 ms, the streams a little apart in the speech.
    qsizetype offset = 0;
    QTimer audio;
    QObject::connect(&audio, &QTimer::timeout, &audio, [&] {
        const double now = double(clock.elapsed());
        for (std::size_t index = 0; index < streams.size(); ++index) {
            // Stream i reads 7·i chunks ahead of stream 0 and wraps at the end of the speech. The
            // offset is made even so a chunk never starts halfway through a 16-bit sample.
            qsizetype at = (offset + qsizetype(index) * 7 * StreamClient::kChunkBytes) % speech.size();
            at -= at % 2;
            // Near the wrap, mid returns a chunk shorter than kChunkBytes. The next tick starts
            // again from the wrapped position.
            const QByteArray chunk = speech.mid(at, StreamClient::kChunkBytes);
            streams[index]->socket().sendBinaryMessage(chunk);
            for (const qsizetype end : std::as_const(speechEnds)) {
                // When a sentence's end falls inside this chunk, its time is set back by the audio
                // that follows it in the chunk. An end 3200 bytes before the chunk's last byte is
                // dated 100 ms before now.
                if (end > at && end <= at + chunk.size())
                    pendingEnds[index].append(now - double(at + chunk.size() - end) / 32.0);
            }
        }
        offset += StreamClient::kChunkBytes;
    });
    // The interval is one chunk's length in milliseconds, so each stream gets audio at real-time
    // speed.
    audio.start(StreamClient::kChunkBytes / 32);
    QElapsedTimer warmUp;
    warmUp.start();
    // Runs the event loop for 2 s so the streams are already flowing before the GETs are timed.
    while (warmUp.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    report(QStringLiteral("%1 real-time streams").arg(streams.size()), getLatencies(http, seconds));
    audio.stop();
    std::size_t turns = 0;
    for (const auto &stream : streams)
        turns += std::size_t(stream->finalTurns(false).size());
    BenchReport::row(QStringLiteral("final turns received while measuring"), double(turns), QStringLiteral("turns"), 0);
    const QString delay = QStringLiteral("final turn after the end of speech %1, %2 real-time streams");
    BenchReport::row(delay.arg(QStringLiteral("p50")).arg(streams.size()), percentile(turnDelays, 0.5),
                     QStringLiteral("ms"), 0);
    BenchReport::row(delay.arg(QStringLiteral("p95")).arg(streams.size()), percentile(turnDelays, 0.95),
                     QStringLiteral("ms"), 0);
    BenchReport::row(delay.arg(QStringLiteral("max")).arg(streams.size()), percentile(turnDelays, 1.0),
                     QStringLiteral("ms"), 0);

    // The streams are dropped before the backend is terminated, so their sockets close while it is
    // still running.
    streams.clear();
    backend.terminate();
    backend.waitForFinished(10'000);
    return 0;
}
