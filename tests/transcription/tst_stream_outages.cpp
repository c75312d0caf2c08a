// Outages of the speech-to-text stream against the local backend with real recognition: the
// backend killed for a minute and for longer than the audio kept, and frozen (SIGSTOP). Captured
// audio is fed through the scripted sound server faster than real time on a clock of the test's
// own, so each chunk's capture time is known exactly; the reconnecting and the sending of kept
// audio run in real time against the real backend and its flood guard.

#include "meeting_on_backend.h"
#include "support/diagnostic_capture.h"
#include "support/http_client.h"
#include "support/local_backend.h"
#include "support/shared_fake_clock.h"
#include "support/sign_in_driver.h"
#include "support/speech_audio.h"
#include "support/task_runner.h"
#include "support/test_backend.h"
#include "support/word_error_rate.h"
#include "transcription/web_socket_client.h"

#include <QElapsedTimer>
#include <QTest>

#include <thread>

namespace {

const QString kBefore = QStringLiteral("we can offer a discount on the annual plan");
const QString kEarly = QStringLiteral("please send me the updated proposal by friday");
const QString kLate = QStringLiteral("how many users do you have");
const QString kAfter = QStringLiteral("thank you for your time");

// What was said, and when (the capture clock at its first sample).
struct Spoken
{
    QString sentence;
    QDateTime at;
};

// Feeds audio through the scripted sound server 50 ms at a time, the speech on the system audio
// and silence on the microphone, moving the clock by each piece and waiting until the capture has
// made its chunk; returns when the speech begins.
class FastCapture
{
public:
    FastCapture(Meeting &meeting, SharedFakeClock &clock)
        : m_meeting(meeting)
        , m_clock(clock)
    {
    }

    void silence(int ms) { feed(SpeechAudio::silence(ms)); }
    // Silence until `ms` after `mark` on the capture clock.
    void silenceUntil(const QDateTime &mark, qint64 ms)
    {
        silence(int(std::max<qint64>(0, ms - mark.msecsTo(m_clock.now()))));
    }
    // Speaks the sentence; notes when.
    void say(const QString &sentence)
    {
        spoken.append({sentence, m_clock.now()});
        feed(SpeechAudio::trimmed(SpeechAudio::speak(sentence)));
    }

    QList<Spoken> spoken;

private:
    static constexpr qsizetype kPieceBytes = 1600;

    void feed(const QByteArray &audio)
    {
        const AudioBlockFormat format{16'000, 1, AudioSampleType::int16, true};
        for (qsizetype offset = 0; offset < audio.size(); offset += kPieceBytes) {
            const QByteArray piece = audio.mid(offset, kPieceBytes).leftJustified(kPieceBytes, '\0');
            const qint64 before = m_meeting.chunks.load();
            m_clock.advance(50);
            m_meeting.soundServer->deliver(
                {AudioStreamKind::systemAudio, format, piece, std::chrono::steady_clock::now()});
            m_meeting.soundServer->deliver(
                {AudioStreamKind::microphone, format, QByteArray(kPieceBytes, '\0'), std::chrono::steady_clock::now()});
            QElapsedTimer waited;
            waited.start();
            while (m_meeting.chunks.load() == before && !waited.hasExpired(5000))
                std::this_thread::yield();
            if (offset % (20 * kPieceBytes) == 0)
                QCoreApplication::processEvents();
        }
    }

    Meeting &m_meeting;
    SharedFakeClock &m_clock;
};

QStringList finalTexts(const QList<TranscriptSegment> &transcript)
{
    QStringList texts;
    for (const TranscriptSegment &segment : transcript)
        texts.append(segment.text);
    return texts;
}

// The stored transcript holds these sentences, each as one or more segments in order, the first
// of each stamped within a second of when it was said; nothing else.
QString transcriptMismatch(const QList<TranscriptSegment> &transcript, const QList<Spoken> &expected)
{
    qsizetype next = 0;
    QList<qsizetype> matched;
    for (const TranscriptSegment &segment : transcript) {
        qsizetype best = -1;
        double bestRate = 0.5;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const double rate = WordErrorRate::between(expected.at(i).sentence, segment.text).rate();
            if (rate <= bestRate) {
                best = i;
                bestRate = rate;
            }
        }
        if (best < 0)
            return QStringLiteral("\"%1\" was not said").arg(segment.text);
        if (matched.isEmpty() || matched.last() != best) {
            if (best != next)
                return QStringLiteral("\"%1\" is out of order").arg(segment.text);
            const qint64 off = expected.at(best).at.msecsTo(segment.timestamp);
            if (std::abs(off) > 1000)
                return QStringLiteral("\"%1\" is stamped %2 ms from when it was said").arg(segment.text).arg(off);
            matched.append(best);
            ++next;
        }
    }
    if (next != expected.size())
        return QStringLiteral("\"%1\" is missing").arg(expected.at(next).sentence);
    return {};
}

// Prints when each sentence was said, what was stored with which time, and when the connection
// state changed (wall time), for the record of a run.
void printTimeline(const QList<Spoken> &spoken, const QList<TranscriptSegment> &transcript,
                   const QList<QPair<QDateTime, QString>> &states)
{
    for (const Spoken &said : spoken)
        qInfo().noquote() << "said  " << said.at.toString(Qt::ISODateWithMs) << said.sentence;
    for (const TranscriptSegment &segment : transcript)
        qInfo().noquote() << "stored" << segment.timestamp.toString(Qt::ISODateWithMs) << segment.speaker
                          << segment.text;
    for (const auto &[at, state] : states)
        qInfo().noquote() << "pill  " << at.toString(Qt::ISODateWithMs) << state;
}

// The local backend with a signed-in user, and a meeting transcribed on it with quick reconnects
// (a stream is tried again within a second), its capture fed by the test on its own clock.
struct OutageRun
{
    OutageRun()
    {
        HttpClient http{QUrl(backend.url())};
        SignInDriver signIn(http);
        token = signIn.signIn(QString::fromLatin1(TestBackend::kAdmin)).accessToken;
        meeting = std::make_unique<Meeting>(
            QUrl(backend.url()), token,
            Meeting::Options{.clock = clock,
                             .streamReconnect = {std::chrono::milliseconds(250), std::chrono::seconds(1)}});
        capture = std::make_unique<FastCapture>(*meeting, *clock);
        QObject::connect(meeting->viewModel.get(), &LiveTranscription::connectionStatusChanged,
                         meeting->viewModel.get(), [this] {
                             states.append({QDateTime::currentDateTimeUtc(), status()});
                         });
    }

    QString status() const { return meeting->viewModel->connectionStatus(); }
    bool waitForStatus(const QString &wanted, int timeoutMs) const
    {
        return QTest::qWaitFor([&] { return status() == wanted; }, timeoutMs);
    }
    bool hasSaid(const QString &sentence) const
    {
        const QList<TranscriptSegment> &transcript = meeting->viewModel->transcript();
        return std::any_of(transcript.begin(), transcript.end(), [&](const TranscriptSegment &segment) {
            return WordErrorRate::between(sentence, segment.text).rate() <= 0.5;
        });
    }
    // Starts the meeting and says a sentence; true once it is in the transcript.
    bool startAndSay(const QString &sentence)
    {
        if (token.isEmpty() || !TestTasks::run(meeting->viewModel->startTranscription()).succeeded())
            return false;
        capture->silence(1000);
        return sayAndWait(sentence, 60'000);
    }
    bool sayAndWait(const QString &sentence, int timeoutMs)
    {
        capture->say(sentence);
        capture->silence(2000);
        return QTest::qWaitFor([&] { return hasSaid(sentence); }, timeoutMs);
    }
    // Prints the run and says what in the transcript differs from `expected`.
    QString mismatch(const QList<Spoken> &expected) const
    {
        const QList<TranscriptSegment> &transcript = meeting->viewModel->transcript();
        printTimeline(capture->spoken, transcript, states);
        const QString mismatch = transcriptMismatch(transcript, expected);
        return mismatch.isEmpty() ? mismatch : mismatch + QLatin1Char('\n') + finalTexts(transcript).join('\n');
    }

    LocalBackend backend;
    QString token;
    std::shared_ptr<SharedFakeClock> clock = std::make_shared<SharedFakeClock>(QDateTime::currentDateTimeUtc());
    std::unique_ptr<Meeting> meeting;
    std::unique_ptr<FastCapture> capture;
    QList<QPair<QDateTime, QString>> states; // wall time, connection state
};

} // namespace

class StreamOutagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The backend is killed and comes back after the outage; what was said during it reaches the
    // transcript once the stream is open again, in order, with the time it was said. An outage
    // longer than the audio kept loses its oldest part, with one line.
    void aKilledBackendLosesOnlyWhatTheBufferCannotHold_data()
    {
        QTest::addColumn<int>("outageSeconds");
        QTest::addColumn<bool>("earlyKept");
        QTest::newRow("60 s") << 60 << true;
        QTest::newRow("150 s, longer than the buffer") << 150 << false;
    }
    void aKilledBackendLosesOnlyWhatTheBufferCannotHold()
    {
        QFETCH(int, outageSeconds);
        QFETCH(bool, earlyKept);
        OutageRun run;
        DiagnosticCapture lines;
        QVERIFY2(run.startAndSay(kBefore), run.backend.output().constData());

        run.backend.kill();
        QVERIFY(run.waitForStatus(QStringLiteral("Disconnected"), 5000));
        const QDateTime outage = run.clock->now();
        run.capture->silence(3000);
        run.capture->say(kEarly);
        run.capture->silenceUntil(outage, (outageSeconds - 10) * 1000);
        run.capture->say(kLate);
        run.capture->silenceUntil(outage, outageSeconds * 1000);
        QVERIFY(run.backend.restart());
        QVERIFY(run.waitForStatus(QStringLiteral("Connected"), 30'000));
        QVERIFY(run.sayAndWait(kAfter, 150'000));

        QList<Spoken> kept = run.capture->spoken;
        if (!earlyKept)
            kept.removeAt(1);
        const QString mismatch = run.mismatch(kept);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        QCOMPARE(run.meeting->sink.updates.last(), run.meeting->viewModel->transcript());
        // Said once all that was kept has gone out, which may be just after the last turn came.
        QTRY_COMPARE_WITH_TIMEOUT(lines.lines().filter(QStringLiteral("of audio kept while reconnecting")).size(), 1, 10'000);
        QCOMPARE(lines.lines().filter(QStringLiteral("dropped the oldest")).size(), earlyKept ? 0 : 1);
        QVERIFY(!lines.lines().join('\n').contains(QStringLiteral("code: 1008")));
        QVERIFY(TestTasks::run(run.meeting->viewModel->stopTranscription()).succeeded());
    }

    // A frozen backend keeps its socket open and answers nothing: the connection counts as lost
    // within the bound, and nothing said meanwhile is lost, not even what went into the frozen
    // socket before the loss was seen.
    void aFrozenBackendIsSeenAndLosesNothing()
    {
        OutageRun run;
        QVERIFY2(run.startAndSay(kBefore), run.backend.output().constData());

        run.backend.pause();
        QElapsedTimer frozen;
        frozen.start();
        // Said into the frozen socket, before the loss can be seen.
        run.capture->silence(1000);
        run.capture->say(kEarly);
        run.capture->silence(1500);
        const auto bound = std::chrono::milliseconds(WebSocketClient::kSilenceBound).count();
        QVERIFY(run.waitForStatus(QStringLiteral("Disconnected"), int(bound) + 2000));
        qInfo() << "not connected shown" << frozen.elapsed() << "ms after the freeze";
        QTest::qWait(int(15'000 - frozen.elapsed()));
        run.capture->say(kLate);
        run.capture->silence(2000);
        QTest::qWait(int(20'000 - frozen.elapsed()));
        run.backend.resume();
        QVERIFY(run.waitForStatus(QStringLiteral("Connected"), 30'000));
        QVERIFY(run.sayAndWait(kAfter, 60'000));

        const QString mismatch = run.mismatch(run.capture->spoken);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        QVERIFY(TestTasks::run(run.meeting->viewModel->stopTranscription()).succeeded());
    }
};

QTEST_GUILESS_MAIN(StreamOutagesTest)
#include "tst_stream_outages.moc"
