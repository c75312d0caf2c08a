// Outages of the speech-to-text stream against the local backend with real recognition. Most
// cases feed the captured audio through the scripted sound server faster than real time on a
// clock of the test's own, so each chunk's capture time is known exactly: their "60 s" and
// "150 s" outages last that long on the test's clock, while the backend is down for about half a
// second of wall time and the stream is tried again every 250 ms to 1 s; the reconnecting and the
// sending of kept audio run in real time against the real backend and its flood guard. Three cases
// run in wall time with the app's own back-off: the backend killed for more than a minute and the
// meeting ended while the kept audio is still going out, a backend whose one slot another
// company's stream holds for a minute (every catch-up begins and is closed), and a backend frozen
// for a blink after a long silence. One has no outage: the two sides' sentences a tenth of a second
// apart, heard as one turn.

#include "fast_capture.h"
#include "meeting_on_backend.h"
#include "support/diagnostic_capture.h"
#include "support/http_client.h"
#include "support/local_backend.h"
#include "support/shared_fake_clock.h"
#include "support/sign_in_driver.h"
#include "support/speech_audio.h"
#include "support/stream_client.h"
#include "support/task_runner.h"
#include "support/test_backend.h"
#include "support/word_error_rate.h"
#include "transcription/web_socket_client.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include <thread>

namespace {

const QString kBefore = QStringLiteral("we can offer a discount on the annual plan");
const QString kEarly = QStringLiteral("please send me the updated proposal by friday");
const QString kLate = QStringLiteral("how many users do you have");
const QString kAfter = QStringLiteral("thank you for your time");

QStringList finalTexts(const QList<TranscriptSegment> &transcript)
{
    QStringList texts;
    for (const TranscriptSegment &segment : transcript)
        texts.append(segment.text);
    return texts;
}

// The stored transcript holds these sentences, each as one or more segments in order with the
// speaker who said it, the first of each stamped within a second of when it was said; nothing
// else.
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
        if (segment.speaker != expected.at(best).speaker)
            return QStringLiteral("\"%1\" is stored as said by %2").arg(segment.text, segment.speaker);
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

// The lower-case words of a text, without punctuation.
QStringList plainWords(const QString &text)
{
    static const QRegularExpression kNotWord(QStringLiteral("[^a-z']+"));
    return text.toLower().split(kNotWord, Qt::SkipEmptyParts);
}

// Each sentence is stored, by its speaker, beginning with its first word and ending with its last:
// no word at either end went to the other speaker's sentence.
QString wordsAtTheSpeakerChanges(const QList<TranscriptSegment> &transcript, const QList<Spoken> &spoken)
{
    for (const Spoken &said : spoken) {
        const QStringList words = plainWords(said.sentence);
        const auto stored = std::find_if(transcript.begin(), transcript.end(), [&](const TranscriptSegment &segment) {
            return segment.speaker == said.speaker && WordErrorRate::between(said.sentence, segment.text).rate() <= 0.5;
        });
        if (stored == transcript.end())
            return QStringLiteral("\"%1\" is not stored as said by %2").arg(said.sentence, said.speaker);
        const QStringList heard = plainWords(stored->text);
        if (heard.isEmpty() || heard.first() != words.first() || heard.last() != words.last())
            return QStringLiteral("\"%1\" (%2) is stored as \"%3\"").arg(said.sentence, said.speaker, stored->text);
    }
    return {};
}

// Prints when each sentence was said, what was stored with which time, and when the connection
// state changed (wall time), for the record of a run.
void printTimeline(const QList<Spoken> &spoken, const QList<TranscriptSegment> &transcript,
                   const QList<QPair<QDateTime, QString>> &states)
{
    for (const Spoken &said : spoken)
        qInfo().noquote() << "said  " << said.at.toString(Qt::ISODateWithMs) << said.speaker << said.sentence;
    for (const TranscriptSegment &segment : transcript)
        qInfo().noquote() << "stored" << segment.timestamp.toString(Qt::ISODateWithMs) << segment.speaker
                          << segment.text;
    for (const auto &[at, state] : states)
        qInfo().noquote() << "pill  " << at.toString(Qt::ISODateWithMs) << state;
}

// The local backend with a signed-in user, and a meeting transcribed on it, its capture fed by
// the test on its own clock: with quick reconnects (a stream is tried again within a second), or
// in real time with the app's own back-off. backendArguments: further options of the backend.
struct OutageRun
{
    enum class Pace { fast, realTime };

    explicit OutageRun(Pace pace = Pace::fast, const QStringList &backendArguments = {})
        : backend(backendArguments)
    {
        HttpClient http{QUrl(backend.url())};
        SignInDriver signIn(http);
        token = signIn.signIn(QString::fromLatin1(TestBackend::kAdmin)).accessToken;
        const bool realTime = pace == Pace::realTime;
        meeting = std::make_unique<Meeting>(
            QUrl(backend.url()), token,
            Meeting::Options{.clock = clock,
                             .streamReconnect = realTime ? AssemblyAIService::kDefaultReconnect
                                                         : ReconnectBackoff::Schedule{std::chrono::milliseconds(250),
                                                                                      std::chrono::seconds(1)}});
        capture = std::make_unique<FastCapture>(*meeting, *clock, realTime);
        LiveTranscription *transcription = meeting->viewModel.get();
        QObject::connect(transcription, &LiveTranscription::connectionStatusChanged, transcription, [this] {
            states.append({QDateTime::currentDateTimeUtc(), status()});
        });
        QObject::connect(transcription, &LiveTranscription::finishingChanged, transcription, [this, transcription] {
            states.append({QDateTime::currentDateTimeUtc(),
                           transcription->isFinishing() ? QStringLiteral("Finishing") : QStringLiteral("Finished")});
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
    bool sayAndWait(const QString &sentence, int timeoutMs, AudioStreamKind speaker = AudioStreamKind::systemAudio)
    {
        capture->say(sentence, speaker);
        capture->silence(2000);
        return capture->waitFor([&] { return hasSaid(sentence); }, timeoutMs);
    }
    // Starts the meeting with the customer's sentence, kills the backend and, while it is down for
    // `outageMs` on the capture clock, the user, the customer and the user again speak (at 3, 30
    // and 50 s); then starts the backend again. True when each step went as planned.
    bool speakThroughAnOutage(qint64 outageMs)
    {
        if (!startAndSay(kBefore))
            return false;
        backend.kill();
        qInfo().noquote() << "backend killed" << QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        if (!waitForStatus(QStringLiteral("Disconnected"), 5000))
            return false;
        const QDateTime outage = clock->now();
        capture->silence(3000);
        capture->say(kEarly, AudioStreamKind::microphone);
        capture->silenceUntil(outage, 30'000);
        capture->say(kLate);
        capture->silenceUntil(outage, 50'000);
        capture->say(kAfter, AudioStreamKind::microphone);
        capture->silenceUntil(outage, outageMs);
        return backend.restart();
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
        QCOMPARE(run.meeting->sink->updates.last(), run.meeting->viewModel->transcript());
        // Said once all that was kept has gone out, which may be just after the last turn came.
        QTRY_COMPARE_WITH_TIMEOUT(lines.lines().filter(QStringLiteral("of audio kept while reconnecting")).size(), 1,
                                  10'000);
        QCOMPARE(lines.lines().filter(QStringLiteral("dropped the oldest")).size(), earlyKept ? 0 : 1);
        QVERIFY(!lines.lines().join('\n').contains(QStringLiteral("code: 1008")));
        QVERIFY(TestTasks::run(run.meeting->viewModel->stopTranscription()).succeeded());
    }

    // The meeting ends 3 s after the stream is back, while what was kept through the outage is still
    // going out: the end waits for it, and every sentence is stored once, with its speaker.
    void aMeetingEndedDuringTheCatchUpKeepsEverySentence()
    {
        OutageRun run;
        DiagnosticCapture lines;
        QVERIFY2(run.speakThroughAnOutage(60'000), run.backend.output().constData());
        QVERIFY(run.waitForStatus(QStringLiteral("Connected"), 30'000));
        // Wall time is the point: the kept audio goes out at a pace bound to the wall clock, and
        // the user ends the meeting 3 s into it.
        QTest::qWait(3000);
        QVERIFY(run.meeting->viewModel->hasKeptAudio());

        QVERIFY(TestTasks::run(run.meeting->viewModel->stopTranscription(), std::chrono::seconds(120)).succeeded());
        const QString mismatch = run.mismatch(run.capture->spoken);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        QCOMPARE(run.meeting->sink->updates.last(), run.meeting->viewModel->transcript());
        QVERIFY(lines.lines().filter(QStringLiteral("could be sent")).isEmpty());
        QVERIFY(!run.meeting->viewModel->isFinishing());
        QVERIFY(std::any_of(run.states.cbegin(), run.states.cend(),
                            [](const auto &state) { return state.second == QStringLiteral("Finishing"); }));
    }

    // In wall time: the backend is killed for more than a minute while the user and a customer
    // speak, the app reopens the stream with its own back-off, and the meeting is ended 3 s after
    // the stream is back while the kept audio still goes out. Every sentence is stored once, with
    // its speaker and the time it was said.
    void aMinuteLongOutageInWallTime()
    {
        OutageRun run(OutageRun::Pace::realTime);
        DiagnosticCapture lines;
        QVERIFY2(run.speakThroughAnOutage(62'000), run.backend.output().constData());
        qInfo().noquote() << "backend back" << QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        // The app's back-off reaches 30 s between attempts by now.
        for (int waited = 0; waited < 45 && run.status() != QStringLiteral("Connected"); ++waited)
            run.capture->silence(1000);
        QCOMPARE(run.status(), QStringLiteral("Connected"));
        run.capture->silence(3000);

        QElapsedTimer ending;
        ending.start();
        qInfo().noquote() << "ending" << QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        QVERIFY(TestTasks::run(run.meeting->viewModel->stopTranscription(), std::chrono::seconds(120)).succeeded());
        qInfo() << "ending took" << ending.elapsed() << "ms";
        const QString mismatch = run.mismatch(run.capture->spoken);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        QVERIFY(lines.lines().filter(QStringLiteral("could be sent")).isEmpty());
        QVERIFY(!lines.lines().join('\n').contains(QStringLiteral("code: 1008")));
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
        // Wall time is the point: the backend stays frozen for 20 s of the wall clock, the late
        // sentence said 15 s into it.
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

    // In wall time: 40 s of silence after a sentence, then the backend freezes for a blink. What the
    // lost stream gives back is not that silence (its length is known): only the outage's audio is
    // sent again, nothing counts as dropped, and the sentence said once the stream is back is
    // stored with its speaker and the time it was said.
    void aBlinkAfterASilenceSendsNoSilenceAgain()
    {
        OutageRun run(OutageRun::Pace::realTime);
        DiagnosticCapture lines;
        QVERIFY2(run.startAndSay(kBefore), run.backend.output().constData());
        run.capture->silence(40'000);
        run.backend.pause();
        qInfo().noquote() << "backend frozen" << QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        const auto bound = std::chrono::milliseconds(WebSocketClient::kSilenceBound).count();
        QVERIFY(run.waitForStatus(QStringLiteral("Disconnected"), int(bound) + 2000));
        run.capture->silence(2000);
        run.backend.resume();
        // The capture goes on meanwhile, so that the next sentence is said when it is fed.
        for (int waited = 0; waited < 120 && run.status() != QStringLiteral("Connected"); ++waited)
            run.capture->silence(250);
        QCOMPARE(run.status(), QStringLiteral("Connected"));
        QVERIFY(run.sayAndWait(kAfter, 60'000));

        const QString mismatch = run.mismatch(run.capture->spoken);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        const QStringList sent = lines.lines().filter(QStringLiteral("of audio kept while reconnecting"));
        QCOMPARE(sent.size(), 1);
        // "✅ AssemblyAI: Sent 9.6 s of audio kept while reconnecting": the outage, not the 40 s before it.
        qInfo().noquote() << sent.first();
        const double keptSeconds = sent.first().section(QLatin1Char(' '), 3, 3).toDouble();
        QVERIFY2(keptSeconds > 0 && keptSeconds < 25, qPrintable(sent.first()));
        QVERIFY(lines.lines().filter(QStringLiteral("dropped the oldest")).isEmpty());
        QVERIFY(TestTasks::run(run.meeting->viewModel->stopTranscription()).succeeded());
    }

    // In wall time, with the app's own back-off: the backend's one slot goes to another company's
    // stream once the meeting's has heard no words for the idle time-out (5 s). The meeting's user
    // holds a claim, so the stream the app opens again begins at once and waits for a slot,
    // keeping what it is sent: it is not closed, however long it waits (four idle time-outs here),
    // and the app opens no other meanwhile, while the other stream speaks on without a pause.
    // Then the customer speaks: the other company's stream, over its share against a company
    // holding none, gives way though it talks on, and the sentence comes back.
    void aWaitingStreamIsServedOnceTheMeetingSpeaks()
    {
        OutageRun run(OutageRun::Pace::realTime, {QStringLiteral("--stt-max-streams"), QStringLiteral("1"),
                                                  QStringLiteral("--stt-idle-timeout"), QStringLiteral("5")});
        DiagnosticCapture lines;
        QVERIFY2(run.startAndSay(kBefore), run.backend.output().constData());
        const auto begun = [&] { return lines.lines().filter(QStringLiteral("Connected with session ID")).size(); };
        const auto refused = [&] { return lines.lines().filter(QStringLiteral("code: 4013")).size(); };
        const qsizetype before = begun();

        // The other company's stream speaks on without a pause, 100 ms at a time while the
        // capture takes 100 ms of silence.
        HttpClient http{QUrl(run.backend.url())};
        const QString otherKey = StreamClient::fetchKey(
            http, SignInDriver(http).signIn(QString::fromLatin1(TestBackend::kEnterpriseAdmin)).accessToken);
        const QByteArray speech = SpeechAudio::trimmed(SpeechAudio::speak(kAfter));
        const qsizetype slice = 2 * 1600; // 100 ms
        qsizetype spoken = 0;
        std::unique_ptr<StreamClient> other;
        const auto feed = [&](int ms) {
            for (int fed = 0; fed < ms; fed += 100) {
                run.capture->silence(100);
                if (other && !other->isClosed()) {
                    other->sendAudio(speech.mid(spoken % (speech.size() - slice), slice));
                    spoken += slice;
                }
            }
        };
        QElapsedTimer waited;
        waited.start();
        while ((!other || !other->waitForBegin()) && !waited.hasExpired(40'000)) {
            feed(1000);
            other = std::make_unique<StreamClient>(QUrl(run.backend.url()));
            other->open(otherKey);
        }
        QVERIFY2(other->waitForBegin(), qPrintable(other->closeReason()));
        waited.restart();
        while (begun() == before && !waited.hasExpired(40'000))
            feed(100);
        QVERIFY(begun() > before);

        const qsizetype first = begun();
        const qsizetype refusedBefore = refused();
        feed(20'000);
        qInfo() << "streams begun after the waiting one:" << begun() - first << "refused:" << refused() - refusedBefore;
        QCOMPARE(begun() - first, 0);
        QCOMPARE(refused() - refusedBefore, 0);
        QCOMPARE(run.status(), QStringLiteral("Connected"));
        QVERIFY(!other->isClosed());

        QVERIFY(run.sayAndWait(kLate, 60'000));
        QVERIFY(other->isClosed());
        QCOMPARE(std::pair(other->closeCode(), other->closeReason()),
                 std::pair(4013, QStringLiteral("Gave way to a company or user holding fewer streams; try again later")));
        QCOMPARE(begun() - first, 0);
        QVERIFY(TestTasks::run(run.meeting->viewModel->stopTranscription(std::chrono::milliseconds(0))).succeeded());
    }

    // A customer's sentence on the speakers and the user's on the microphone a tenth of a second
    // later (or the other way round, or within the next 50 ms piece of the capture, which leaves
    // 50 to 100 ms between them) are heard as one turn: the stream hears both sides mixed. Each
    // sentence is stored on its own, with its speaker and the time it was said.
    void sentencesATenthOfASecondApartKeepTheirSpeakers_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("customerFirst");
        QTest::addColumn<int>("pauseMs");
        QTest::newRow("customer, then user")
            << QStringLiteral("we can offer a discount for the first year")
            << QStringLiteral("our legal team will need about two weeks to review the contract") << true << 100;
        QTest::newRow("customer asks, user answers")
            << kLate << QStringLiteral("we need two weeks to set up the pilot") << true << 100;
        QTest::newRow("user, then customer")
            << kEarly << QStringLiteral("the first dashboards are live within two weeks") << false << 100;
        QTest::newRow("customer asks, user answers at once")
            << kLate << QStringLiteral("we need two weeks to set up the pilot") << true << 50;
        QTest::newRow("user, then customer at once")
            << kEarly << QStringLiteral("the first dashboards are live within two weeks") << false << 50;
    }
    void sentencesATenthOfASecondApartKeepTheirSpeakers()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, customerFirst);
        QFETCH(int, pauseMs);
        OutageRun run;
        QVERIFY2(run.startAndSay(kAfter), run.backend.output().constData());

        const AudioStreamKind customer = AudioStreamKind::systemAudio;
        const AudioStreamKind user = AudioStreamKind::microphone;
        run.capture->say(first, customerFirst ? customer : user);
        run.capture->silence(pauseMs);
        run.capture->say(second, customerFirst ? user : customer);
        run.capture->silence(1000);
        // The capture runs far ahead of real time, so the stream still has most of these seconds
        // to recognise when the test is done saying them; the end waits only its 3 s for the last
        // turns, which a loaded machine needs more than. The meeting ends once the turn is back,
        // as it would after a real-time capture of the same audio.
        QVERIFY(QTest::qWaitFor([&] { return run.hasSaid(first) && run.hasSaid(second); }, 60'000));
        QVERIFY(TestTasks::run(run.meeting->viewModel->stopTranscription()).succeeded());

        const QString mismatch = run.mismatch(run.capture->spoken);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        QCOMPARE(run.meeting->viewModel->transcript().size(), run.capture->spoken.size());
        const QString moved = wordsAtTheSpeakerChanges(run.meeting->viewModel->transcript(), run.capture->spoken);
        QVERIFY2(moved.isEmpty(), qPrintable(moved));
    }

    // In wall time: after a freeze the kept audio goes out fast, then the stream takes audio as it
    // is said. A second after the catch-up has ended a customer says a sentence, and meanwhile the
    // sound server falls behind as it does on a loaded machine: on the silent microphone by 600 ms,
    // then on the speakers by 100 ms. The sentence comes back whole, as one turn, not with its last
    // words cut off into a turn of their own.
    void aSentenceJustAfterTheCatchUpIsOneTurn_data()
    {
        QTest::addColumn<int>("freezeSeconds");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("20 s") << 20 << kEarly;
        QTest::newRow("40 s") << 40 << kBefore;
    }
    void aSentenceJustAfterTheCatchUpIsOneTurn()
    {
        QFETCH(int, freezeSeconds);
        QFETCH(QString, sentence);
        OutageRun run(OutageRun::Pace::realTime);
        DiagnosticCapture lines;
        QVERIFY2(run.startAndSay(kAfter), run.backend.output().constData());

        run.backend.pause();
        QElapsedTimer frozen;
        frozen.start();
        run.capture->silence(3000);
        run.capture->say(kLate, AudioStreamKind::microphone);
        run.capture->silence(int(freezeSeconds * 1000 - frozen.elapsed()));
        run.backend.resume();
        const auto caughtUp = [&] {
            return !lines.lines().filter(QStringLiteral("of audio kept while reconnecting")).isEmpty();
        };
        QElapsedTimer resumed;
        resumed.start();
        while (!caughtUp() && !resumed.hasExpired(150'000))
            run.capture->silence(50);
        if (!caughtUp())
            printTimeline(run.capture->spoken, run.meeting->viewModel->transcript(), run.states);
        QVERIFY2(caughtUp(), qPrintable(lines.lines().join(u'\n') + u'\n' + QString::fromUtf8(run.backend.output())));
        run.capture->silence(1000);
        run.capture->fallBehind(AudioStreamKind::microphone, 300, 600);
        run.capture->fallBehind(AudioStreamKind::systemAudio, 1300, 100);
        run.capture->say(sentence);
        run.capture->silence(3000);
        QVERIFY(QTest::qWaitFor([&] { return run.hasSaid(sentence); }, 60'000));
        run.capture->silence(2000);

        const QString mismatch = run.mismatch(run.capture->spoken);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        QCOMPARE(run.meeting->viewModel->transcript().size(), run.capture->spoken.size());
        QVERIFY(TestTasks::run(run.meeting->viewModel->stopTranscription()).succeeded());
    }
};

QTEST_GUILESS_MAIN(StreamOutagesTest)
#include "tst_stream_outages.moc"
