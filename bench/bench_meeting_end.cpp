// How long ending a meeting takes with 0, 60 and 120 s of audio kept through an outage still to
// go out: the local backend with real recognition is killed, the capture fed that much of a
// meeting (sentences and pauses) faster than real time on a clock of its own, the backend
// restarted, and the meeting ended as soon as the stream is back. Measured from the end until
// the transcription has stopped (the kept audio sent, its last turn back, the stream closed),
// with how much of it had to be dropped.
#include "bench_report.h"
#include "support/diagnostic_capture.h"
#include "support/http_client.h"
#include "support/local_backend.h"
#include "support/sign_in_driver.h"
#include "support/task_runner.h"
#include "support/test_backend.h"
#include "transcription/fast_capture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <cstdio>

namespace {

const QStringList kSentences{
    QStringLiteral("we would like to schedule a meeting next week"),
    QStringLiteral("can you send me the contract"),
    QStringLiteral("our customers love the new dashboard"),
    QStringLiteral("how many users do you have"),
};

// Seconds from the end of the meeting until its transcription stopped; negative when the run failed.
double endingTime(int keptSeconds, int *sentencesStored, bool *dropped)
{
    LocalBackend backend;
    HttpClient http{QUrl(backend.url())};
    SignInDriver signIn(http);
    const QString token = signIn.signIn(QString::fromLatin1(TestBackend::kAdmin)).accessToken;
    auto clock = std::make_shared<SharedFakeClock>(QDateTime::currentDateTimeUtc());
    Meeting meeting(
        QUrl(backend.url()), token,
        Meeting::Options{.clock = clock, .streamReconnect = {std::chrono::milliseconds(250), std::chrono::seconds(1)}});
    FastCapture capture(meeting, *clock);
    if (token.isEmpty() || !TestTasks::run(meeting.viewModel->startTranscription()).succeeded())
        return -1;
    const auto status = [&] { return meeting.viewModel->connectionStatus(); };
    capture.silence(1000);
    if (keptSeconds > 0) {
        backend.kill();
        if (!QTest::qWaitFor([&] { return status() == QLatin1String("Disconnected"); }, 5000))
            return -1;
        const QDateTime outage = clock->now();
        for (int i = 0; outage.msecsTo(clock->now()) < qint64(keptSeconds - 5) * 1000; ++i) {
            capture.say(kSentences.at(i % kSentences.size()));
            capture.silence(3000);
        }
        capture.silenceUntil(outage, qint64(keptSeconds) * 1000);
        if (!backend.restart() || !QTest::qWaitFor([&] { return status() == QLatin1String("Connected"); }, 30'000))
            return -1;
    } else {
        // Fed faster than real time: the end comes once the sentence is recognised, as it would be
        // by the time it was said.
        capture.say(kSentences.first());
        capture.silence(2000);
        if (!QTest::qWaitFor([&] { return !meeting.viewModel->transcript().isEmpty(); }, 30'000))
            return -1;
    }
    DiagnosticCapture lines;
    QElapsedTimer ending;
    ending.start();
    if (!TestTasks::run(meeting.viewModel->stopTranscription(), std::chrono::seconds(180)).succeeded())
        return -1;
    const double seconds = double(ending.elapsed()) / 1000.0;
    *sentencesStored = int(meeting.viewModel->transcript().size());
    *dropped = !lines.lines().filter(QStringLiteral("could be sent")).isEmpty()
        || !lines.lines().filter(QStringLiteral("may be missing")).isEmpty();
    std::fprintf(stderr, "%d s kept: %d of %lld sentences stored, %s\n", keptSeconds, *sentencesStored,
                 static_cast<long long>(capture.spoken.size()), *dropped ? "some dropped" : "nothing dropped");
    return seconds;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    for (const int kept : {0, 60, 120}) {
        int stored = 0;
        bool dropped = false;
        const double seconds = endingTime(kept, &stored, &dropped);
        BenchReport::row(QStringLiteral("meeting end, %1 s kept audio").arg(kept), seconds, QStringLiteral("s"));
        BenchReport::row(QStringLiteral("meeting end, %1 s kept audio: segments stored").arg(kept), stored,
                         QStringLiteral("segments"), 0);
        BenchReport::row(QStringLiteral("meeting end, %1 s kept audio: audio dropped").arg(kept), dropped ? 1 : 0,
                         QStringLiteral("yes=1"), 0);
    }
    return 0;
}
