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
#include "app/speech_kept_at_session_end.h"
#include "core/tasks.h"
#include "live_meeting_support.h"
#include "support/demo_sign_in.h"
#include "support/ends_with_the_test.h"
#include "support/speech_audio.h"
#include "support/speech_player.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <iostream>
#include <memory>

namespace {

struct Sentence
{
    QString name; // what the child tells its time under
    QString words;
    AudioStreamKind stream;
    QString speaker;
};

const Sentence kOffer{QStringLiteral("OFFER"), QStringLiteral("we can offer a discount on the annual plan"),
                      AudioStreamKind::systemAudio, QStringLiteral("Others")};
const Sentence kProposal{QStringLiteral("PROPOSAL"), QStringLiteral("please send me the updated proposal by friday"),
                         AudioStreamKind::microphone, QStringLiteral("You")};
const Sentence kCall{QStringLiteral("CALL"), QStringLiteral("please call me tomorrow morning"),
                     AudioStreamKind::systemAudio, QStringLiteral("Others")};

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

// Plays the sentences one after the other, each after a pause, and tells when each was said;
// true once the transcription has all of them as finished lines.
bool say(AppFixture &app, MeetingTranscriptionViewModel &transcription, const QList<Sentence> &sentences,
         bool recognised)
{
    QList<SpeechPlayer::Part> parts;
    QList<QPair<QString, qint64>> offsets; // each sentence's start from the first part's, in ms
    qint64 offset = 0;
    for (const Sentence &sentence : sentences) {
        const QByteArray speech = SpeechAudio::trimmed(SpeechAudio::speak(sentence.words));
        offset += 500;
        offsets.append({sentence.name, offset});
        parts.append({sentence.stream, SpeechAudio::silence(500) + speech + SpeechAudio::silence(1500)});
        offset += speech.size() / 32 + 1500;
    }
    const QDateTime started = QDateTime::currentDateTimeUtc();
    SpeechPlayer player(*app.soundServer, parts);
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
// once the test has stopped the backend. Then it runs until it is ended.
int runMeeting(const QString &url, const QString &road)
{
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
    if (!say(app, *transcription, {kOffer, kProposal}, true))
        return 4;
    tell(QStringLiteral("HEARD"), QStringLiteral("2"));
    if (road == QLatin1String("outage")) {
        if (!QTest::qWaitFor([&] { return transcription->connectionStatus() == QLatin1String("Disconnected"); }, 30000))
            return 5;
        if (!say(app, *transcription, {kCall}, false))
            return 6;
        tell(QStringLiteral("SAID"), QStringLiteral("1"));
    }
    return QCoreApplication::exec(); // until it is ended
}

// A meeting run to its end in a child: the speech it kept, where a next start finds it.
struct EndedMeeting
{
    QString meetingId;
    QString keepRoot;                // the child's keeps
    QString keepName;                // the meeting's keep folder there
    QMap<QString, QDateTime> saidAt; // by sentence name
    QByteArray output;
    QString failure; // empty when the meeting ran as asked
};

// Runs the child's meeting on the road ("up" or "outage": the backend killed after the first two
// sentences, and started again once the child has ended), then ends it as `ending` says: "display"
// kills its X server, "app" kills the child.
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
    if (road == QLatin1String("outage")) {
        server.kill();
        if (!waitFor(QStringLiteral("SAID")))
            return ended;
    }
    if (ending == QLatin1String("display"))
        display.kill();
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
    if (road == QLatin1String("outage") && !server.restart())
        ended.failure = QStringLiteral("the backend did not start again");
    ended.meetingId = told.value(QStringLiteral("MEETING"));
    ended.keepRoot = told.value(QStringLiteral("KEEP"));
    ended.keepName = told.value(QStringLiteral("KEEPNAME"));
    for (const Sentence &sentence : {kOffer, kProposal, kCall}) {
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

// The sentences the child said and when, each to be stored unless it is one the run loses.
QList<SaidSentence> saidIn(const EndedMeeting &ended, const QStringList &lost = {})
{
    QList<SaidSentence> said;
    for (const Sentence &sentence : {kOffer, kProposal, kCall}) {
        if (ended.saidAt.contains(sentence.name))
            said.append(
                {sentence.words, sentence.speaker, ended.saidAt.value(sentence.name),
                 lost.contains(sentence.name) ? SaidSentence::Stored::onceOrLost : SaidSentence::Stored::once});
    }
    return said;
}

// Each sentence of the meeting as the backend stores it: see storedOnceEach.
QString storedMismatch(const LocalBackend &server, const EndedMeeting &ended, const QStringList &lost = {})
{
    const std::optional<Meeting> stored = storedMeeting(server.url(), ended.meetingId);
    return stored ? storedOnceEach(*stored, saidIn(ended, lost)) : QStringLiteral("the meeting cannot be read");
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

    const EndedMeeting ended = runAndEnd(next.server, road, ending);
    qInfo().noquote() << ended.output.right(3000);
    QVERIFY2(ended.failure.isEmpty(), qPrintable(ended.failure));

    // The next start, with the same data folder, the backend up; then one more.
    QVERIFY(handOverKeep(ended.keepRoot, next.app, ended.keepName));
    removeChildData(ended);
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
    auto server = std::make_unique<LocalBackend>(kProcessAtOnce);
    QVERIFY(!server->url().isEmpty());
    const EndedMeeting ended = runAndEnd(*server, QStringLiteral("outage"), QStringLiteral("display"));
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
