// In wall time: a meeting ends without its end running, after the customer and the user have
// said sentences that were recognised: its X server killed (as when the desktop session ends
// without a logout; Qt's X11 plugin then ends Verbalo with exit(1)) or Verbalo itself killed
// (SIGKILL), with the backend up or during a backend outage in which the customer said one more
// sentence. Nothing was synced (the 30 s sync never came): what was recognised is on disk beside
// the meeting's kept audio, and the next start adds every sentence to the meeting's stored
// transcript once, with its speaker and the time it was said. The next start's recovery may run
// again at any point (its reply lost at a quit, or held past the request's time-out): every
// sentence is still stored once.
//
// The meeting runs in a child process (this program with --meeting) on an X server of the test's
// own, so that killing it ends only the child; the test, the backend and the next starts'
// recoveries run here.
#include "app/main_layout_view.h"
#include "app/main_window.h"
#include "app/meeting_end_at_quit.h"
#include "app/quit_signals.h"
#include "app/speech_kept_at_session_end.h"
#include "app/startup_task.h"
#include "core/tasks.h"
#include "live_meeting_support.h"
#include "support/demo_sign_in.h"
#include "support/ends_with_the_test.h"
#include "support/speech_audio.h"
#include "support/speech_player.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <iostream>
#include <memory>

namespace {

struct Sentence
{
    QString name; // what the child tells its time under
    QString words;
    AudioStreamKind stream;
    QString speaker;
    int pauseMs = 2000; // of silence before it (the first's from when the sentences begin: 500 ms)
    // Said this long after the sentence before it began, whatever the pause.
    std::optional<int> afterTheStartOfTheOneBeforeMs = std::nullopt;
};

const Sentence kOffer{QStringLiteral("OFFER"), QStringLiteral("we can offer a discount on the annual plan"),
                      AudioStreamKind::systemAudio, QStringLiteral("Others")};
const Sentence kProposal{QStringLiteral("PROPOSAL"), QStringLiteral("please send me the updated proposal by friday"),
                         AudioStreamKind::microphone, QStringLiteral("You")};
const Sentence kCall{QStringLiteral("CALL"), QStringLiteral("please call me tomorrow morning"),
                     AudioStreamKind::systemAudio, QStringLiteral("Others")};
const Sentence kPilot{QStringLiteral("PILOT"), QStringLiteral("we need two weeks to set up the pilot"),
                      AudioStreamKind::microphone, QStringLiteral("You")};
// "Yes." said again 1.2 s later, then a question answered 0.1 s after it: one turn, split by speaker.
const Sentence kYes{QStringLiteral("YES"), QStringLiteral("yes"), AudioStreamKind::systemAudio,
                    QStringLiteral("Others")};
const Sentence kYesAgain{QStringLiteral("YES_AGAIN"),
                         QStringLiteral("yes"),
                         AudioStreamKind::systemAudio,
                         QStringLiteral("Others"),
                         0,
                         1200};
const Sentence kQuestion{QStringLiteral("QUESTION"), QStringLiteral("how many users do you have"),
                         AudioStreamKind::systemAudio, QStringLiteral("Others")};
const Sentence kAnswer{QStringLiteral("ANSWER"), QStringLiteral("we need two weeks to set up the pilot"),
                       AudioStreamKind::microphone, QStringLiteral("You"), 100};
const QList<Sentence> kAllSentences{kOffer, kProposal, kCall, kPilot, kYes, kYesAgain, kQuestion, kAnswer};

// What the child tells the test, one "@@ NAME VALUE" line each.
void tell(const QString &name, const QString &value)
{
    std::cout << "@@ " << qPrintable(name) << ' ' << qPrintable(value) << std::endl;
}

bool hasLine(const QList<TranscriptSegment> &transcript, const Sentence &sentence)
{
    return std::any_of(transcript.begin(), transcript.end(), [&](const TranscriptSegment &line) {
        return WordErrorRate::between(sentence.words, line.text).rate() <= 0.5;
    });
}

// Plays the sentences one after the other, each after its pause, and tells when each was said;
// true once the transcription has all of them as finished lines. On a busy machine the capture
// does not run for half a second as each sentence begins: its first words come late, all at once.
bool say(SpeechPlayer &player, MeetingTranscriptionViewModel &transcription, const QList<Sentence> &sentences,
         bool recognised, bool busy = false)
{
    QList<SpeechPlayer::Part> parts;
    QList<QPair<QString, qint64>> offsets; // each sentence's start from the first part's, in ms
    qint64 partStart = 0;                  // ms
    qint64 speechEnd = 0;
    for (const Sentence &sentence : sentences) {
        const QByteArray speech = SpeechAudio::trimmed(SpeechAudio::speak(sentence.words));
        const qint64 start = parts.isEmpty()         ? 500
            : sentence.afterTheStartOfTheOneBeforeMs ? offsets.last().second + *sentence.afterTheStartOfTheOneBeforeMs
                                                     : speechEnd + sentence.pauseMs;
        offsets.append({sentence.name, start});
        const int pause = int(start - partStart);
        // Whole blocks of the player, so that the next part begins where it is counted.
        QByteArray audio = SpeechAudio::silence(pause) + speech;
        audio = audio.leftJustified((audio.size() + 1599) / 1600 * 1600, '\0');
        parts.append({sentence.stream, audio, busy ? pause - 100 : 0, busy ? 500 : 0});
        speechEnd = start + speech.size() / 32;
        partStart += audio.size() / 32;
    }
    parts.append({AudioStreamKind::systemAudio, SpeechAudio::silence(1500)});
    const QDateTime started = player.say(parts);
    if (!QTest::qWaitFor([&] { return player.isDone(); }, 60000))
        return false;
    for (const auto &[name, at] : offsets)
        tell(name, started.addMSecs(at).toString(Qt::ISODateWithMs));
    return !recognised
        || QTest::qWaitFor(
            [&] {
                return std::all_of(sentences.begin(), sentences.end(), [&](const Sentence &sentence) {
                    return hasLine(transcription.transcript(), sentence);
                });
            },
            60000);
}

// The child: signs in to the backend at `url`, starts a transcribed meeting, and has the customer
// and the user say a sentence each, recognised; on the road "outage" the customer says one more
// once the test has stopped the backend; on the road "busy" the machine is busy throughout, and
// the customer and the user say one more each once the backend has stopped; on the road "repeats"
// the customer says "Yes." twice, 1.2 s apart, then asks a question the user answers 0.1 s after it,
// once the backend has stopped; on the road "lingers" the meeting goes on, silent, until it is
// ended; on the road "frozen" the customer says one more once the test has
// frozen the backend (SIGSTOP) and the stream has seen it, and the child quits as Verbalo does at a
// SIGTERM, telling when its process ends. Otherwise it runs until it is ended.
int runMeeting(const QString &url, const QString &road)
{
    const bool busy = road == QLatin1String("busy");
    const bool quits = road == QLatin1String("frozen");
    AppFixture app(url);
    app.clock.set(QDateTime::currentDateTimeUtc());
    if (!signInThroughTheBrowser(app, QString::fromLatin1(SignedInApp::kDemoUserEmail)))
        return 2;
    const SpeechKeptAtSessionEnd keptAtSessionEnd(app.meetingTranscriptions);
    MainLayoutView layout(app.context());
    layout.show();
    if (!startTranscribedMeeting(app, layout))
        return 3;
    auto *transcription =
        qobject_cast<MeetingTranscriptionViewModel *>(app.meetingTranscriptions.running());
    tell(QStringLiteral("KEEP"), app.directory.filePath(QStringLiteral("audio_keep")));
    tell(QStringLiteral("MEETING"), *app.meetingSessionManager.currentSession()->serverMeetingId);
    tell(QStringLiteral("KEEPNAME"), app.meetingSessionManager.currentSession()->localId);
    // The sound server plays on, silence while nobody speaks; the app's clock and its timer of the
    // journal's notes that the meeting is alive run at the wall clock's pace, as the desktop's do.
    SpeechPlayer player(*app.soundServer, {}, SpeechPlayer::Ending::goesOn);
    QTimer aliveNotes;
    QObject::connect(&aliveNotes, &QTimer::timeout, &aliveNotes, [&app] {
        app.clock.set(QDateTime::currentDateTimeUtc());
        app.timers.fireActive(MeetingSessionManager::kAliveNoteInterval);
    });
    aliveNotes.start(MeetingSessionManager::kAliveNoteInterval);
    if (!say(player, *transcription, {kOffer, kProposal}, true, busy))
        return 4;
    if (quits) {
        // What the quit leaves on disk stays for the next start; the quit is asked at the wall clock's time.
        app.directory.setAutoRemove(false);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp,
                         [&app] { app.clock.set(QDateTime::currentDateTimeUtc()); });
        std::atexit([] { tell(QStringLiteral("EXITED"), QString::number(QDateTime::currentMSecsSinceEpoch())); });
    }
    const QuitSignals quitSignals(&QuitSignals::quitEveryLoop);
    tell(QStringLiteral("HEARD"), QStringLiteral("2"));
    if (road != QLatin1String("up") && road != QLatin1String("lingers")) {
        if (!QTest::qWaitFor([&] { return transcription->connectionStatus() == QLatin1String("Disconnected"); }, 30000))
            return 5;
        const QList<Sentence> inTheOutage = busy ? QList<Sentence>{kCall, kPilot}
            : road == QLatin1String("repeats")   ? QList<Sentence>{kYes, kYesAgain, kQuestion, kAnswer}
                                                 : QList<Sentence>{kCall};
        if (!say(player, *transcription, inTheOutage, false, busy))
            return 6;
        tell(QStringLiteral("SAID"), QStringLiteral("1"));
    }
    const int exitCode = QCoreApplication::exec(); // until it is ended
    if (quits)
        finishQuit(app.activeMeetingCoordinator, keptAtSessionEnd); // as the app's main does
    return exitCode;
}

// A meeting run to its end in a child: the speech it kept, where a next start finds it.
struct EndedMeeting
{
    QString meetingId;
    QString keepRoot;                // the child's keeps
    QString keepName;                // the meeting's keep folder there
    QMap<QString, QDateTime> saidAt; // by sentence name
    QByteArray output;
    QString failure;                     // empty when the meeting ran as asked
    QDateTime endedAt;                   // when the test ended it
    std::optional<qint64> exitedAfterMs; // from then to the end of the child's process, when it quit
};

// How long the meeting goes on after its last sentence on the road "lingers".
constexpr int kLingerMs = 15000;

// Runs the child's meeting on the road ("up"; "lingers"; "outage", "busy" or "repeats": the backend killed
// after the first two sentences, and started again once the child has ended; "frozen": the backend
// frozen after them, and left so), then ends it as `ending` says: "display" kills its X server,
// "app" kills the child, "quit" sends it SIGTERM.
EndedMeeting runAndEnd(LocalBackend &server, const QString &road, const QString &ending)
{
    EndedMeeting ended;
    // A display of the child's own, which never resets: a reset, when its last client leaves,
    // drops a client still setting up its connection.
    QProcess display;
    endsWithTheTest(display);
    display.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"), QStringLiteral("-screen"),
                   QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!display.waitForStarted() || !QTest::qWaitFor([&] { return display.canReadLine(); }, 20000)) {
        ended.failure = QStringLiteral("Xvfb did not start");
        return ended;
    }
    const QString displayName = QLatin1Char(':') + QString::fromLatin1(display.readLine()).trimmed();

    QProcess meeting;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), displayName);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    meeting.setProcessEnvironment(environment);
    meeting.setProcessChannelMode(QProcess::MergedChannels);
    endsWithTheTest(meeting);
    QMap<QString, QString> told;
    const auto hasTold = [&](const QString &name) {
        while (meeting.canReadLine()) {
            const QByteArray line = meeting.readLine();
            ended.output += line;
            if (line.startsWith("@@ ")) {
                const QList<QByteArray> parts = line.trimmed().split(' ');
                told.insert(QString::fromUtf8(parts.value(1)), QString::fromUtf8(parts.value(2)));
            }
        }
        return told.contains(name);
    };
    const auto waitFor = [&](const QString &name) {
        if (!QTest::qWaitFor([&] { return hasTold(name) || meeting.state() == QProcess::NotRunning; }, 120000)
            || !hasTold(name))
            ended.failure = QStringLiteral("the child never told ") + name;
        return ended.failure.isEmpty();
    };
    meeting.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--meeting"), server.url(), road});
    if (!waitFor(QStringLiteral("HEARD")))
        return ended;
    const bool frozen = road == QLatin1String("frozen");
    if (road == QLatin1String("lingers")) {
        // Wall time is the point: the meeting goes on, silent, for a while after its last sentence.
        QTest::qWait(kLingerMs);
    } else if (road != QLatin1String("up")) {
        if (frozen)
            server.pause();
        else
            server.kill();
        if (!waitFor(QStringLiteral("SAID")))
            return ended;
    }
    ended.endedAt = QDateTime::currentDateTimeUtc();
    if (ending == QLatin1String("display"))
        display.kill();
    else if (ending == QLatin1String("quit"))
        meeting.terminate();
    else
        meeting.kill();
    if (!meeting.waitForFinished(20000)) {
        ended.failure = QStringLiteral("the child did not end");
        return ended;
    }
    hasTold(QString());
    ended.output += meeting.readAll();
    if (ending == QLatin1String("display") && (meeting.exitStatus() != QProcess::NormalExit || meeting.exitCode() != 1))
        ended.failure = QStringLiteral("the child did not end with Qt's exit(1)");
    if (road != QLatin1String("up") && road != QLatin1String("lingers") && !frozen && !server.restart())
        ended.failure = QStringLiteral("the backend did not start again");
    if (told.contains(QStringLiteral("EXITED")))
        ended.exitedAfterMs = told.value(QStringLiteral("EXITED")).toLongLong() - ended.endedAt.toMSecsSinceEpoch();
    ended.meetingId = told.value(QStringLiteral("MEETING"));
    ended.keepRoot = told.value(QStringLiteral("KEEP"));
    ended.keepName = told.value(QStringLiteral("KEEPNAME"));
    for (const Sentence &sentence : kAllSentences) {
        if (told.contains(sentence.name))
            ended.saidAt.insert(sentence.name, QDateTime::fromString(told.value(sentence.name), Qt::ISODateWithMs));
    }
    return ended;
}

// The data folder the child's app left behind (it never ran its destructors), once its keep is
// handed over.
void removeChildData(const EndedMeeting &ended)
{
    const QFileInfo keeps(ended.keepRoot);
    if (keeps.fileName() == QLatin1String("audio_keep") && keeps.dir().dirName().startsWith(QLatin1String("tst_")))
        QDir(keeps.path()).removeRecursively();
}

// Moves what a run kept for the meeting (if anything) to the keeps of the app that starts next.
bool handOverKeep(const QString &fromRoot, const AppFixture &to, const QString &keepName)
{
    const QString from = QDir(fromRoot).filePath(keepName);
    if (!QFileInfo::exists(from))
        return true;
    const QString toRoot = to.directory.filePath(QStringLiteral("audio_keep"));
    return QDir().mkpath(toRoot) && QDir().rename(from, QDir(toRoot).filePath(keepName));
}

// The child's meeting run on the road and ended (runAndEnd), what it kept then handed over to the
// app that starts next, and the child's own data removed; its output's end printed.
EndedMeeting endedAndHandedOver(LocalBackend &server, const QString &road, const QString &ending,
                                const AppFixture &next)
{
    EndedMeeting ended = runAndEnd(server, road, ending);
    qInfo().noquote() << ended.output.right(3000);
    if (!ended.failure.isEmpty())
        return ended;
    if (!handOverKeep(ended.keepRoot, next, ended.keepName))
        ended.failure = QStringLiteral("the keep could not be handed over");
    removeChildData(ended);
    return ended;
}

// The sentences the child said and when, each to be stored unless it is one the run loses.
QList<SaidSentence> saidIn(const EndedMeeting &ended, const QStringList &lost = {})
{
    QList<SaidSentence> said;
    for (const Sentence &sentence : kAllSentences) {
        if (ended.saidAt.contains(sentence.name))
            said.append(
                {sentence.words, sentence.speaker, ended.saidAt.value(sentence.name),
                 lost.contains(sentence.name) ? SaidSentence::Stored::onceOrLost : SaidSentence::Stored::once});
    }
    return said;
}

// Each sentence of the meeting as the backend stores it: see storedOnceEach.
QString storedMismatch(const LocalBackend &server, const EndedMeeting &ended, const QStringList &lost = {},
                       qint64 withinMs = 1500)
{
    const std::optional<Meeting> stored = storedMeeting(server.url(), ended.meetingId);
    return stored ? storedOnceEach(*stored, saidIn(ended, lost), withinMs)
                  : QStringLiteral("the meeting cannot be read");
}

} // namespace

class DisplayLossKeepTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everySentenceOfAMeetingEndedWithoutItsEndIsStoredOnceAtTheNextStart_data();
    void everySentenceOfAMeetingEndedWithoutItsEndIsStoredOnceAtTheNextStart();
    void aRecoveryRunAgainStoresEverySentenceOnce_data();
    void aRecoveryRunAgainStoresEverySentenceOnce();
    void aRecoveryRunAgainStoresRepeatedWordsAndSplitTurnsOnce_data();
    void aRecoveryRunAgainStoresRepeatedWordsAndSplitTurnsOnce();
    void aKeptOutageOnABusyMachineKeepsWhenEachSentenceWasSaid();
    void aQuitWithAFrozenBackendEndsWithinItsBound();
    void aMeetingEndedWithoutItsEndEndsWhenItWasLastKnownAlive_data();
    void aMeetingEndedWithoutItsEndEndsWhenItWasLastKnownAlive();
    void theKeepWaitsForTheSignInThatTryAgainRestores();

private:
    void recoverAgainAndAgain(const QString &road, bool quitWhileReplying);
};

void DisplayLossKeepTest::everySentenceOfAMeetingEndedWithoutItsEndIsStoredOnceAtTheNextStart_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QStringList>("lost");
    QTest::newRow("backend up, display killed") << QStringLiteral("up") << QStringLiteral("display") << QStringList();
    QTest::newRow("outage, display killed") << QStringLiteral("outage") << QStringLiteral("display") << QStringList();
    QTest::newRow("backend up, app killed") << QStringLiteral("up") << QStringLiteral("app") << QStringList();
    // A SIGKILL loses the audio kept in memory through the outage (the customer's last sentence).
    QTest::newRow("outage, app killed") << QStringLiteral("outage") << QStringLiteral("app") << QStringList{kCall.name};
}

void DisplayLossKeepTest::everySentenceOfAMeetingEndedWithoutItsEndIsStoredOnceAtTheNextStart()
{
    QFETCH(QString, road);
    QFETCH(QString, ending);
    QFETCH(QStringList, lost);
    SignedInApp next(kProcessAtOnce);
    QVERIFY2(next.signedIn, next.server.output().constData());

    const EndedMeeting ended = endedAndHandedOver(next.server, road, ending, next.app);
    QVERIFY2(ended.failure.isEmpty(), qPrintable(ended.failure));

    // The next start, with the same data folder, the backend up; then one more.
    QVERIFY(TestTasks::run(next.app.keptSpeechRecovery.recoverAll(), std::chrono::seconds(120)).finished);
    QVERIFY(TestTasks::run(next.app.keptSpeechRecovery.recoverAll(), std::chrono::seconds(120)).finished);
    QVERIFY(
        !QFileInfo::exists(QDir(next.app.directory.filePath(QStringLiteral("audio_keep"))).filePath(ended.keepName)));
    const QString mismatch = storedMismatch(next.server, ended, lost);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void DisplayLossKeepTest::aRecoveryRunAgainStoresEverySentenceOnce_data()
{
    QTest::addColumn<bool>("quitWhileReplying");
    // The update is stored at once and its reply held back for 65 s.
    QTest::newRow("reply lost at a quit") << true;
    QTest::newRow("reply held past the time-out") << false;
}

void DisplayLossKeepTest::aRecoveryRunAgainStoresEverySentenceOnce()
{
    QFETCH(bool, quitWhileReplying);
    recoverAgainAndAgain(QStringLiteral("outage"), quitWhileReplying);
}

void DisplayLossKeepTest::aRecoveryRunAgainStoresRepeatedWordsAndSplitTurnsOnce_data()
{
    aRecoveryRunAgainStoresEverySentenceOnce_data();
}

// As above, the customer saying "Yes." twice, 1.2 s apart, then asking a question that the user
// answers 0.1 s after it (one turn, split by speaker) in the outage: every one of these is stored
// once, the second "Yes." too, and each part of the split turn with its own speaker and time.
void DisplayLossKeepTest::aRecoveryRunAgainStoresRepeatedWordsAndSplitTurnsOnce()
{
    QFETCH(bool, quitWhileReplying);
    recoverAgainAndAgain(QStringLiteral("repeats"), quitWhileReplying);
}

// The child's meeting on the road, its X server killed; then the next start's recovery with the
// backend holding its update's reply back for 65 s (a quit while it is on its way, or the request's
// time-out), and two more starts: each sentence is stored once, by its speaker, when it was said.
void DisplayLossKeepTest::recoverAgainAndAgain(const QString &road, bool quitWhileReplying)
{
    auto server = std::make_unique<LocalBackend>(kProcessAtOnce);
    QVERIFY(!server->url().isEmpty());
    const EndedMeeting ended = runAndEnd(*server, road, QStringLiteral("display"));
    qInfo().noquote() << ended.output.right(3000);
    QVERIFY2(ended.failure.isEmpty(), qPrintable(ended.failure));
    // Between the starts the keep waits here, as in the data folder of an app not running.
    QTemporaryDir between;
    const auto keepBetween = [&](const AppFixture &app) {
        const QString from = QDir(app.directory.filePath(QStringLiteral("audio_keep"))).filePath(ended.keepName);
        return !QFileInfo::exists(from) || QDir().rename(from, between.filePath(ended.keepName));
    };
    QVERIFY(QDir().rename(QDir(ended.keepRoot).filePath(ended.keepName), between.filePath(ended.keepName)));
    removeChildData(ended);

    // The first next start: the backend stores the update at once and holds back its reply.
    server->stop();
    QVERIFY(server->restart({QStringLiteral("--slow-live-meeting"), QStringLiteral("update=65000")}));
    {
        auto first = std::make_unique<AppFixture>(server->url());
        first->clock.set(QDateTime::currentDateTimeUtc());
        QVERIFY(signInThroughTheBrowser(*first, QString::fromLatin1(SignedInApp::kDemoUserEmail)));
        QVERIFY(handOverKeep(between.path(), *first, ended.keepName));
        if (quitWhileReplying) {
            Tasks::launch(QStringLiteral("Recovery"), first->keptSpeechRecovery.recoverAll());
            const QByteArray update = "PUT /meeting/live/" + ended.meetingId.toUtf8();
            QVERIFY2(QTest::qWaitFor([&] { return server->output().contains(update); }, 120000),
                     server->output().right(2000).constData());
            // The quit: the app's services go while the reply is on its way; its data folder stays.
            QVERIFY(keepBetween(*first));
            first.reset();
        } else {
            QVERIFY(TestTasks::run(first->keptSpeechRecovery.recoverAll(), std::chrono::seconds(180)).finished);
            QVERIFY(keepBetween(*first));
        }
    }

    // Two more starts, the backend answering at once again.
    server->stop();
    QVERIFY(server->restart(kProcessAtOnce));
    std::unique_ptr<AppFixture> again;
    for (int start = 0; start < 2; ++start) {
        again.reset(); // one app at a time: each registers the shared services
        again = std::make_unique<AppFixture>(server->url());
        again->clock.set(QDateTime::currentDateTimeUtc());
        QVERIFY(signInThroughTheBrowser(*again, QString::fromLatin1(SignedInApp::kDemoUserEmail)));
        QVERIFY(handOverKeep(between.path(), *again, ended.keepName));
        QVERIFY(TestTasks::run(again->keptSpeechRecovery.recoverAll(), std::chrono::seconds(120)).finished);
        QVERIFY(keepBetween(*again));
    }
    // Read as the user of the last start.
    const QString mismatch = storedMismatch(*server, ended);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

// In wall time, on a busy machine: the capture does not run for half a second as each sentence
// begins (its first words come late, all at once), before and during an outage; then the display
// goes. The next start stores every sentence once, by its speaker, within a tenth of a second of
// when it was said: the capture's own clock times the audio, live and kept alike, not the moment
// the machine got round to it.
void DisplayLossKeepTest::aKeptOutageOnABusyMachineKeepsWhenEachSentenceWasSaid()
{
    SignedInApp next(kProcessAtOnce);
    QVERIFY2(next.signedIn, next.server.output().constData());

    const EndedMeeting ended =
        endedAndHandedOver(next.server, QStringLiteral("busy"), QStringLiteral("display"), next.app);
    QVERIFY2(ended.failure.isEmpty(), qPrintable(ended.failure));
    QVERIFY(TestTasks::run(next.app.keptSpeechRecovery.recoverAll(), std::chrono::seconds(120)).finished);
    const QString mismatch = storedMismatch(next.server, ended, {}, 100);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

// In wall time: the customer and the user say a sentence each, recognised; the backend freezes
// (SIGSTOP: its sockets stay open and nothing answers), the customer says one more, which the
// stream keeps once it has seen the freeze, and Verbalo gets SIGTERM. The quit ends the process
// within its 8 s bound, every wait of it counted (the kept audio's, the last sync's that gets no
// answer, keeping the rest on disk); the next start, the backend running again, stores every
// sentence once, by its speaker, and the quit's time as the meeting's end.
void DisplayLossKeepTest::aQuitWithAFrozenBackendEndsWithinItsBound()
{
    SignedInApp next(kProcessAtOnce);
    QVERIFY2(next.signedIn, next.server.output().constData());

    const EndedMeeting ended =
        endedAndHandedOver(next.server, QStringLiteral("frozen"), QStringLiteral("quit"), next.app);
    next.server.resume();
    QVERIFY2(ended.failure.isEmpty(), qPrintable(ended.failure));
    QVERIFY2(ended.exitedAfterMs, "the child did not tell when its process ended");
    qInfo() << "the process ended" << *ended.exitedAfterMs << "ms after SIGTERM";
    QVERIFY2(*ended.exitedAfterMs < std::chrono::milliseconds(kQuitBound).count(),
             qPrintable(QString::number(*ended.exitedAfterMs)));

    QVERIFY(TestTasks::run(next.app.keptSpeechRecovery.recoverAll(), std::chrono::seconds(120)).finished);
    const std::optional<Meeting> stored = storedMeeting(next.server.url(), ended.meetingId);
    QVERIFY(stored);
    const QString mismatch = storedOnceEach(*stored, saidIn(ended));
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    qInfo().noquote() << "quit at" << ended.endedAt.toString(Qt::ISODateWithMs) << "stored end"
                      << stored->endTimestampUtc.toString(Qt::ISODateWithMs);
    QVERIFY2(std::abs(stored->endTimestampUtc.msecsTo(ended.endedAt)) < 1000,
             qPrintable(stored->endTimestampUtc.toString(Qt::ISODateWithMs)));
}

void DisplayLossKeepTest::aMeetingEndedWithoutItsEndEndsWhenItWasLastKnownAlive_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("display killed") << QStringLiteral("display");
    QTest::newRow("app killed") << QStringLiteral("app");
}

// In wall time: the customer and the user say a sentence each, the meeting goes on, silent, for 15 s,
// then the display goes or the app is killed. The next start stores each sentence once and, as the
// meeting's end, the last moment its journal noted it alive (at most 5 s before the kill), not its
// last line.
void DisplayLossKeepTest::aMeetingEndedWithoutItsEndEndsWhenItWasLastKnownAlive()
{
    QFETCH(QString, ending);
    SignedInApp next(kProcessAtOnce);
    QVERIFY2(next.signedIn, next.server.output().constData());
    const EndedMeeting ended = endedAndHandedOver(next.server, QStringLiteral("lingers"), ending, next.app);
    QVERIFY2(ended.failure.isEmpty(), qPrintable(ended.failure));
    QVERIFY(TestTasks::run(next.app.keptSpeechRecovery.recoverAll(), std::chrono::seconds(120)).finished);
    const std::optional<Meeting> stored = storedMeeting(next.server.url(), ended.meetingId);
    QVERIFY(stored);
    const QString mismatch = storedOnceEach(*stored, saidIn(ended));
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    const qint64 beforeTheEnd = stored->endTimestampUtc.msecsTo(ended.endedAt);
    qInfo().noquote() << "ended at" << ended.endedAt.toString(Qt::ISODateWithMs) << "stored end"
                      << stored->endTimestampUtc.toString(Qt::ISODateWithMs) << beforeTheEnd << "ms before";
    QVERIFY2(beforeTheEnd >= 0
                 && beforeTheEnd <= std::chrono::milliseconds(MeetingSessionManager::kAliveNoteInterval).count() + 500,
             qPrintable(stored->endTimestampUtc.toString(Qt::ISODateWithMs)));
}

// In wall time: a meeting's display is killed in an outage (its speech on disk); the next start
// finds the backend unreachable, so the sign-in kept cannot be checked and the sign-in screen
// offers "Try Again"; nothing is recovered meanwhile. Once the backend is back, "Try Again" restores
// the sign-in, and then the speech kept on disk is added to its meeting, every sentence once, and
// the meeting processed into notes, without waiting for another start.
void DisplayLossKeepTest::theKeepWaitsForTheSignInThatTryAgainRestores()
{
    SignedInApp next(kProcessAtOnce);
    QVERIFY2(next.signedIn, next.server.output().constData());
    RestartedApp restarted(next);
    AppFixture &app = restarted.app;
    const EndedMeeting ended =
        endedAndHandedOver(next.server, QStringLiteral("outage"), QStringLiteral("display"), app);
    QVERIFY2(ended.failure.isEmpty(), qPrintable(ended.failure));
    const QString keep = QDir(app.directory.filePath(QStringLiteral("audio_keep"))).filePath(ended.keepName);
    next.server.stop();

    // The start, as the app's main makes it.
    MainWindow window(app.context());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Tasks::launch(QStringLiteral("Start-up"),
                  runStartupTask(&app.authentication.manager, &app.keptSpeechRecovery, &app.meetingSessionManager));
    app.delay.elapse();
    QAbstractButton *retry = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] {
            retry = window.findChild<QAbstractButton *>(QStringLiteral("retrySignIn"));
            return retry && retry->isVisible();
        },
        10000));
    QVERIFY(QFileInfo::exists(keep));

    QVERIFY2(next.server.restart(kProcessAtOnce), next.server.output().right(2000).constData());
    QTest::mouseClick(retry, Qt::LeftButton);
    app.delay.elapse();
    QVERIFY2(QTest::qWaitFor([&] { return !QFileInfo::exists(keep); }, 120000), "the keep was not recovered");
    std::optional<Meeting> stored;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     stored = storedMeeting(next.server.url(), ended.meetingId);
                     return stored && !stored->meetingNotes.isEmpty();
                 },
                 30000),
             "the meeting was not processed");
    const QString mismatch = storedOnceEach(*stored, saidIn(ended));
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(app_images);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--meeting"))
        return runMeeting(arguments.at(2), arguments.at(3));
    DisplayLossKeepTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_display_loss_keep.moc"
