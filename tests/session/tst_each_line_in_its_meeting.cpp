// In wall time, with the app signed in to the local backend, the backend's own recognition and
// speech played through the capture: every sentence said is stored once, in the meeting it was said
// in, with its speaker and when it was said.
//
// - A meeting is ended with the pill's end control right after a backend outage, while the speech
//   the outage kept is still being recognised, and the next meeting starts at once ("Start
//   Meeting", or a meeting window the detection offers and the user takes): the first meeting keeps
//   its sentences, the one said in the outage included, and has its notes asked for only after its
//   last sync; the next meeting holds only what was said in it.
// - The customer and the user say a sentence each, then ten minutes pass in silence (on the app's
//   clock, which otherwise follows the wall clock): the meeting ends as the end control ends it,
//   its pill gone and its capture and stream stopped, both sentences stored; what is said after
//   that is heard by no meeting.
// - The backend refuses to create the meeting as it starts (restarting: 503) and takes it at the
//   third try after: what was said before is on disk at once and synced as soon as the meeting
//   exists. And a backend that refuses it for the whole meeting: the end leaves the meeting, its
//   sentences and its end on disk, and the next start creates it with them and has it processed.
// - Nothing listens on the backend's port as the meeting starts (it restarts): the meeting records
//   all the same, its pill marked as in any outage, and what is said is kept; once the backend is
//   back the kept speech is recognised into the meeting, which is created and synced. And a backend
//   that stays down until the end: the speech goes to the keep on disk, and the next start creates
//   the meeting and adds it.
#include "app/main_layout_view.h"
#include "live_meeting_support.h"
#include "overlay/meeting_assistant_view.h"
#include "overlay/overlay_prompt_presenter.h"
#include "overlay/prompt_view.h"
#include "session/transcript_journal.h"
#include "support/diagnostic_capture.h"
#include "support/task_runner.h"
#include "transcription/meeting_transcription_view_model.h"

#include <QAbstractButton>
#include <QDir>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

// How the next meeting is started while the first one ends.
enum class NextStart { startMeeting, detectedWindow };

const WindowApplication kZoom{QStringLiteral("us.zoom.xos"), QStringLiteral("Zoom"), 4242};

// The customer's words, recognised: whether the transcript holds a line of the sentence.
bool holds(const QList<TranscriptSegment> &transcript, const QString &sentence)
{
    return std::any_of(transcript.begin(), transcript.end(), [&](const TranscriptSegment &line) {
        return WordErrorRate::between(sentence, line.text).rate() <= 0.5;
    });
}

// The Zoom meeting window comes to the front; the detection offers it and the user takes it.
bool takeTheDetectedMeeting(AppFixture &app)
{
    app.windows.setWindows({{77, QStringLiteral("Zoom Meeting"), kZoom, QRect(100, 100, 800, 600), true}});
    app.windows.activate(kZoom);
    if (!TestTasks::run(app.detectionOrchestrator.activeMeetingDetector().pollFrontWindow()).finished
        || !QTest::qWaitFor([&] { return app.promptPresenter.promptWindow() != nullptr; }, 5000))
        return false;
    auto *join = app.promptPresenter.promptWindow()->findChild<QAbstractButton *>(QStringLiteral("primaryButton"));
    if (!join)
        return false;
    join->click();
    app.timers.fireActive(PromptView::kPressDelay);
    return true;
}

// The app's clock follows the wall clock (the sentences' times come from the capture's, which is
// the wall clock), ahead of it by what the test lets pass.
class FollowedClock
{
public:
    explicit FollowedClock(FakeClock &clock)
        : m_clock(clock)
    {
        m_follow.setTimerType(Qt::PreciseTimer);
        m_follow.setInterval(10);
        QObject::connect(&m_follow, &QTimer::timeout, [this] { m_clock.set(followed()); });
        m_follow.start();
        m_clock.set(followed());
    }
    // Time passes on the app's clock at once.
    void pass(std::chrono::milliseconds time)
    {
        m_ahead += time;
        m_clock.set(followed());
    }

private:
    QDateTime followed() const { return QDateTime::currentDateTimeUtc().addMSecs(m_ahead.count()); }

    FakeClock &m_clock;
    std::chrono::milliseconds m_ahead{0};
    QTimer m_follow;
};

const QString kProposal = QStringLiteral("please send me the updated proposal by friday");

// Fires the app's timer of that interval once one runs: a wait of the app's own back-off.
bool fireOnceRunning(AppFixture &app, std::chrono::milliseconds interval)
{
    const auto running = [&] {
        for (int i = 0; i < app.timers.count(); ++i) {
            const FakeTimer *timer = app.timers.timer(i);
            if (timer && timer->isActive() && timer->interval() == interval)
                return true;
        }
        return false;
    };
    if (!QTest::qWaitFor(running, 30000))
        return false;
    app.timers.fireActive(interval);
    return true;
}

// What the app keeps on disk of its meetings: each keep folder's journal.
QList<TranscriptJournal::Contents> journals(const AppFixture &app)
{
    QList<TranscriptJournal::Contents> found;
    const QDir keeps(app.directory.filePath(QStringLiteral("audio_keep")));
    for (const QString &folder : keeps.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        found.append(TranscriptJournal(keeps.filePath(folder)).read());
    return found;
}

// "Start Meeting", whatever the backend answers to its creation; the meeting's transcription once
// it records.
MeetingTranscriptionViewModel *startMeeting(RecognisedMeeting &meeting)
{
    QTest::mouseClick(meeting.layout.findChild<StartMeetingButton *>(QStringLiteral("startMeeting")), Qt::LeftButton);
    MeetingTranscriptionViewModel *chain = nullptr;
    const bool recording = QTest::qWaitFor(
        [&] {
            chain = qobject_cast<MeetingTranscriptionViewModel *>(meeting.fixture.app.meetingTranscriptions.running());
            return chain && chain->isRecording();
        },
        15000);
    return recording ? chain : nullptr;
}

// A meeting started with "Start Meeting" while the backend refuses to create it as `refusal` says
// ("create=503:3": the first three times; "create=503": every time); the app's clock follows the
// wall clock.
struct RefusedMeeting
{
    explicit RefusedMeeting(const QString &refusal)
        : meeting(kProcessAtOnce + QStringList{QStringLiteral("--fail-live-meeting"), refusal})
        , clock(meeting.fixture.app.clock)
    {
    }
    // True once the meeting's transcription records.
    bool start()
    {
        chain = meeting.fixture.signedIn ? startMeeting(meeting) : nullptr;
        return chain;
    }

    RecognisedMeeting meeting;
    FollowedClock clock;
    QPointer<MeetingTranscriptionViewModel> chain;
};

// How long an end may take at most: its wait for speech kept through an outage, and the rest.
constexpr int kEndBoundMs = int(std::chrono::milliseconds(LiveTranscription::kKeptAudioWait).count()) + 30000;

// The pill's end control; true once the meeting's end has finished, the waits of the end's own
// back-off before it creates the meeting again (1, 2, 4 and 8 s) fired as it announces them when
// `backOff`.
bool endFromThePill(AppFixture &app, bool backOff)
{
    auto *pill = qobject_cast<MeetingAssistantView *>(app.overlayPanel.content());
    if (!pill)
        return false;
    const DiagnosticCapture diagnostics;
    QTest::mouseClick(pill->row(), Qt::LeftButton, {}, pill->row()->contentsRect().topLeft() + QPoint(170, 20));
    for (int wait : backOff ? QList<int>{1, 2, 4, 8} : QList<int>()) {
        const QString announced = QStringLiteral("🔄 Creating the meeting on the server again in %1 s...").arg(wait);
        if (!QTest::qWaitFor([&] { return diagnostics.contains(announced); }, kEndBoundMs))
            return false;
        app.timers.fireActive(std::chrono::seconds(wait));
    }
    return QTest::qWaitFor(
        [&] { return !app.activeMeetingCoordinator.currentMeeting() && !app.activeMeetingCoordinator.isEnding(); },
        kEndBoundMs);
}

// The meeting's pill marks its transcription as not connected, as in any outage.
bool pillShowsNotConnected(AppFixture &app)
{
    auto *pill = qobject_cast<MeetingAssistantView *>(app.overlayPanel.content());
    return pill && app.overlayPanel.window()->isVisible() && pill->showsTranscriptionMark()
        && pill->transcriptionMarkText() == QLatin1String(MeetingAssistantView::kNotConnectedText);
}

// The next start, with the backend started again on its port (taking creations): the meeting it
// creates from the journal left on disk, once its notes are made; none when it creates none.
// Prints when the stored meeting ended against `endedAt`, when the end was pressed.
std::optional<Meeting> createdByTheNextStart(AppFixture &app, LocalBackend &server, const QDateTime &endedAt)
{
    if (!server.restart(kProcessAtOnce)) {
        qWarning().noquote() << server.output().right(2000);
        return std::nullopt;
    }
    const DiagnosticCapture diagnostics;
    if (!TestTasks::run(app.keptSpeechRecovery.recoverAll(), std::chrono::seconds(180)).finished)
        return std::nullopt;
    const QRegularExpression created(QStringLiteral("is created on the server: (\\S+)$"));
    QString meetingId;
    for (const QString &line : diagnostics.lines()) {
        if (const QRegularExpressionMatch match = created.match(line); match.hasMatch())
            meetingId = match.captured(1);
    }
    if (meetingId.isEmpty()) {
        qWarning().noquote() << diagnostics.lines().join(QLatin1Char('\n'));
        return std::nullopt;
    }
    std::optional<Meeting> stored = meetingWithNotes(server.url(), meetingId);
    if (stored)
        qInfo().noquote() << "the meeting" << meetingId << "ended at"
                          << stored->endTimestampUtc.toString(Qt::ISODateWithMs) << "(the end pressed at"
                          << endedAt.toString(Qt::ISODateWithMs) << ")";
    return stored;
}

// A meeting started with "Start Meeting" while nothing listens on the backend's port, and the
// customer's question and the user's proposal said then.
struct MeetingStartedDown
{
    MeetingStartedDown()
        : meeting(kProcessAtOnce)
        , clock(meeting.fixture.app.clock)
    {
    }
    // Empty once the meeting records with its pill marked as not connected before and after both
    // sentences; otherwise what went wrong.
    QString startAndSay()
    {
        AppFixture &app = meeting.fixture.app;
        if (!meeting.fixture.signedIn)
            return QStringLiteral("not signed in");
        meeting.fixture.server.stop();
        chain = startMeeting(meeting);
        if (!chain) {
            auto *attempt = qobject_cast<MeetingTranscriptionViewModel *>(app.meetingTranscriptions.running());
            return QStringLiteral("the meeting started with the backend down does not record: ")
                + (attempt ? attempt->errorMessage().value_or(QString()) : QStringLiteral("no chain"));
        }
        if (!pillShowsNotConnected(app))
            return QStringLiteral("the pill looks connected: ") + chain->connectionStatus();
        questionAt = customerSaysAfter(app, kCustomerSentences.at(0), 300);
        proposalAt = saysAfter(app, AudioStreamKind::microphone, kProposal, 300);
        if (!questionAt.isValid() || !proposalAt.isValid())
            return QStringLiteral("the sentences were not played");
        return pillShowsNotConnected(app) ? QString() : QStringLiteral("the pill looks connected while the backend is down");
    }

    RecognisedMeeting meeting;
    FollowedClock clock;
    QPointer<MeetingTranscriptionViewModel> chain;
    QDateTime questionAt;
    QDateTime proposalAt;
};

// Where in the backend's request log the first (or last) such request is; -1 when none.
qsizetype requestAt(LocalBackend &server, const QString &request, bool last)
{
    const QByteArray output = server.output();
    return last ? output.lastIndexOf(request.toUtf8()) : output.indexOf(request.toUtf8());
}

} // namespace

class EachLineInItsMeetingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Q_INIT_RESOURCE(app_images); }
    void aMeetingEndedAfterAnOutageKeepsItsLinesWhenTheNextIsStarted()
    {
        endAfterAnOutageThenNext(NextStart::startMeeting);
    }
    void aMeetingEndedAfterAnOutageKeepsItsLinesWhenTheNextIsDetected()
    {
        endAfterAnOutageThenNext(NextStart::detectedWindow);
    }
    void tenMinutesOfSilenceEndTheMeetingAsTheEndControlDoes();
    void aMeetingTheBackendRefusedAtItsStartIsCreatedOnceItTakesIt();
    void aMeetingTheBackendNeverCreatedIsCreatedAtTheNextStart();
    void aMeetingStartedWithTheBackendDownKeepsEverySentenceOnceItIsBack();
    void aMeetingWithTheBackendDownThroughoutIsTranscribedAtTheNextStart();

private:
    void endAfterAnOutageThenNext(NextStart next);
};

void EachLineInItsMeetingTest::endAfterAnOutageThenNext(NextStart next)
{
    RecognisedMeeting meeting(kProcessAtOnce);
    QVERIFY2(meeting.start(), meeting.fixture.server.output().constData());
    LocalBackend &server = meeting.fixture.server;
    AppFixture &app = meeting.fixture.app;
    if (next == NextStart::detectedWindow) {
        meeting.layout.activate(); // as the main window does: detection runs
        QVERIFY(app.detectionOrchestrator.isRunning());
    }
    const std::shared_ptr<MeetingSession> first = meeting.session;
    const QString firstId = *first->serverMeetingId;
    const QPointer<MeetingTranscriptionViewModel> firstChain = meeting.transcription;

    const QDateTime beforeAt = customerSaysAfter(app, kCustomerSentences.at(0), 300);
    QVERIFY(beforeAt.isValid());
    QVERIFY(QTest::qWaitFor([&] { return holds(firstChain->transcript(), kCustomerSentences.at(0)); }, 30000));
    server.stop();
    QVERIFY(QTest::qWaitFor([&] { return firstChain->connectionStatus() == QLatin1String("Disconnected"); }, 5000));
    const QDateTime duringAt = customerSaysAfter(app, kCustomerSentences.at(1), 300);
    QVERIFY(duringAt.isValid());
    QVERIFY2(server.restart(), server.output().right(2000).constData());
    QVERIFY(QTest::qWaitFor([&] { return firstChain->connectionStatus() == QLatin1String("Connected"); }, 40000));
    QVERIFY(firstChain->hasKeptAudio());

    // The pill's end control while the kept speech goes out, then the next meeting at once.
    auto *pill = qobject_cast<MeetingAssistantView *>(app.overlayPanel.content());
    QVERIFY(pill);
    app.clock.set(QDateTime::currentDateTimeUtc());
    QTest::mouseClick(pill->row(), Qt::LeftButton, {}, pill->row()->contentsRect().topLeft() + QPoint(170, 20));
    QVERIFY(!app.activeMeetingCoordinator.currentMeeting());
    QVERIFY(app.activeMeetingCoordinator.isEnding());
    if (next == NextStart::startMeeting)
        QTest::mouseClick(meeting.layout.findChild<StartMeetingButton *>(QStringLiteral("startMeeting")),
                          Qt::LeftButton);
    else
        QVERIFY(takeTheDetectedMeeting(app));
    MeetingTranscriptionViewModel *secondChain = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] {
            secondChain = qobject_cast<MeetingTranscriptionViewModel *>(app.meetingTranscriptions.running());
            return secondChain && secondChain != firstChain && secondChain->isRecording();
        },
        30000));
    const std::shared_ptr<MeetingSession> second = app.meetingSessionManager.currentSession();
    QVERIFY(second && second != first && second->serverMeetingId);
    const QString secondId = *second->serverMeetingId;
    qInfo() << "the second meeting started while the first ended:" << app.activeMeetingCoordinator.isEnding();

    const QDateTime nextAt = customerSaysAfter(app, kCustomerSentences.at(2), 300);
    QVERIFY(nextAt.isValid());
    QVERIFY(QTest::qWaitFor([&] { return holds(secondChain->transcript(), kCustomerSentences.at(2)); }, 30000));
    QVERIFY(QTest::qWaitFor([&] { return !app.activeMeetingCoordinator.isEnding(); },
                            int(std::chrono::milliseconds(LiveTranscription::kKeptAudioWait).count()) + 30000));
    app.clock.set(QDateTime::currentDateTimeUtc());
    QVERIFY(TestTasks::run(app.activeMeetingCoordinator.endMeeting(false), std::chrono::seconds(120)).finished);

    // Each meeting holds its own sentences once and none of the other's.
    const SaidSentence before{kCustomerSentences.at(0), QStringLiteral("Others"), beforeAt};
    const SaidSentence during{kCustomerSentences.at(1), QStringLiteral("Others"), duringAt};
    const SaidSentence inNext{kCustomerSentences.at(2), QStringLiteral("Others"), nextAt};
    const std::optional<Meeting> firstStored = meetingWithNotes(server.url(), firstId);
    QVERIFY(firstStored);
    qInfo().noquote() << "the first meeting" << firstId;
    const QString firstMismatch = storedOnceEach(*firstStored, {before, during, notStored(inNext)});
    const std::optional<Meeting> secondStored = meetingWithNotes(server.url(), secondId);
    QVERIFY(secondStored);
    qInfo().noquote() << "the second meeting" << secondId;
    const QString secondMismatch = storedOnceEach(*secondStored, {notStored(before), notStored(during), inNext});
    QVERIFY2(firstMismatch.isEmpty(), qPrintable(QStringLiteral("the first meeting: ") + firstMismatch));
    QVERIFY2(secondMismatch.isEmpty(), qPrintable(QStringLiteral("the second meeting: ") + secondMismatch));
    // Its notes were asked for once its last transcript was in.
    const qsizetype lastSync = requestAt(server, QStringLiteral("PUT /meeting/live/") + firstId, true);
    const qsizetype processing = requestAt(server, QStringLiteral("POST /meeting/process/") + firstId, false);
    QVERIFY2(lastSync >= 0 && processing > lastSync, "the first meeting was processed before its last sync");
}

void EachLineInItsMeetingTest::tenMinutesOfSilenceEndTheMeetingAsTheEndControlDoes()
{
    RecognisedMeeting meeting(kProcessAtOnce);
    AppFixture &app = meeting.fixture.app;
    FollowedClock clock(app.clock);
    QVERIFY2(meeting.start(), meeting.fixture.server.output().constData());
    LocalBackend &server = meeting.fixture.server;
    const std::shared_ptr<MeetingSession> session = meeting.session;
    const QString meetingId = *session->serverMeetingId;
    const QPointer<MeetingTranscriptionViewModel> chain = meeting.transcription;

    const QDateTime customerAt = customerSaysAfter(app, kCustomerSentences.at(0), 300);
    const QDateTime userAt = saysAfter(app, AudioStreamKind::microphone, kProposal, 300);
    QVERIFY(customerAt.isValid() && userAt.isValid());
    QVERIFY(QTest::qWaitFor(
        [&] { return holds(chain->transcript(), kCustomerSentences.at(0)) && holds(chain->transcript(), kProposal); },
        30000));
    sessionSyncTimer(app)->fire();
    QVERIFY(QTest::qWaitFor([&] { return !session->needsSync; }, 10000));
    QVERIFY(app.overlayPanel.window()->isVisible());

    // Ten minutes of silence, then the 30-second tick.
    clock.pass(std::chrono::milliseconds(MeetingSessionManager::kInactivityThreshold) + std::chrono::seconds(1));
    sessionSyncTimer(app)->fire();
    QVERIFY(QTest::qWaitFor(
        [&] { return !app.activeMeetingCoordinator.currentMeeting() && !app.activeMeetingCoordinator.isEnding(); },
        30000));
    QVERIFY2(!app.overlayPanel.window()->isVisible(), "the pill stayed after the meeting ended");
    QVERIFY(!app.meetingTranscriptions.running());
    QVERIFY(!chain);
    QVERIFY(!app.soundServer->isStarted());

    // Said once the pill has gone: no meeting hears it.
    const QDateTime afterAt = customerSaysAfter(app, kCustomerSentences.at(1), 300);
    QVERIFY(afterAt.isValid());
    QVERIFY(!app.meetingTranscriptions.running());
    QVERIFY(!app.meetingSessionManager.currentSession());

    const std::optional<Meeting> stored = meetingWithNotes(server.url(), meetingId);
    QVERIFY(stored);
    qInfo().noquote() << "the meeting" << meetingId << "ended at"
                      << stored->endTimestampUtc.toString(Qt::ISODateWithMs);
    const QString mismatch = storedOnceEach(
        *stored, {{kCustomerSentences.at(0), QStringLiteral("Others"), customerAt},
                  {kProposal, QStringLiteral("You"), userAt},
                  notStored({kCustomerSentences.at(1), QStringLiteral("Others"), afterAt})});
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void EachLineInItsMeetingTest::aMeetingTheBackendRefusedAtItsStartIsCreatedOnceItTakesIt()
{
    RefusedMeeting refused(QStringLiteral("create=503:3"));
    QVERIFY2(refused.start(), refused.meeting.fixture.server.output().constData());
    AppFixture &app = refused.meeting.fixture.app;
    LocalBackend &server = refused.meeting.fixture.server;
    const QPointer<MeetingTranscriptionViewModel> &chain = refused.chain;
    const std::shared_ptr<MeetingSession> session = app.meetingSessionManager.currentSession();
    QVERIFY(session && !session->serverMeetingId);

    const QDateTime firstAt = customerSaysAfter(app, kCustomerSentences.at(0), 300);
    QVERIFY(firstAt.isValid());
    QVERIFY(QTest::qWaitFor([&] { return holds(chain->transcript(), kCustomerSentences.at(0)); }, 30000));
    // On disk before the backend knows the meeting.
    const QList<TranscriptJournal::Contents> kept = journals(app);
    QVERIFY2(kept.size() == 1 && kept.first().meeting && holds(kept.first().lines, kCustomerSentences.at(0)),
             "what was said is not on disk");

    // The creation is tried again after 1, 2 and 4 s; the backend takes the third.
    QVERIFY2(fireOnceRunning(app, std::chrono::seconds(1)), "the creation is not tried again");
    QVERIFY(fireOnceRunning(app, std::chrono::seconds(2)));
    QVERIFY(fireOnceRunning(app, std::chrono::seconds(4)));
    QVERIFY(QTest::qWaitFor([&] { return session->serverMeetingId && !session->needsSync; }, 10000));
    const QString meetingId = *session->serverMeetingId;
    QCOMPARE(storedMeeting(server.url(), meetingId)->transcript.size(), 1); // sent at once

    const QDateTime secondAt = customerSaysAfter(app, kCustomerSentences.at(1), 300);
    QVERIFY(secondAt.isValid());
    QVERIFY(QTest::qWaitFor([&] { return holds(chain->transcript(), kCustomerSentences.at(1)); }, 30000));
    QVERIFY(endFromThePill(app, false));

    const std::optional<Meeting> stored = meetingWithNotes(server.url(), meetingId);
    QVERIFY(stored);
    qInfo().noquote() << "the meeting" << meetingId;
    const QString mismatch = storedOnceEach(*stored,
                                            {{kCustomerSentences.at(0), QStringLiteral("Others"), firstAt},
                                             {kCustomerSentences.at(1), QStringLiteral("Others"), secondAt}});
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QVERIFY(journals(app).isEmpty());
}

void EachLineInItsMeetingTest::aMeetingTheBackendNeverCreatedIsCreatedAtTheNextStart()
{
    RefusedMeeting refused(QStringLiteral("create=503"));
    QVERIFY2(refused.start(), refused.meeting.fixture.server.output().constData());
    AppFixture &app = refused.meeting.fixture.app;
    LocalBackend &server = refused.meeting.fixture.server;
    const QPointer<MeetingTranscriptionViewModel> &chain = refused.chain;

    const QDateTime customerAt = customerSaysAfter(app, kCustomerSentences.at(0), 300);
    const QDateTime userAt = saysAfter(app, AudioStreamKind::microphone, kProposal, 300);
    QVERIFY(customerAt.isValid() && userAt.isValid());
    QVERIFY(QTest::qWaitFor(
        [&] { return holds(chain->transcript(), kCustomerSentences.at(0)) && holds(chain->transcript(), kProposal); },
        30000));
    const QDateTime endedAt = QDateTime::currentDateTimeUtc();
    QVERIFY2(endFromThePill(app, true), "the end did not try the creation again");
    const QList<TranscriptJournal::Contents> kept = journals(app);
    QVERIFY2(kept.size() == 1 && kept.first().meeting && !kept.first().meetingId && kept.first().lines.size() == 2
                 && kept.first().ended,
             "the meeting is not on disk");

    // The next start, the backend taking creations again.
    server.stop();
    const std::optional<Meeting> stored = createdByTheNextStart(app, server, endedAt);
    QVERIFY(stored);
    const QString mismatch = storedOnceEach(
        *stored,
        {{kCustomerSentences.at(0), QStringLiteral("Others"), customerAt}, {kProposal, QStringLiteral("You"), userAt}});
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QVERIFY(std::abs(stored->endTimestampUtc.msecsTo(endedAt)) < 2000);
    QVERIFY(journals(app).isEmpty());
}

void EachLineInItsMeetingTest::aMeetingStartedWithTheBackendDownKeepsEverySentenceOnceItIsBack()
{
    MeetingStartedDown down;
    const QString failure = down.startAndSay();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    AppFixture &app = down.meeting.fixture.app;
    LocalBackend &server = down.meeting.fixture.server;
    const std::shared_ptr<MeetingSession> session = app.meetingSessionManager.currentSession();
    QVERIFY(session && !session->serverMeetingId);
    QVERIFY(down.chain->transcript().isEmpty());

    // The backend is back on its port: the stream reopens by itself, the kept speech is recognised
    // into the meeting, and the creation tried again (its next wait fired) creates the meeting.
    QVERIFY2(server.restart(), server.output().right(2000).constData());
    QVERIFY(QTest::qWaitFor([&] { return down.chain->connectionStatus() == QLatin1String("Connected"); }, 60000));
    QVERIFY(QTest::qWaitFor([&] { return !pillShowsNotConnected(app); }, 5000));
    QVERIFY2(fireOnceRunning(app, std::chrono::seconds(1)), "the creation is not tried again");
    QVERIFY(QTest::qWaitFor([&] { return session->serverMeetingId.has_value(); }, 10000));
    const QString meetingId = *session->serverMeetingId;
    QVERIFY(QTest::qWaitFor(
        [&] { return holds(down.chain->transcript(), kCustomerSentences.at(0)) && holds(down.chain->transcript(), kProposal); },
        60000));

    // Said once it is back.
    const QDateTime callAt = customerSaysAfter(app, kCustomerSentences.at(1), 300);
    const QDateTime questionsAt = saysAfter(app, AudioStreamKind::microphone, kCustomerSentences.at(2), 300);
    QVERIFY(callAt.isValid() && questionsAt.isValid());
    QVERIFY(QTest::qWaitFor(
        [&] {
            return holds(down.chain->transcript(), kCustomerSentences.at(1))
                && holds(down.chain->transcript(), kCustomerSentences.at(2));
        },
        30000));
    QVERIFY(endFromThePill(app, false));

    const std::optional<Meeting> stored = meetingWithNotes(server.url(), meetingId);
    QVERIFY(stored);
    qInfo().noquote() << "the meeting" << meetingId;
    const QString mismatch = storedOnceEach(*stored, {{kCustomerSentences.at(0), QStringLiteral("Others"), down.questionAt},
                                                      {kProposal, QStringLiteral("You"), down.proposalAt},
                                                      {kCustomerSentences.at(1), QStringLiteral("Others"), callAt},
                                                      {kCustomerSentences.at(2), QStringLiteral("You"), questionsAt}});
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QVERIFY(journals(app).isEmpty());
}

void EachLineInItsMeetingTest::aMeetingWithTheBackendDownThroughoutIsTranscribedAtTheNextStart()
{
    MeetingStartedDown down;
    const QString failure = down.startAndSay();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    AppFixture &app = down.meeting.fixture.app;
    LocalBackend &server = down.meeting.fixture.server;

    // The end waits for the kept speech within its bound, then tries the creation again; the
    // meeting stays on disk with its speech and its end.
    const QDateTime endedAt = QDateTime::currentDateTimeUtc();
    QVERIFY2(endFromThePill(app, true), "the end did not try the creation again");
    QVERIFY(!down.chain);
    const QList<TranscriptJournal::Contents> kept = journals(app);
    QVERIFY2(kept.size() == 1 && kept.first().meeting && !kept.first().meetingId && kept.first().ended,
             "the meeting is not on disk");
    QVERIFY(kept.first().lines.isEmpty()); // nothing was recognised: it is all in the keep's audio

    // The next start, the backend back on its port.
    const std::optional<Meeting> stored = createdByTheNextStart(app, server, endedAt);
    QVERIFY(stored);
    const QString mismatch = storedOnceEach(
        *stored, {{kCustomerSentences.at(0), QStringLiteral("Others"), down.questionAt}, {kProposal, QStringLiteral("You"), down.proposalAt}});
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QVERIFY(std::abs(stored->endTimestampUtc.msecsTo(endedAt)) < 2000);
    QVERIFY(journals(app).isEmpty());
}

QTEST_MAIN(EachLineInItsMeetingTest)
#include "tst_each_line_in_its_meeting.moc"
