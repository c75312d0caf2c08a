// How fast the local recogniser gets through audio, and how audio kept through an outage fares
// when it is sent at a pace: what the app's catch-up pace and the backend's flood guard are chosen
// from. Speech is espeak-ng sentences with pauses, as in a meeting.
//   - recognition speed: 60 s of speech sent at once on 1, 4 and 8 streams together (the guard
//     raised), recognition time per second of audio;
//   - catch-up: 120 s of kept speech sent as the app sends it (a burst, then a pace) against the
//     backend's own limits: whether the stream is closed, and how long the last turn takes after
//     the last audio went out (what the recogniser still had queued);
//   - a flood: 35 s at once.
#include "bench_report.h"
#include "support/speech_audio.h"
#include "support/stream_client.h"
#include "support/test_backend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

const QStringList kSentences{
    QStringLiteral("we would like to schedule a meeting next week"), QStringLiteral("can you send me the contract"),
    QStringLiteral("our customers love the new dashboard"),          QStringLiteral("how many users do you have"),
    QStringLiteral("the integration takes about two weeks"),         QStringLiteral("thank you for your time"),
};

// Speech and pauses, repeated to `seconds`.
QByteArray meetingAudio(int seconds)
{
    QByteArray spoken;
    for (const QString &sentence : kSentences)
        spoken += SpeechAudio::trimmed(SpeechAudio::speak(sentence)) + SpeechAudio::silence(1500);
    QByteArray audio;
    while (audio.size() < qsizetype(seconds) * 32'000)
        audio += spoken;
    return audio.left(qsizetype(seconds) * 32'000);
}

std::unique_ptr<StreamClient> open(TestBackend &backend, const QString &token)
{
    auto client = std::make_unique<StreamClient>(backend.http().base());
    client->open(StreamClient::fetchKey(backend.http(), token));
    if (!client->waitForBegin())
        return nullptr;
    return client;
}

// Sends `audio` on each client at once, ends each stream, and returns the seconds until all closed.
double recogniseAtOnce(TestBackend &backend, const QString &token, const QByteArray &audio, int streams)
{
    std::vector<std::unique_ptr<StreamClient>> clients;
    for (int i = 0; i < streams; ++i)
        clients.push_back(open(backend, token));
    QElapsedTimer timer;
    timer.start();
    for (auto &client : clients) {
        client->sendAudio(audio);
        client->terminate();
    }
    for (auto &client : clients)
        client->waitFor([&] { return client->isClosed(); }, 600'000);
    return double(timer.elapsed()) / 1000.0;
}

struct CatchUp
{
    bool closed = false;
    int closeCode = 0;
    double sendingSeconds = 0; // until the last audio went out
    double drainSeconds = 0;   // from then until the stream's end
};

// Sends the audio as the app sends what it kept: `burstSeconds` at once, then `pace` times real
// time in pieces every 100 ms; then ends the stream.
CatchUp sendAtPace(TestBackend &backend, const QString &token, const QByteArray &audio, int burstSeconds, double pace,
                   int streams)
{
    std::vector<std::unique_ptr<StreamClient>> clients;
    for (int i = 0; i < streams; ++i)
        clients.push_back(open(backend, token));
    QElapsedTimer timer;
    timer.start();
    qsizetype offset = qsizetype(burstSeconds) * 32'000;
    for (auto &client : clients)
        client->sendAudio(audio.left(offset));
    const qsizetype step = qsizetype(pace * 100.0) * 32;
    QTimer pacer;
    pacer.setTimerType(Qt::PreciseTimer);
    pacer.setInterval(100);
    CatchUp result;
    QObject::connect(&pacer, &QTimer::timeout, [&] {
        for (auto &client : clients) {
            if (!client->isClosed())
                client->sendAudio(audio.mid(offset, step));
        }
        offset += step;
        if (offset >= audio.size()) {
            pacer.stop();
            result.sendingSeconds = double(timer.elapsed()) / 1000.0;
            for (auto &client : clients)
                client->terminate();
        }
    });
    pacer.start();
    for (auto &client : clients)
        client->waitFor([&] { return client->isClosed(); }, 600'000);
    pacer.stop();
    for (auto &client : clients) {
        if (client->closeCode() != 1000) {
            result.closed = true;
            result.closeCode = client->closeCode();
        }
    }
    result.drainSeconds = double(timer.elapsed()) / 1000.0 - result.sendingSeconds;
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stderr, nullptr, _IOLBF, 0);
    const QByteArray minute = meetingAudio(60);
    const QByteArray kept = meetingAudio(120);

    {
        TestBackend unlimited([](BackendOptions &options) {
            options.stream.maxQueuedAudioMs = 600'000;
            options.stream.audioBurstMs = 600'000;
            options.stream.maxStreamsPerUser = 8;
        });
        const QString token = unlimited.signIn().signIn(QString::fromLatin1(TestBackend::kAdmin)).accessToken;
        for (const int streams : {1, 4, 8}) {
            const double seconds = recogniseAtOnce(unlimited, token, minute, streams);
            BenchReport::row(
                QStringLiteral("Catch-up: recognition of 60 s of speech sent at once, %1 stream(s) together")
                    .arg(streams),
                seconds / 60.0, QStringLiteral("x real time"), 2);
        }
    }

    TestBackend backend([](BackendOptions &options) { options.stream.maxStreamsPerUser = 8; });
    const QString token = backend.signIn().signIn(QString::fromLatin1(TestBackend::kAdmin)).accessToken;
    struct Run
    {
        double pace;
        int streams;
    };
    for (const Run run : {Run{2.0, 1}, Run{3.0, 1}, Run{4.0, 1}, Run{6.0, 1}, Run{3.0, 4}, Run{3.0, 8}}) {
        const CatchUp result = sendAtPace(backend, token, kept, 10, run.pace, run.streams);
        const QString what = QStringLiteral("Catch-up: 120 s kept, 10 s at once then %1x real time, %2 stream(s): ")
                                 .arg(run.pace, 0, 'f', 0)
                                 .arg(run.streams);
        std::fprintf(stderr, "%s closed %d (code %d), sending %.1f s, drain %.1f s\n", qPrintable(what),
                     int(result.closed), result.closeCode, result.sendingSeconds, result.drainSeconds);
        BenchReport::row(what + QStringLiteral("closed"), result.closed ? 1.0 : 0.0, QStringLiteral("yes=1"), 0);
        if (!result.closed) {
            BenchReport::row(what + QStringLiteral("sending"), result.sendingSeconds, QStringLiteral("s"), 1);
            BenchReport::row(what + QStringLiteral("last turn after the last audio"), result.drainSeconds,
                             QStringLiteral("s"), 1);
        }
    }

    const auto flood = open(backend, token);
    flood->sendAudio(kept.left(35 * 32'000));
    flood->waitFor([&] { return flood->isClosed(); }, 60'000);
    BenchReport::row(QStringLiteral("Catch-up: 35 s sent at once, close code"), flood->closeCode(), QString(), 0);
    return 0;
}
