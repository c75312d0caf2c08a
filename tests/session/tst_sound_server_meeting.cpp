// A started meeting transcribed from the real sound server that scripts/test-services.sh starts:
// the capture the app makes records the speakers' monitor, the local backend recognises the
// speech, and what the other side said reaches the backend's live meeting as "Others".
#include "app/main_layout_view.h"
#include "live_meeting_support.h"
#include "platform/audio/pulse_audio_capture_backend.h"
#include "support/app_fixture.h"
#include "support/demo_sign_in.h"
#include "support/local_backend.h"
#include "support/private_sound_server.h"
#include "support/speech_audio.h"
#include "support/word_error_rate.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>

namespace {

constexpr auto kDemoUserEmail = "alex.morgan@northwind-analytics.example";

// The words of a transcript, lower case, without punctuation.
QStringList wordsOf(const QString &text)
{
    return text.toLower().split(QRegularExpression(QStringLiteral("[^a-z0-9']+")), Qt::SkipEmptyParts);
}

// Plays the raw 16 kHz mono speech of `file` with paplay to `target` (its --server and --device
// options); true once it has played all of it.
bool play(const QStringList &target, const QString &file)
{
    QProcess player;
    player.start(QStringLiteral("paplay"), target + QStringList{QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                                                                QStringLiteral("--channels=1"),
                                                                QStringLiteral("--rate=%1").arg(SpeechAudio::kSampleRate), file});
    if (!QTest::qWaitFor([&] { return player.state() == QProcess::NotRunning; }, 30000))
        return false;
    const bool played = player.exitStatus() == QProcess::NormalExit && player.exitCode() == 0;
    if (!played)
        qWarning() << "paplay:" << player.readAllStandardError();
    return played;
}

// The local backend recognising speech (no script) and the app signed in to it, capturing from
// the sound server this process reaches; start() clicks "Start Meeting".
struct SoundServerMeeting
{
    SoundServerMeeting()
        : server({QStringLiteral("--processing-delay"), QStringLiteral("0")})
        , app(server.url())
    {
        app.captureBackend = std::make_shared<PulseAudioCaptureBackend>();
        app.clock.set(QDateTime::currentDateTimeUtc());
    }

    // True once signed in and the meeting's live meeting exists and its transcription records.
    bool start()
    {
        if (server.url().isEmpty() || !signInThroughTheBrowser(app, QString::fromLatin1(kDemoUserEmail)))
            return false;
        layout.emplace(app.context());
        layout->show();
        return startTranscribedMeeting(app, *layout);
    }

    // What the backend stores of the meeting once the session's segments were sent; empty when
    // nothing is stored.
    QList<TranscriptItem> storedTranscript()
    {
        const std::shared_ptr<MeetingSession> session = app.meetingSessionManager.currentSession();
        sessionSyncTimer(app)->fire();
        if (!QTest::qWaitFor([&] { return !session->needsSync; }, 10000))
            return {};
        const std::optional<Meeting> stored = storedMeeting(server.url(), *session->serverMeetingId);
        return stored ? stored->transcript : QList<TranscriptItem>{};
    }

    LocalBackend server;
    AppFixture app;
    std::optional<MainLayoutView> layout;
};

} // namespace

class SoundServerMeetingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Q_INIT_RESOURCE(app_images); }
    void speechOnTheSpeakersReachesTheLiveMeetingAsOthers();
    void theCaptureComesBackAfterTheSoundServerRestarts();
};

void SoundServerMeetingTest::speechOnTheSpeakersReachesTheLiveMeetingAsOthers()
{
    const QString speakers = qEnvironmentVariable("VERBALO_TEST_SPEAKER_SINK");
    QVERIFY2(!speakers.isEmpty(), "run through scripts/test-services.sh, which starts the sound server");
    const QString sentence = QStringLiteral("we would like to schedule a meeting next week");
    const QStringList keyWords{QStringLiteral("schedule"), QStringLiteral("meeting"), QStringLiteral("next"),
                               QStringLiteral("week")};
    QTemporaryFile speech;
    QVERIFY(speech.open());
    const QByteArray spoken = SpeechAudio::speak(sentence);
    QVERIFY(!spoken.isEmpty());
    speech.write(SpeechAudio::silence(300) + spoken);
    speech.flush();

    // Recognition by the backend, not a script. "Start Meeting" starts the capture and the stream
    // once the live meeting exists.
    SoundServerMeeting meeting;
    QVERIFY2(meeting.start(), meeting.server.output().constData());
    AppFixture &app = meeting.app;
    const std::shared_ptr<MeetingSession> session = app.meetingSessionManager.currentSession();

    // The customer speaks through the speakers; the sink's monitor is the system audio, and the
    // silence after the sentence ends the turn.
    QVERIFY(play({QStringLiteral("--device=") + speakers}, speech.fileName()));
    QVERIFY(QTest::qWaitFor([&] { return !session->dynamicData.transcript.isEmpty(); }, 30000));

    // The session's segments reach the backend's live meeting at the next tick.
    const QList<TranscriptItem> stored = meeting.storedTranscript();
    QVERIFY(!stored.isEmpty());
    QString heard;
    for (const TranscriptItem &line : stored) {
        QCOMPARE(line.speaker, QStringLiteral("Others"));
        heard += line.text + QLatin1Char(' ');
    }

    // Recognised closely, not word for word.
    const QStringList words = wordsOf(heard);
    const qsizetype found = std::count_if(keyWords.begin(), keyWords.end(),
                                          [&](const QString &word) { return words.contains(word); });
    const QString report = QStringLiteral("heard \"%1\", word error rate %2")
                               .arg(heard.trimmed())
                               .arg(WordErrorRate::between(sentence, heard).rate(), 0, 'f', 2);
    QVERIFY2(found >= keyWords.size() - 1, qPrintable(report));
    qInfo().noquote() << report;

    QVERIFY(TestTasks::run(app.activeMeetingCoordinator.endMeeting(false)).finished);
    QVERIFY(!app.meetingTranscriptions.running());
}

// The sound server dies in the middle of a meeting: the pill shows it within a second, the capture
// starts again by itself once the server is back, and what is said afterwards reaches the backend.
void SoundServerMeetingTest::theCaptureComesBackAfterTheSoundServerRestarts()
{
    PrivateSoundServer sound;
    QVERIFY2(sound.start(), sound.output().constData());
    QTemporaryFile speech;
    QVERIFY(speech.open());
    speech.write(SpeechAudio::silence(300) + SpeechAudio::speak(QStringLiteral("please call me tomorrow morning"))
                 + SpeechAudio::silence(1500));
    speech.flush();

    SoundServerMeeting meeting;
    QVERIFY2(meeting.start(), meeting.server.output().constData());
    AppFixture &app = meeting.app;
    const std::shared_ptr<MeetingSession> session = app.meetingSessionManager.currentSession();
    auto *transcription = qobject_cast<MeetingTranscriptionViewModel *>(app.meetingTranscriptions.running());
    QVERIFY(transcription && transcription->connectionStatus() == QLatin1String("Connected"));

    QElapsedTimer sinceTheCrash;
    sound.kill();
    sinceTheCrash.start();
    QVERIFY(QTest::qWaitFor([&] { return transcription->connectionStatus() == QLatin1String("Disconnected"); }, 5000));
    QVERIFY2(sinceTheCrash.elapsed() < 1000, qPrintable(QString::number(sinceTheCrash.elapsed())));
    QVERIFY(transcription->hasFailed());

    QVERIFY2(sound.start(), sound.output().constData());
    QVERIFY(QTest::qWaitFor([&] { return transcription->connectionStatus() == QLatin1String("Connected"); }, 20000));
    QVERIFY(play({QStringLiteral("--server=") + sound.address(),
                  QStringLiteral("--device=") + QLatin1String(PrivateSoundServer::kSpeakers)},
                 speech.fileName()));
    QVERIFY(QTest::qWaitFor([&] { return !session->dynamicData.transcript.isEmpty(); }, 30000));

    QString heard;
    for (const TranscriptItem &line : meeting.storedTranscript())
        heard += line.text + QLatin1Char(' ');
    const QStringList words = wordsOf(heard);
    QVERIFY2(words.contains(QStringLiteral("tomorrow")) || words.contains(QStringLiteral("morning")), qPrintable(heard));
    QVERIFY(TestTasks::run(app.activeMeetingCoordinator.endMeeting(false)).finished);
}

QTEST_MAIN(SoundServerMeetingTest)
#include "tst_sound_server_meeting.moc"
