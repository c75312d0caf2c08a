// In wall time: the display goes away under a meeting (its X server killed, as when the desktop
// session ends without a logout), during a backend outage in which the customer said a
// sentence. Qt's X11 plugin then ends Verbalo with exit(1): the quit never runs, but the handler
// exit() runs keeps the speech on disk, and the next start adds the sentence to the meeting's
// stored transcript with its speaker and the time it was said.
//
// The meeting runs in a child process (this program with --meeting) on an X server of the test's
// own, so that killing it ends only the child; the test, the backend and the next start's
// recovery run here.
#include "app/main_layout_view.h"
#include "app/speech_kept_at_session_end.h"
#include "live_meeting_support.h"
#include "support/demo_sign_in.h"
#include "support/ends_with_the_test.h"
#include "support/speech_audio.h"
#include "support/speech_player.h"
#include "transcription/audio_keep.h"

#include <QDir>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <iostream>

namespace {

const QString kSentence = QStringLiteral("please call me tomorrow morning");
const QStringList kProcessAtOnce{QStringLiteral("--processing-delay"), QStringLiteral("0")};

// What the child tells the test, one "@@ NAME VALUE" line each.
void tell(const QString &name, const QString &value)
{
    std::cout << "@@ " << qPrintable(name) << ' ' << qPrintable(value) << std::endl;
}

// The child: signs in to the backend at `url`, starts a transcribed meeting, and once the backend
// is gone has the customer say the sentence; then runs until the display goes.
int runMeeting(const QString &url)
{
    AppFixture app(url);
    app.clock.set(QDateTime::currentDateTimeUtc());
    if (!signInThroughTheBrowser(app, QString::fromLatin1(SignedInApp::kDemoUserEmail)))
        return 2;
    const SpeechKeptAtSessionEnd keptAtSessionEnd(app.meetingOverlayController);
    MainLayoutView layout(app.context());
    layout.show();
    if (!startTranscribedMeeting(app, layout))
        return 3;
    auto *transcription =
        qobject_cast<MeetingTranscriptionViewModel *>(app.meetingOverlayController.transcriptionViewModel());
    tell(QStringLiteral("KEEP"), app.directory.filePath(QStringLiteral("audio_keep")));
    tell(QStringLiteral("MEETING"), *app.meetingSessionManager.currentSession()->serverMeetingId);
    if (!QTest::qWaitFor([&] { return transcription->connectionStatus() == QLatin1String("Disconnected"); }, 30000))
        return 4;
    const QByteArray sentence = SpeechAudio::trimmed(SpeechAudio::speak(kSentence));
    SpeechPlayer player(
        *app.soundServer,
        {{AudioStreamKind::systemAudio, SpeechAudio::silence(300) + sentence + SpeechAudio::silence(1500)}});
    if (!QTest::qWaitFor([&] { return player.isDone(); }, 30000))
        return 5;
    tell(QStringLiteral("SAID"),
         QDateTime::currentDateTimeUtc().addMSecs(-(sentence.size() / 32 + 1500)).toString(Qt::ISODateWithMs));
    return QCoreApplication::exec(); // until the display goes
}

} // namespace

class DisplayLossKeepTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theSpeechOfAMeetingWhoseDisplayWentIsStoredAtTheNextStart();
};

void DisplayLossKeepTest::theSpeechOfAMeetingWhoseDisplayWentIsStoredAtTheNextStart()
{
    SignedInApp next(kProcessAtOnce);
    QVERIFY2(next.signedIn, next.server.output().constData());
    LocalBackend &server = next.server;

    // A display of the child's own, which never resets: a reset, when its last client leaves,
    // drops a client still setting up its connection.
    QProcess display;
    endsWithTheTest(display);
    display.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"), QStringLiteral("-screen"),
                   QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QVERIFY(display.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return display.canReadLine(); }, 20000));
    const QString displayName = QLatin1Char(':') + QString::fromLatin1(display.readLine()).trimmed();

    QProcess meeting;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), displayName);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    meeting.setProcessEnvironment(environment);
    meeting.setProcessChannelMode(QProcess::MergedChannels);
    QMap<QString, QString> told;
    QByteArray meetingOutput;
    const auto hasTold = [&](const QString &name) {
        while (meeting.canReadLine()) {
            const QByteArray line = meeting.readLine();
            meetingOutput += line;
            if (line.startsWith("@@ ")) {
                const QList<QByteArray> parts = line.trimmed().split(' ');
                told.insert(QString::fromUtf8(parts.value(1)), QString::fromUtf8(parts.value(2)));
            }
        }
        return told.contains(name);
    };
    meeting.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--meeting"), server.url()});
    QVERIFY2(QTest::qWaitFor([&] { return hasTold(QStringLiteral("MEETING")); }, 60000), meetingOutput.constData());
    const QString meetingId = told.value(QStringLiteral("MEETING"));

    // The backend dies; the customer speaks; the display goes.
    server.kill();
    QVERIFY2(QTest::qWaitFor([&] { return hasTold(QStringLiteral("SAID")); }, 60000), meetingOutput.constData());
    const QDateTime saidAt = QDateTime::fromString(told.value(QStringLiteral("SAID")), Qt::ISODateWithMs);
    display.kill();
    QVERIFY(meeting.waitForFinished(20000));
    hasTold(QString());
    meetingOutput += meeting.readAll();
    qInfo().noquote() << meetingOutput.right(3000);
    QCOMPARE(meeting.exitStatus(), QProcess::NormalExit);
    QCOMPARE(meeting.exitCode(), 1); // Qt's exit(1), not a quit
    const AudioKeep kept(told.value(QStringLiteral("KEEP")), meetingId);
    QVERIFY2(kept.exists(), "nothing was kept on disk when the display went");

    // The next start, with the same data folder: the keep is there, the backend is back.
    const QString keepRoot = next.app.directory.filePath(QStringLiteral("audio_keep"));
    QVERIFY(QDir().mkpath(keepRoot));
    QVERIFY(QDir().rename(kept.directory(), QDir(keepRoot).filePath(meetingId)));
    QVERIFY2(server.restart(), server.output().right(2000).constData());
    QVERIFY(TestTasks::run(next.app.keptSpeechRecovery.recoverAll(), std::chrono::seconds(120)).finished);
    QVERIFY(!AudioKeep(keepRoot, meetingId).exists());
    const std::optional<Meeting> stored = storedMeeting(server.url(), meetingId);
    QVERIFY(stored);
    const TranscriptItem *found = nullptr;
    QStringList lines;
    for (const TranscriptItem &line : stored->transcript) {
        lines.append(line.speaker + QLatin1Char(':') + line.text);
        if (line.text.toLower().contains(QStringLiteral("tomorrow")))
            found = &line;
    }
    QVERIFY2(found, qPrintable(lines.join(QStringLiteral(" / "))));
    qInfo().noquote() << QStringLiteral("| %1 | said %2 | stored \"%3\" | %4 | offset %5 s |")
                             .arg(kSentence, saidAt.toString(Qt::ISODateWithMs), found->text, found->speaker,
                                  QString::number(double(stored->startTimestampUtc.msecsTo(found->timestamp)) / 1000.0,
                                                  'f', 1));
    QCOMPARE(found->speaker, QStringLiteral("Others"));
    QVERIFY2(qAbs(found->timestamp.msecsTo(saidAt)) < 1500, qPrintable(found->timestamp.toString(Qt::ISODateWithMs)));
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(app_images);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--meeting"))
        return runMeeting(arguments.at(2));
    DisplayLossKeepTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_display_loss_keep.moc"
