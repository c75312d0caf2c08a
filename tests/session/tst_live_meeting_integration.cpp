// Live meetings against the local backend: a whole meeting started with "Start Meeting", its
// transcript synced and ended into notes; and a meeting left live by a run that died, processed
// by the next start (once, also when the first attempt fails); and a meeting transcribed from the
// sound server by the backend's scripted speech-to-text stream, with the assistant pill answering
// the customer's question from the company's knowledge and ending the meeting.
#include "app/main_layout_view.h"
#include "app/meeting_end_at_quit.h"
#include "app/quit_signals.h"
#include "app/speech_kept_at_session_end.h"
#include "core/tasks.h"
#include "live_meeting_support.h"
#include "overlay/instant_answer_view.h"
#include "overlay/instant_answer_view_model.h"
#include "overlay/meeting_assistant_view.h"
#include "support/app_fixture.h"
#include "support/demo_sign_in.h"
#include "support/diagnostic_capture.h"
#include "support/fake_timer_source.h"
#include "support/local_backend.h"
#include "support/session_doubles.h"
#include "support/speech_audio.h"
#include "support/speech_player.h"
#include "transcription/audio_keep.h"
#include "transcription/meeting_transcription_view_model.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>

namespace {
constexpr auto kKey = MeetingSessionManager::kLiveMeetingIdKey;

// A short sales call: a question answered, a promise, a proposal.
QList<TranscriptSegment> salesCall(const QDateTime &start)
{
    const QList<QPair<QString, QString>> lines{
        {QStringLiteral("Others"), QStringLiteral("Thanks for making time. How much does the enterprise plan cost per seat?")},
        {QStringLiteral("You"), QStringLiteral("The enterprise plan costs 40 dollars per seat per month, billed yearly.")},
        {QStringLiteral("Others"), QStringLiteral("Our security team needs to review your data retention policy.")},
        {QStringLiteral("You"), QStringLiteral("I'll send you our security whitepaper and the retention policy by Friday.")},
        {QStringLiteral("Others"), QStringLiteral("Great. Let's schedule a follow-up call with our IT lead next week.")},
    };
    QList<TranscriptSegment> transcript;
    for (qsizetype i = 0; i < lines.size(); ++i)
        transcript.append(transcriptLine(lines.at(i).second, start.addSecs(20 * i), lines.at(i).first));
    return transcript;
}

// Plays the customer's sentence (after a short pause, with a pause after it) into the sound
// server's system audio; true once `heard` holds, within 30 seconds.
bool customerSays(AppFixture &app, const QByteArray &sentence, const std::function<bool()> &heard)
{
    SpeechPlayer player(*app.soundServer,
                        {{AudioStreamKind::systemAudio, SpeechAudio::silence(300) + sentence},
                         {AudioStreamKind::systemAudio, SpeechAudio::silence(1500)}});
    return QTest::qWaitFor(heard, 30000);
}

// The lines the backend's scripted speech-to-text stream recognises, one a line.
bool writeScript(QTemporaryFile &file, const QStringList &lines)
{
    return file.open() && file.write(lines.join(QLatin1Char('\n')).toUtf8()) >= 0 && file.flush();
}

// A script for the backend's scripted stream and each of its lines spoken by espeak-ng.
struct ScriptedSpeech
{
    explicit ScriptedSpeech(const QStringList &lines)
    {
        ready = writeScript(file, lines);
        for (const QString &line : lines) {
            spoken.append(SpeechAudio::trimmed(SpeechAudio::speak(line)));
            ready = ready && !spoken.last().isEmpty();
        }
    }
    // The backend's options that make it recognise the script.
    QStringList backendOptions() const { return {QStringLiteral("--stt-script"), file.fileName()}; }

    QTemporaryFile file;
    QList<QByteArray> spoken;
    bool ready = false;
};

} // namespace

class LiveMeetingIntegrationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Q_INIT_RESOURCE(app_images); }
    void wholeMeeting();
    void crashRecovery();
    void transcribedMeeting();
    void assistantAnswersWhatWasAsked();
    void speechDuringABackendOutageIsKept();
    void aQuitDuringAMeetingStoresItsLastSentence();
    void theInactivityEndWaitsForSpeechKeptThroughAnOutage();
    void aQuitWhileTheMeetingEndsWaitsForThatEnd();
    void aQuitDuringTheCatchUpKeepsTheRestForTheNextStart_data();
    void aQuitDuringTheCatchUpKeepsTheRestForTheNextStart();
    void aQuitWithTheBackendDownKeepsEverySentenceAndItsEnd();
};

void LiveMeetingIntegrationTest::wholeMeeting()
{
    SignedInApp fixture(kProcessAtOnce);
    QVERIFY2(fixture.signedIn, fixture.server.output().constData());
    LocalBackend &server = fixture.server;
    AppFixture &app = fixture.app;

    // "Start Meeting": the live meeting exists on the backend at once, with empty notes.
    MainLayoutView layout(app.context());
    layout.show();
    QTest::mouseClick(layout.findChild<StartMeetingButton *>(QStringLiteral("startMeeting")), Qt::LeftButton);
    QVERIFY(app.activeMeetingCoordinator.currentMeeting());
    QVERIFY(QTest::qWaitFor([&] { return sessionSyncTimer(app) != nullptr; }, 10000));
    const std::shared_ptr<MeetingSession> session = app.meetingSessionManager.currentSession();
    QVERIFY(session && session->serverMeetingId);
    const QString meetingId = *session->serverMeetingId;
    QCOMPARE(app.settings.value(QLatin1String(kKey)).toString(), meetingId);
    std::optional<Meeting> stored = storedMeeting(server.url(), meetingId);
    QVERIFY(stored);
    QCOMPARE(stored->meetingTitle, QStringLiteral("Manual Meeting"));
    QVERIFY(stored->meetingNotes.isEmpty());
    QVERIFY(stored->transcript.isEmpty());

    // The transcript reaches the backend at the next tick.
    const QList<TranscriptSegment> transcript = salesCall(app.clock.now());
    app.meetingSessionManager.updateTranscript(session, transcript);
    app.clock.advance(30'000);
    sessionSyncTimer(app)->fire();
    QVERIFY(QTest::qWaitFor([&] { return !session->needsSync; }, 10000));
    stored = storedMeeting(server.url(), meetingId);
    QCOMPARE(stored->transcript.size(), transcript.size());
    QCOMPARE(stored->transcript.at(3).text, transcript.at(3).text);
    QCOMPARE(stored->transcript.at(3).speaker, QStringLiteral("You"));

    // Ended by hand: processed into notes made from that transcript.
    QVERIFY(TestTasks::run(app.activeMeetingCoordinator.endMeeting(false)).finished);
    QVERIFY(!app.activeMeetingCoordinator.currentMeeting());
    QVERIFY(!app.settings.contains(QLatin1String(kKey)));
    stored = meetingWithNotes(server.url(), meetingId);
    QVERIFY(stored);
    QVERIFY2(stored->meetingNotes.contains(QStringLiteral("security whitepaper")), qPrintable(stored->meetingNotes));
    QCOMPARE(requestsLogged(server, QStringLiteral("POST"), QStringLiteral("/meeting/process/") + meetingId), 1);
}

void LiveMeetingIntegrationTest::crashRecovery()
{
    SignedInApp fixture(kProcessAtOnce
                        + QStringList{QStringLiteral("--fail-live-meeting"), QStringLiteral("process=503:1")});
    QVERIFY2(fixture.signedIn, fixture.server.output().constData());
    LocalBackend &server = fixture.server;
    AppFixture &app = fixture.app;

    // A run that dies mid-meeting: its live meeting was created and synced, never ended.
    QString meetingId;
    {
        FakeTimerSource timers;
        MeetingTrackingAPIService api(app.network, server.url());
        MeetingSessionManager run(api, app.calendarEventMonitor, app.settings, app.clock, timers);
        QVERIFY(
            TestTasks::run(run.createLiveMeeting(run.openSession(
                               {std::nullopt, app.clock.now(), MeetingPlatform::zoom, QStringLiteral("Acme weekly")})))
                .finished);
        QVERIFY(run.currentSession()->serverMeetingId);
        meetingId = *run.currentSession()->serverMeetingId;
        run.updateTranscript(run.currentSession(), salesCall(app.clock.now()));
        timers.timer(0)->fire();
        QVERIFY(QTest::qWaitFor([&] { return !run.currentSession()->needsSync; }, 10000));
    }
    QCOMPARE(app.settings.value(QLatin1String(kKey)).toString(), meetingId);

    // The next start: processing fails with 503, so the identifier stays for the start after.
    const auto restart = [&] {
        FakeTimerSource timers;
        MeetingTrackingAPIService api(app.network, server.url());
        MeetingSessionManager next(api, app.calendarEventMonitor, app.settings, app.clock, timers);
        return TestTasks::run(next.recoverUnfinishedMeeting()).finished;
    };
    QVERIFY(restart());
    QCOMPARE(app.settings.value(QLatin1String(kKey)).toString(), meetingId);
    QVERIFY(restart());
    QVERIFY(!app.settings.contains(QLatin1String(kKey)));
    QVERIFY(restart()); // nothing left to do

    const std::optional<Meeting> stored = meetingWithNotes(server.url(), meetingId);
    QVERIFY(stored);
    QVERIFY2(stored->meetingNotes.contains(QStringLiteral("security whitepaper")), qPrintable(stored->meetingNotes));
    const QString path = QStringLiteral("/meeting/process/") + meetingId;
    QCOMPARE(requestsLogged(server, QStringLiteral("POST"), path), 2); // the failed one and the one that worked
}

void LiveMeetingIntegrationTest::transcribedMeeting()
{
    const QStringList script{QStringLiteral("how much does the enterprise plan cost per seat"),
                             QStringLiteral("i will send you the security whitepaper by friday")};
    QTemporaryFile scriptFile;
    QVERIFY(writeScript(scriptFile, script));
    const QByteArray question = SpeechAudio::trimmed(SpeechAudio::speak(script.at(0)));
    const QByteArray promise = SpeechAudio::trimmed(SpeechAudio::speak(script.at(1)));
    QVERIFY(!question.isEmpty() && !promise.isEmpty());

    SignedInApp fixture(kProcessAtOnce + QStringList{QStringLiteral("--stt-script"), scriptFile.fileName()});
    QVERIFY2(fixture.signedIn, fixture.server.output().constData());
    LocalBackend &server = fixture.server;
    AppFixture &app = fixture.app;

    // "Start Meeting" starts the capture and the stream once the live meeting exists.
    MainLayoutView layout(app.context());
    layout.show();
    QVERIFY(startTranscribedMeeting(app, layout));
    QVERIFY(app.soundServer->isStarted());
    const std::shared_ptr<MeetingSession> session = app.meetingSessionManager.currentSession();
    QVERIFY(session && session->serverMeetingId);
    const QString meetingId = *session->serverMeetingId;

    // The customer's question becomes a segment of the session and reaches the backend at the next tick.
    QVERIFY(customerSays(app, question, [&] { return session->dynamicData.transcript.size() == 1; }));
    QCOMPARE(session->dynamicData.transcript.first().speaker, QStringLiteral("Others"));
    sessionSyncTimer(app)->fire();
    QVERIFY(QTest::qWaitFor([&] { return !session->needsSync; }, 10000));
    std::optional<Meeting> stored = storedMeeting(server.url(), meetingId);
    QVERIFY(stored);
    QCOMPARE(stored->transcript.size(), 1);

    // The user answers and the meeting is ended straight away: the last words still arrive, are
    // synced and processed, and the capture and the stream stop.
    {
        SpeechPlayer player(*app.soundServer, {{AudioStreamKind::microphone, promise}});
        QVERIFY(QTest::qWaitFor([&] { return player.isDone(); }, 30000));
    }
    QVERIFY(TestTasks::run(app.activeMeetingCoordinator.endMeeting(false)).finished);
    QVERIFY(!app.meetingTranscriptions.running());
    QVERIFY(!app.soundServer->isStarted());
    stored = meetingWithNotes(server.url(), meetingId);
    QVERIFY(stored);
    QCOMPARE(stored->transcript.size(), 2);
    QCOMPARE(stored->transcript.at(1).speaker, QStringLiteral("You"));
    QVERIFY2(stored->meetingNotes.contains(QStringLiteral("security whitepaper"), Qt::CaseInsensitive),
             qPrintable(stored->meetingNotes));
}

// Verbalo quits after the customer's sentence, before any sync tick: once the event loop has
// ended, the meeting is ended within the quit's bound, so the sentence is stored and processed
// now rather than lost to "No transcript was recorded" at the next start.
void LiveMeetingIntegrationTest::aQuitDuringAMeetingStoresItsLastSentence()
{
    ScriptedSpeech speech({QStringLiteral("how much does the enterprise plan cost per seat")});
    QVERIFY(speech.ready);
    const QByteArray question = speech.spoken.at(0);

    SignedInApp fixture(kProcessAfterTheBackendsDelay + speech.backendOptions());
    QVERIFY2(fixture.signedIn, fixture.server.output().constData());
    AppFixture &app = fixture.app;
    MainLayoutView layout(app.context());
    layout.show();
    QVERIFY(startTranscribedMeeting(app, layout));
    const std::shared_ptr<MeetingSession> session = app.meetingSessionManager.currentSession();
    QVERIFY(session && session->serverMeetingId);
    const QString meetingId = *session->serverMeetingId;
    QVERIFY(customerSays(app, question, [&] { return session->dynamicData.transcript.size() == 1; }));
    // Nothing stored before the quit: no sync has gone out or is on its way (the sync timer is the
    // test's and has not fired), and the backend holds no transcript.
    QVERIFY(session->needsSync);
    QVERIFY(!session->progress.syncInFlight);
    QCOMPARE(storedMeeting(fixture.server.url(), meetingId)->transcript.size(), 0);

    // Quit as the tray's "Quit" does: the application's event loop ends first.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    QElapsedTimer quitting;
    quitting.start();
    QVERIFY(endMeetingBeforeExit(app.activeMeetingCoordinator, kMeetingEndAtQuitWait));
    qInfo() << "the meeting ended" << quitting.elapsed() << "ms after the quit";
    QVERIFY(!app.soundServer->isStarted());
    QVERIFY(!app.meetingSessionManager.currentSession());
    const std::optional<Meeting> stored = meetingWithNotes(fixture.server.url(), meetingId);
    QVERIFY(stored);
    QCOMPARE(stored->transcript.size(), 1);
    QCOMPARE(stored->transcript.first().speaker, QStringLiteral("Others"));
    QVERIFY(!app.settings.contains(QLatin1String(kKey)));
}

// "Start Meeting" shows the pill; the customer's question is transcribed; a click on the pill's
// logo opens the answers, which quote the seeded pricing sheet; the pill's end control ends the
// meeting, which the backend turns into notes.
void LiveMeetingIntegrationTest::assistantAnswersWhatWasAsked()
{
    ScriptedSpeech speech({QStringLiteral("so what does the business plan cost per month")});
    QVERIFY(speech.ready);
    const QByteArray question = speech.spoken.at(0);

    SignedInApp fixture(kProcessAtOnce + speech.backendOptions());
    QVERIFY2(fixture.signedIn, fixture.server.output().constData());
    LocalBackend &server = fixture.server;
    AppFixture &app = fixture.app;

    MainLayoutView layout(app.context());
    layout.show();
    QVERIFY(startTranscribedMeeting(app, layout));
    auto *pill = qobject_cast<MeetingAssistantView *>(app.overlayPanel.content());
    QVERIFY(pill);
    QVERIFY(app.overlayPanel.window()->isVisible());
    const std::shared_ptr<MeetingSession> session = app.meetingSessionManager.currentSession();
    QVERIFY(session && session->serverMeetingId);
    const QString meetingId = *session->serverMeetingId;
    QVERIFY(customerSays(app, question, [&] {
        return app.meetingTranscriptions.running()->transcript().size() == 1;
    }));

    const QPoint logo = pill->row()->contentsRect().topLeft() + QPoint(40, 20);
    QTest::mouseClick(pill->row(), Qt::LeftButton, {}, logo);
    auto *answers = qobject_cast<InstantAnswerView *>(app.overlayPanel.content());
    QVERIFY(answers);
    app.delay.elapse();
    InstantAnswerViewModel *model = answers->viewModel();
    QVERIFY(QTest::qWaitFor([&] { return !model->isLoadingAnswer() && model->answer(); }, 10000));
    QVERIFY2(model->answer()->contains(QStringLiteral("$1,450 per month")), qPrintable(*model->answer()));
    QVERIFY(answers->answerAreaText().contains(QStringLiteral("Pricing sheet 2025")));

    answers->closeButton()->click();
    pill = qobject_cast<MeetingAssistantView *>(app.overlayPanel.content());
    QVERIFY(pill);
    // The end is pressed now: the meeting ends then (the app's clock stood still since the start,
    // while the backend logged the answer at the real time).
    app.clock.set(QDateTime::currentDateTimeUtc());
    QTest::mouseClick(pill->row(), Qt::LeftButton, {}, pill->row()->contentsRect().topLeft() + QPoint(170, 20));
    QVERIFY(QTest::qWaitFor([&] { return !app.activeMeetingCoordinator.currentMeeting() && !app.meetingTranscriptions.running(); },
                            15000));
    QVERIFY(!app.overlayPanel.window()->isVisible());
    const std::optional<Meeting> stored = meetingWithNotes(server.url(), meetingId);
    QVERIFY(stored);
    QCOMPARE(stored->transcript.size(), 1);
    QCOMPARE(stored->instantAnswerLogs.size(), 1);
}

namespace {

// The customer's first sentence is heard, then the backend goes away (`goAway` stops or kills it)
// and the pill shows the stream disconnected. The caller checks QTest::currentTestFailed() after.
void heardThenOutage(RecognisedMeeting &meeting, const std::function<void()> &goAway)
{
    QVERIFY(meeting.say(kCustomerSentences.at(0)));
    QVERIFY(QTest::qWaitFor([&] { return meeting.session->dynamicData.transcript.size() >= 1; }, 30000));
    goAway();
    QVERIFY(QTest::qWaitFor([&] { return meeting.transcription->connectionStatus() == QLatin1String("Disconnected"); },
                            5000));
}

} // namespace

// The backend goes away for about 30 seconds in the middle of a meeting while the customer speaks,
// then comes back: the stream is reopened by itself, and what was said before, during and after
// the outage is in the stored transcript, in that order.
void LiveMeetingIntegrationTest::speechDuringABackendOutageIsKept()
{
    const QStringList &spoken = kCustomerSentences;
    const QList<QStringList> telling{{QStringLiteral("price"), QStringLiteral("product")},
                                     {QStringLiteral("call"), QStringLiteral("tomorrow"), QStringLiteral("morning")},
                                     {QStringLiteral("questions"), QStringLiteral("any")}};
    RecognisedMeeting meeting;
    QVERIFY2(meeting.start(), meeting.fixture.server.output().constData());
    LocalBackend &server = meeting.fixture.server;
    AppFixture &app = meeting.fixture.app;
    const std::shared_ptr<MeetingSession> session = meeting.session;
    const QString meetingId = *session->serverMeetingId;
    MeetingTranscriptionViewModel *transcription = meeting.transcription;

    // The backend stops; the pill shows it at once, and the customer goes on speaking.
    QElapsedTimer outage;
    heardThenOutage(meeting, [&] {
        outage.start();
        server.stop();
    });
    if (QTest::currentTestFailed())
        return;
    QVERIFY(meeting.say(spoken.at(1)));
    const qsizetype heardBeforeTheEnd = session->dynamicData.transcript.size();
    // Wall time is the point: the backend stays away for 30 s of the wall clock, which the app's
    // reconnection and the kept audio live through.
    QTest::qWait(int(std::max<qint64>(0, 30'000 - outage.elapsed())));

    // Back again: the stream reopens by itself, the kept speech is recognised, then new speech.
    QVERIFY2(server.restart(), server.output().right(2000).constData());
    QVERIFY(QTest::qWaitFor([&] { return transcription->connectionStatus() == QLatin1String("Connected"); }, 40000));
    QVERIFY(QTest::qWaitFor([&] { return session->dynamicData.transcript.size() > heardBeforeTheEnd; }, 30000));
    QVERIFY(meeting.say(spoken.at(2)));
    QVERIFY(QTest::qWaitFor([&] { return session->dynamicData.transcript.size() >= heardBeforeTheEnd + 2; }, 30000));

    sessionSyncTimer(app)->fire();
    QVERIFY(QTest::qWaitFor([&] { return !session->needsSync; }, 10000));
    const std::optional<Meeting> stored = storedMeeting(server.url(), meetingId);
    QVERIFY(stored);
    QStringList lines;
    for (const TranscriptItem &line : stored->transcript)
        lines.append(line.text);
    const QString report = QStringLiteral("spoken: \"%1\"; stored: \"%2\"").arg(spoken.join(QStringLiteral("\" / \"")),
                                                                               lines.join(QStringLiteral("\" / \"")));
    qInfo().noquote() << report;
    // Each sentence's words are found, after those of the sentence before.
    const QStringList words = lines.join(QLatin1Char(' ')).toLower().split(QRegularExpression(QStringLiteral("[^a-z']+")),
                                                                           Qt::SkipEmptyParts);
    qsizetype position = -1;
    for (const QStringList &sentenceWords : telling) {
        qsizetype found = -1;
        for (const QString &word : sentenceWords) {
            const qsizetype at = words.indexOf(word, position + 1);
            if (at >= 0 && (found < 0 || at < found))
                found = at;
        }
        QVERIFY2(found > position, qPrintable(report));
        position = found;
    }
    QVERIFY(TestTasks::run(app.activeMeetingCoordinator.endMeeting(false)).finished);
}

// More than 600 s after the last transcript (on the app's clock; the speech runs in real time),
// the backend goes away while the customer speaks and comes back: the sync tick that comes while
// that speech is still going out finds the meeting inactive, but waits for it, and its turns keep
// the live meeting. The inactivity end that comes later ends the meeting as the end control does
// and sends everything said.
void LiveMeetingIntegrationTest::theInactivityEndWaitsForSpeechKeptThroughAnOutage()
{
    const QStringList &spoken = kCustomerSentences;
    RecognisedMeeting meeting;
    LocalBackend &server = meeting.fixture.server;
    QVERIFY2(meeting.start(), server.output().constData());
    AppFixture &app = meeting.fixture.app;
    const std::shared_ptr<MeetingSession> &session = meeting.session;
    MeetingTranscriptionViewModel *transcription = meeting.transcription;
    QVERIFY(meeting.say(spoken.at(0)));
    QVERIFY(QTest::qWaitFor([&] { return session->dynamicData.transcript.size() >= 1; }, 30000));
    sessionSyncTimer(app)->fire();
    QVERIFY(QTest::qWaitFor([&] { return !session->needsSync; }, 10000));

    server.stop();
    QVERIFY(QTest::qWaitFor([&] { return transcription->connectionStatus() == QLatin1String("Disconnected"); }, 5000));
    QVERIFY(meeting.say(spoken.at(1)));
    const qsizetype heardBefore = session->dynamicData.transcript.size();
    app.clock.advance(std::chrono::milliseconds(MeetingSessionManager::kInactivityThreshold).count() + 1000);
    QVERIFY2(server.restart(), server.output().right(2000).constData());
    QVERIFY(QTest::qWaitFor([&] { return transcription->connectionStatus() == QLatin1String("Connected"); }, 40000));
    QVERIFY(transcription->hasKeptAudio());
    sessionSyncTimer(app)->fire(); // more than 600 s since the last transcript, and kept speech on its way

    QVERIFY(QTest::qWaitFor([&] { return session->dynamicData.transcript.size() > heardBefore; }, 30000));
    QCOMPARE(app.meetingSessionManager.currentSession(), session);
    sessionSyncTimer(app)->fire();
    QVERIFY(QTest::qWaitFor([&] { return !session->needsSync; }, 10000));
    QCOMPARE(meeting.stored()->transcript.size(), session->dynamicData.transcript.size());

    // Later, silence for more than 600 s once the kept speech is back: the meeting ends as the end
    // control ends it (the pill goes, the capture and the stream stop), everything said stored.
    const qsizetype heardKept = session->dynamicData.transcript.size();
    QVERIFY(meeting.say(spoken.at(2)));
    QVERIFY(QTest::qWaitFor(
        [&] { return session->dynamicData.transcript.size() > heardKept && !transcription->hasKeptAudio(); }, 30000));
    const qsizetype heard = session->dynamicData.transcript.size();
    app.clock.advance(std::chrono::milliseconds(MeetingSessionManager::kInactivityThreshold).count() + 1000);
    sessionSyncTimer(app)->fire();
    QVERIFY(QTest::qWaitFor(
        [&] { return !app.activeMeetingCoordinator.currentMeeting() && !app.activeMeetingCoordinator.isEnding(); },
        15000));
    QVERIFY(!app.meetingSessionManager.currentSession());
    QVERIFY(!app.meetingTranscriptions.running());
    QVERIFY(!app.soundServer->isStarted());
    QVERIFY(!app.overlayPanel.window()->isVisible());
    const std::optional<Meeting> stored = meetingWithNotes(server.url(), *session->serverMeetingId);
    QVERIFY(stored);
    QCOMPARE(stored->transcript.size(), heard);
}

// In wall time: the customer speaks, the backend stops while the customer goes on, and the end
// control is pressed as soon as the stream is back, while the kept speech still goes out or is
// still being recognised; Verbalo is quit right after. The quit waits for that end within its
// bound, the end's wait for the kept speech shortened from the end control's 90 s to half of it
// (the pill says so), so the meeting is stored and processed now, not left with an empty
// transcript to the next start. Both sentences reach its transcript: the second at once, or, when
// the backend has not recognised it within that half, kept on disk and added by the next start.
void LiveMeetingIntegrationTest::aQuitWhileTheMeetingEndsWaitsForThatEnd()
{
    RecognisedMeeting meeting(kProcessAfterTheBackendsDelay);
    QVERIFY2(meeting.start(), meeting.fixture.server.output().constData());
    LocalBackend &server = meeting.fixture.server;
    AppFixture &app = meeting.fixture.app;
    const std::shared_ptr<MeetingSession> session = meeting.session;
    const QString meetingId = *session->serverMeetingId;
    const QPointer<MeetingTranscriptionViewModel> transcription = meeting.transcription;
    QVERIFY(meeting.say(kCustomerSentences.at(0)));
    QVERIFY(QTest::qWaitFor([&] { return session->dynamicData.transcript.size() >= 1; }, 30000));
    server.stop();
    QVERIFY(QTest::qWaitFor([&] { return transcription->connectionStatus() == QLatin1String("Disconnected"); }, 5000));
    QVERIFY(meeting.say(kCustomerSentences.at(1)));
    QVERIFY2(server.restart(), server.output().right(2000).constData());
    QVERIFY(QTest::qWaitFor([&] { return transcription->connectionStatus() == QLatin1String("Connected"); }, 40000));
    QVERIFY(transcription->hasKeptAudio());

    Tasks::launch(QStringLiteral("Ending the meeting"), app.activeMeetingCoordinator.endMeeting(false));
    QVERIFY(app.activeMeetingCoordinator.isEnding());
    QVERIFY(transcription && transcription->isFinishing());
    QCOMPARE(transcription->finishingWithin(), std::chrono::milliseconds(LiveTranscription::kKeptAudioWait));
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    QVERIFY2(transcription && transcription->isFinishing(), "the end had finished before the quit");
    QElapsedTimer quitting;
    quitting.start();
    std::chrono::milliseconds finishingWithin{0};
    QObject::connect(transcription, &LiveTranscription::finishingChanged, transcription, [&] {
        if (transcription->isFinishing())
            finishingWithin = transcription->finishingWithin();
    });
    QVERIFY(endMeetingBeforeExit(app.activeMeetingCoordinator, kMeetingEndAtQuitWait));
    qInfo() << "the meeting ended" << quitting.elapsed() << "ms after the quit";
    QCOMPARE(finishingWithin, std::chrono::milliseconds(kMeetingEndAtQuitWait) / 2);
    // Ended and processed before the process would exit, not left to the next start.
    QVERIFY(!app.activeMeetingCoordinator.isEnding());
    QVERIFY(!app.meetingSessionManager.currentSession());
    QVERIFY(!app.settings.contains(QLatin1String(kKey)));
    QVERIFY(meetingWithNotes(server.url(), meetingId));
    const AudioKeep keep(app.directory.filePath(QStringLiteral("audio_keep")), session->localId);
    if (keep.exists()) {
        qInfo() << "the kept speech was not recognised within the quit's bound: kept on disk";
        QVERIFY(TestTasks::run(app.keptSpeechRecovery.recoverAll(), std::chrono::seconds(120)).finished);
        QVERIFY(!keep.exists());
    }
    const std::optional<Meeting> stored = storedMeeting(server.url(), meetingId);
    QVERIFY(stored);
    QStringList lines;
    for (const TranscriptItem &line : stored->transcript) {
        lines.append(line.text);
        qInfo().noquote() << "stored" << line.timestamp.toString(Qt::ISODateWithMs) << line.speaker << line.text;
    }
    const QString words = lines.join(QLatin1Char(' ')).toLower();
    QVERIFY2(words.contains(QStringLiteral("price")) && words.contains(QStringLiteral("tomorrow")),
             qPrintable(lines.join(QStringLiteral(" / "))));
}

// In wall time: the customer says a sentence late in a backend outage (killed), the backend
// comes back, and Verbalo gets SIGTERM while the kept speech is still going out, more of it than
// the quit's bound can send; a second SIGTERM may follow while the quit waits, cutting the wait
// short. What is not recognised by then is kept on disk for the meeting, and the lines recognised
// before are on disk too; the next start adds every sentence once to the stored transcript, with
// its speaker and the time it was said, and the keep goes.
void LiveMeetingIntegrationTest::aQuitDuringTheCatchUpKeepsTheRestForTheNextStart_data()
{
    QTest::addColumn<bool>("secondSignal");
    QTest::newRow("one SIGTERM") << false;
    QTest::newRow("a second SIGTERM while the quit waits") << true;
}

void LiveMeetingIntegrationTest::aQuitDuringTheCatchUpKeepsTheRestForTheNextStart()
{
    QFETCH(bool, secondSignal);
    RecognisedMeeting meeting(kProcessAfterTheBackendsDelay);
    QVERIFY2(meeting.start(), meeting.fixture.server.output().constData());
    LocalBackend &server = meeting.fixture.server;
    AppFixture &app = meeting.fixture.app;
    const SpeechKeptAtSessionEnd keptAtSessionEnd(app.meetingTranscriptions);
    const std::shared_ptr<MeetingSession> session = meeting.session;
    const QString meetingId = *session->serverMeetingId;
    MeetingTranscriptionViewModel *transcription = meeting.transcription;
    const QDateTime firstSaidAt = QDateTime::currentDateTimeUtc().addMSecs(300);
    heardThenOutage(meeting, [&] { server.kill(); });
    if (QTest::currentTestFailed())
        return;
    // 30 s of the outage, then the sentence: more than the quit's bound sends at the catch-up's pace.
    const QDateTime saidAt = customerSaysAfter(app, kCustomerSentences.at(1), 30'000);
    QVERIFY(saidAt.isValid());
    QVERIFY2(server.restart(), server.output().right(2000).constData());
    QVERIFY(QTest::qWaitFor([&] { return transcription->connectionStatus() == QLatin1String("Connected"); }, 40000));
    QVERIFY(transcription->hasKeptAudio());

    // SIGTERM, as a kill or the desktop's logout sends it: the quit sends what it can in its bound,
    // and the pill says the meeting finishes within it; a second one comes once it shows so.
    std::chrono::milliseconds finishingWithin{0};
    QObject::connect(transcription, &LiveTranscription::finishingChanged, transcription, [&] {
        if (!transcription->isFinishing() || finishingWithin.count() > 0)
            return;
        finishingWithin = transcription->finishingWithin();
        if (secondSignal)
            QTimer::singleShot(0, qApp, [] { ::raise(SIGTERM); });
    });
    const QuitSignals quitSignals(&QuitSignals::quitEveryLoop);
    const DiagnosticCapture diagnostics;
    QTimer::singleShot(0, qApp, [] { ::raise(SIGTERM); });
    QCoreApplication::exec();
    // As the app's main does after its event loop.
    if (!endMeetingBeforeExit(app.activeMeetingCoordinator, kMeetingEndAtQuitWait)) {
        QVERIFY2(secondSignal, "the meeting did not end within the quit's bound");
        keptAtSessionEnd.keepBeforeQuitting();
        // The app's process ends here. The test's goes on: the end it cut short, still running, is
        // let reach its last sync where that reaches nothing (the backend down), as if it had gone
        // with the process, before the next start.
        server.kill();
        QVERIFY(QTest::qWaitFor(
            [&] { return !diagnostics.lines().filter(QStringLiteral("Failed to update meeting on server")).isEmpty(); },
            60000));
        QVERIFY2(server.restart(), server.output().right(2000).constData());
        // A signal outside the application's loop leaves every later loop quitting at once; the
        // next start's loop does not inherit that.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
    QCOMPARE(finishingWithin, std::chrono::milliseconds(kMeetingEndAtQuitWait) / 2);
    const QString keepRoot = app.directory.filePath(QStringLiteral("audio_keep"));
    QVERIFY2(AudioKeep(keepRoot, session->localId).exists(), "nothing was kept on disk at the quit");
    const auto storedWords = [&] {
        const std::optional<Meeting> read = storedMeeting(server.url(), meetingId);
        QStringList lines;
        for (const TranscriptItem &line : read ? read->transcript : QList<TranscriptItem>())
            lines.append(line.text);
        return lines.join(QLatin1Char(' ')).toLower();
    };
    QVERIFY2(!storedWords().contains(QStringLiteral("tomorrow")), qPrintable(storedWords()));

    // The next start, once signed in (the sign-in is kept): what its start-up task does then.
    QVERIFY(TestTasks::run(app.keptSpeechRecovery.recoverAll(), std::chrono::seconds(120)).finished);
    QVERIFY(TestTasks::run(app.meetingSessionManager.recoverUnfinishedMeeting()).finished);
    QVERIFY(!QFileInfo::exists(AudioKeep(keepRoot, session->localId).directory()));
    const std::optional<Meeting> stored = storedMeeting(server.url(), meetingId);
    QVERIFY(stored);
    for (const TranscriptItem &line : stored->transcript)
        qInfo().noquote() << "stored" << line.timestamp.toString(Qt::ISODateWithMs) << line.speaker << line.text;
    const QString mismatch = storedOnceEach(*stored, {{kCustomerSentences.at(0), QStringLiteral("Others"), firstSaidAt},
                                                      {kCustomerSentences.at(1), QStringLiteral("Others"), saidAt}});
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

// In wall time: the customer's sentence is heard, the backend is killed, the customer says
// another, and Verbalo quits ("Quit" in the tray) with the backend still down. The last sync
// fails at once and is not tried again: the lines and the end asked for are on disk, and the end
// fits the quit's bound. The next start, the backend back, stores both sentences once and the
// quit's time as the meeting's end.
void LiveMeetingIntegrationTest::aQuitWithTheBackendDownKeepsEverySentenceAndItsEnd()
{
    RecognisedMeeting meeting(kProcessAtOnce);
    QVERIFY2(meeting.start(), meeting.fixture.server.output().constData());
    LocalBackend &server = meeting.fixture.server;
    AppFixture &app = meeting.fixture.app;
    const QString meetingId = *meeting.session->serverMeetingId;
    const QDateTime firstSaidAt = QDateTime::currentDateTimeUtc().addMSecs(300);
    heardThenOutage(meeting, [&] { server.kill(); });
    if (QTest::currentTestFailed())
        return;
    const QDateTime saidAt = customerSaysAfter(app, kCustomerSentences.at(1), 300);
    QVERIFY(saidAt.isValid());

    // Quit as the tray's "Quit" does, the app's clock at the wall clock's time.
    const QDateTime quitAt = QDateTime::currentDateTimeUtc();
    app.clock.set(quitAt);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    QElapsedTimer quitting;
    quitting.start();
    const bool ended = endMeetingBeforeExit(app.activeMeetingCoordinator, kMeetingEndAtQuitWait);
    qInfo() << "the quit's end took" << quitting.elapsed() << "ms";
    QVERIFY2(ended, "the meeting's end did not fit the quit's bound");

    // The next start, the backend back.
    QVERIFY2(server.restart(), server.output().right(2000).constData());
    QVERIFY(TestTasks::run(app.keptSpeechRecovery.recoverAll(), std::chrono::seconds(120)).finished);
    QVERIFY(TestTasks::run(app.meetingSessionManager.recoverUnfinishedMeeting()).finished);
    const std::optional<Meeting> stored = storedMeeting(server.url(), meetingId);
    QVERIFY(stored);
    for (const TranscriptItem &line : stored->transcript)
        qInfo().noquote() << "stored" << line.timestamp.toString(Qt::ISODateWithMs) << line.speaker << line.text;
    qInfo().noquote() << "quit at" << quitAt.toString(Qt::ISODateWithMs) << "stored end"
                      << stored->endTimestampUtc.toString(Qt::ISODateWithMs);
    const QString mismatch = storedOnceEach(*stored, {{kCustomerSentences.at(0), QStringLiteral("Others"), firstSaidAt},
                                                      {kCustomerSentences.at(1), QStringLiteral("Others"), saidAt}});
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QVERIFY2(std::abs(stored->endTimestampUtc.msecsTo(quitAt)) < 1000,
             qPrintable(stored->endTimestampUtc.toString(Qt::ISODateWithMs)));
}

QTEST_MAIN(LiveMeetingIntegrationTest)
#include "tst_live_meeting_integration.moc"
