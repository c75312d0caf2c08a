// The next start's recovery of speech kept on disk: the keep's audio goes to the transcription,
// its lines join the meeting's stored transcript in time order, and the keep goes; a keep whose
// transcription or update may work later stays, one whose meeting is gone goes with a line.
#include "session/kept_speech_recovery.h"
#include "session/transcript_journal.h"
#include "session/unfinished_meetings.h"
#include "support/fake_delay.h"
#include "support/fake_meetings_client.h"
#include "support/session_doubles.h"
#include "support/shared_fake_clock.h"
#include "support/task_runner.h"
#include "transcription/audio_keep.h"
#include "transcription/fake_stream_peer.h"
#include "transcription/kept_audio_transcription.h"
#include "transcription/meeting_transcription_chain.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace {

const QDateTime kStart = QDateTime(QDate(2026, 3, 2), QTime(10, 0), QTimeZone::utc());

TranscriptSegment line(const QString &speaker, const QString &text, qint64 atMs)
{
    TranscriptSegment segment;
    segment.speaker = speaker;
    segment.text = text;
    segment.timestamp = kStart.addMSecs(atMs);
    segment.isPartial = false;
    segment.isFormatted = true;
    segment.endOfTurn = true;
    return segment;
}

// A transcription that hands back `lines` (none: it fails) and records the audio it was given.
struct FakeTranscription
{
    std::optional<QList<TranscriptSegment>> lines;
    QList<QList<AudioChunk>> given;

    KeptSpeechRecovery::Transcribe function()
    {
        return [this](KeptAudioReader audio) -> QCoro::Task<std::optional<QList<TranscriptSegment>>> {
            given.append(audio.next(audio.totalBytes()));
            return answer(lines);
        };
    }
    static QCoro::Task<std::optional<QList<TranscriptSegment>>> answer(std::optional<QList<TranscriptSegment>> lines)
    {
        co_return lines;
    }
};

// The live meetings as the recovery sees them: the keeps of this run's, and the notes asked for.
struct RecordingLiveMeetings final : UnfinishedMeetings
{
    bool holdsKeep(const QString &keepName) const override { return ownKeeps.contains(keepName); }
    QCoro::Task<void> processRecoveredMeeting(QString meetingId) override
    {
        processed.append(meetingId);
        co_return;
    }

    QStringList ownKeeps;
    QStringList processed;
};

} // namespace

class KeptSpeechRecoveryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theKeptLinesJoinTheStoredTranscript_data()
    {
        QTest::addColumn<bool>("transcribed");
        QTest::addColumn<std::optional<int>>("fetchFailure"); // HTTP status of a failed read
        QTest::addColumn<bool>("updated");
        QTest::addColumn<bool>("keepStays");
        QTest::newRow("added, then removed") << true << std::optional<int>() << true << false;
        QTest::newRow("transcription failed: tried at the next start")
            << false << std::optional<int>() << false << true;
        QTest::newRow("backend unavailable: tried at the next start")
            << true << std::optional<int>(503) << false << true;
        QTest::newRow("meeting gone: dropped") << true << std::optional<int>(404) << false << false;
    }
    void theKeptLinesJoinTheStoredTranscript()
    {
        QFETCH(bool, transcribed);
        QFETCH(std::optional<int>, fetchFailure);
        QFETCH(bool, updated);
        QFETCH(bool, keepStays);
        QTemporaryDir root;
        AudioKeep keep(root.path(), QStringLiteral("live-7"));
        const QList<AudioChunk> kept{{QByteArray(1600, 3), AudioSource::systemAudio, kStart.addMSecs(20'050)},
                                     {QByteArray(1600, 4), AudioSource::systemAudio, kStart.addMSecs(20'100)}};
        QVERIFY(keep.append(kept));
        FakeTranscription transcription;
        if (transcribed)
            transcription.lines = QList<TranscriptSegment>{
                line(QStringLiteral("Others"), QStringLiteral("Send the proposal by Friday."), 20'000)};
        FakeMeetingsClient meetings;
        FakeMeetingTrackingAPI tracking;
        KeptSpeechRecovery recovery(root.path(), meetings, tracking, transcription.function());

        QCoro::Task<void> recovering = recovery.recoverAll();
        QCOMPARE(transcription.given.size(), 1);
        QCOMPARE(transcription.given.first().size(), kept.size());
        QCOMPARE(transcription.given.first().last().data, kept.last().data);
        if (transcribed) {
            QTRY_COMPARE(meetings.meetingCalls.size(), 1);
            QCOMPARE(meetings.meetingCalls.first().meetingId, QStringLiteral("live-7"));
            if (fetchFailure) {
                meetings.meetingCalls.first().reply.fail(*fetchFailure >= 500
                                                             ? APIError::serverError(*fetchFailure, QString())
                                                             : APIError::clientError(*fetchFailure, QString()));
            } else {
                Meeting stored;
                stored.endTimestampUtc = kStart.addSecs(60);
                for (const TranscriptSegment &said :
                     {line(QStringLiteral("You"), QStringLiteral("Hello."), 1'000),
                      line(QStringLiteral("You"), QStringLiteral("Any questions?"), 40'000)})
                    stored.transcript.append(
                        TranscriptItem{QUuid::createUuid(), said.speaker, said.text, said.timestamp});
                meetings.meetingCalls.first().reply.answer(stored);
            }
        }
        QVERIFY(TestTasks::run(std::move(recovering)).finished);

        const QList<FakeMeetingTrackingAPI::Call> updates = tracking.callsOf(FakeMeetingTrackingAPI::Kind::update);
        QCOMPARE(updates.size(), updated ? 1 : 0);
        if (updated) {
            QStringList texts;
            for (const TranscriptSegment &said : updates.first().transcript)
                texts.append(said.speaker + QLatin1Char(':') + said.text);
            QCOMPARE(texts,
                     QStringList({QStringLiteral("You:Hello."), QStringLiteral("Others:Send the proposal by Friday."),
                                  QStringLiteral("You:Any questions?")}));
            QCOMPARE(tracking.updatesEndedAt.first(), std::optional(kStart.addSecs(60)));
        }
        QCOMPARE(keep.exists(), keepStays);
        QCOMPARE(AudioKeep::all(root.path()).size(), keepStays ? 1 : 0);
    }

    // The lines a run wrote to the meeting's journal go to the meeting with the kept audio's, and the
    // end the user asked for with them; lines stored already (a recovery that ran before and
    // whose reply never came) are not added again, and nothing is sent when all are stored. A
    // record torn by a crash is skipped.
    void theJournalsLinesAreAddedOnce_data()
    {
        QTest::addColumn<QStringList>("stored"); // "speaker:text@ms"
        QTest::addColumn<bool>("endStored");     // the stored end is the journal's
        QTest::addColumn<QStringList>("sent");   // the update's transcript; empty: no update
        const QStringList all{
            QStringLiteral("You:Hello.@1000"), QStringLiteral("Others:Send the proposal by Friday.@20000"),
            QStringLiteral("You:Any questions?@40000"), QStringLiteral("Others:Call me tomorrow.@50000")};
        QTest::newRow("none stored") << QStringList{all.at(0)} << false << all;
        QTest::newRow("the journal's stored, not the kept audio's")
            << QStringList{all.at(0), all.at(2)} << false << all;
        QTest::newRow("all stored by an earlier recovery, the end too") << all << true << QStringList();
        QTest::newRow("all stored, the end not") << all << false << all;
        // The kept audio recognised again by another stream: its turn a little later, its words alike.
        QTest::newRow("stored from another recognition")
            << QStringList{all.at(0), all.at(2), QStringLiteral("Others:Send the proposal by friday@20300"),
                           QStringLiteral("Others:Call me tomorrow.@50000")}
            << true << QStringList();
    }
    void theJournalsLinesAreAddedOnce()
    {
        QFETCH(QStringList, stored);
        QFETCH(bool, endStored);
        QFETCH(QStringList, sent);
        const auto parse = [](const QString &text) {
            const qsizetype colon = text.indexOf(QLatin1Char(':'));
            const qsizetype at = text.lastIndexOf(QLatin1Char('@'));
            return line(text.left(colon), text.mid(colon + 1, at - colon - 1), text.mid(at + 1).toLongLong());
        };
        QTemporaryDir root;
        AudioKeep keep(root.path(), QStringLiteral("live-7"));
        QVERIFY(keep.append({{QByteArray(1600, 3), AudioSource::systemAudio, kStart.addMSecs(20'050)}}));
        TranscriptJournal journal(keep.directory());
        QVERIFY(journal.append(parse(QStringLiteral("You:Any questions?@40000"))));
        QVERIFY(journal.append(parse(QStringLiteral("Others:Call me tomorrow.@50000"))));
        const QDateTime ended = kStart.addSecs(70);
        QVERIFY(journal.appendEnd(ended));
        // The user's alone, as the kept audio.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther;
        QCOMPARE(QFile::permissions(journal.path()) & others, QFileDevice::Permissions());
        {
            QFile torn(journal.path());
            QVERIFY(torn.open(QIODevice::Append));
            torn.write("{\"speaker\":\"You\",\"text\":\"And one mo");
        }
        FakeTranscription transcription;
        transcription.lines =
            QList<TranscriptSegment>{parse(QStringLiteral("Others:Send the proposal by Friday.@20000"))};
        FakeMeetingsClient meetings;
        FakeMeetingTrackingAPI tracking;
        KeptSpeechRecovery recovery(root.path(), meetings, tracking, transcription.function());

        QCoro::Task<void> recovering = recovery.recoverAll();
        QTRY_COMPARE(meetings.meetingCalls.size(), 1);
        Meeting meeting;
        meeting.endTimestampUtc = endStored ? ended : kStart.addSecs(50);
        for (const QString &text : stored) {
            const TranscriptSegment said = parse(text);
            meeting.transcript.append(TranscriptItem{QUuid::createUuid(), said.speaker, said.text, said.timestamp});
        }
        meetings.meetingCalls.first().reply.answer(meeting);
        QVERIFY(TestTasks::run(std::move(recovering)).finished);

        const QList<FakeMeetingTrackingAPI::Call> updates = tracking.callsOf(FakeMeetingTrackingAPI::Kind::update);
        QCOMPARE(updates.size(), sent.isEmpty() ? 0 : 1);
        if (!sent.isEmpty()) {
            QStringList texts;
            for (const TranscriptSegment &said : updates.first().transcript)
                texts.append(
                    QStringLiteral("%1:%2@%3").arg(said.speaker, said.text).arg(kStart.msecsTo(said.timestamp)));
            QCOMPARE(texts, sent);
            QCOMPARE(tracking.updatesEndedAt.first(), std::optional(ended));
        }
        QVERIFY(!QFileInfo::exists(keep.directory()));
    }

    // The keep's stream took all of it, but "Termination" never came: its last turns may be
    // missing, so the keep stays for the next start.
    void aKeepWhoseStreamNeverSaidItRecognisedAllStays()
    {
        QTemporaryDir root;
        AudioKeep keep(root.path(), QStringLiteral("live-7"));
        QVERIFY(keep.append({{QByteArray(1600, 3), AudioSource::systemAudio, kStart.addMSecs(20'050)},
                             {QByteArray(1600, 4), AudioSource::systemAudio, kStart.addMSecs(20'100)}}));
        FakeStreamPeer peer; // never answers "Terminate"
        auto delay = std::make_shared<FakeDelay>();
        MeetingTranscriptionSettings settings;
        settings.streamingBaseURL = peer.baseURL();
        settings.fetchKey = []() -> QCoro::Task<QString> { co_return QStringLiteral("key"); };
        settings.clock = std::make_shared<SharedFakeClock>();
        settings.delay = delay;
        FakeMeetingsClient meetings;
        FakeMeetingTrackingAPI tracking;
        KeptSpeechRecovery recovery(root.path(), meetings, tracking, [settings](KeptAudioReader audio) {
            return transcribeKeptAudio(std::move(audio), settings);
        });

        QCoro::Task<void> recovering = recovery.recoverAll();
        QVERIFY(QTest::qWaitFor([&] { return peer.isClientConnected(); }));
        peer.sendBegin();
        QVERIFY(QTest::qWaitFor([&] { return peer.binary.size() == 2; }));
        peer.send(QStringLiteral(R"({"type":"Turn","transcript":"Send the proposal.","end_of_turn":true,)"
                                 R"("turn_is_formatted":true,"words":[{"text":"send","start":10,"end":60}]})"));
        QVERIFY(QTest::qWaitFor([&] { return peer.texts.contains(QStringLiteral(R"({"type":"Terminate"})")); }));
        delay->elapse(); // the wait for "Termination" runs out
        QVERIFY(QTest::qWaitFor([&] { return peer.closeCodes.size() == 1; }));
        QVERIFY(TestTasks::run(std::move(recovering)).finished);

        QVERIFY(meetings.meetingCalls.isEmpty());
        QVERIFY(tracking.callsOf(FakeMeetingTrackingAPI::Kind::update).isEmpty());
        QVERIFY(keep.exists());
        QCOMPARE(AudioKeep::all(root.path()).size(), 1);
    }

    // A meeting kept by its journal under its local identity: one its run never got created on the
    // backend is created from what the journal says it is (once: its identifier goes to the journal,
    // so a recovery that runs again after the update failed adds to the same meeting); one its run
    // created is the journal's identifier. Its lines and its end are added and its notes asked for,
    // then the keep goes. A keep of a meeting of this run is left alone.
    void aMeetingKeptByItsJournalIsCreatedFilledAndProcessed_data()
    {
        QTest::addColumn<bool>("createdByItsRun");
        QTest::newRow("never created") << false;
        QTest::newRow("created by its run") << true;
    }
    void aMeetingKeptByItsJournalIsCreatedFilledAndProcessed()
    {
        using Kind = FakeMeetingTrackingAPI::Kind;
        QFETCH(bool, createdByItsRun);
        QTemporaryDir root;
        const AudioKeep keep(root.path(), QStringLiteral("6F9619FF-8B86-D011-B42D-00CF4FC964FF"));
        TranscriptJournal journal(keep.directory());
        const LiveMeetingMetadata meeting{QStringLiteral("event-3"), kStart, MeetingPlatform::zoom,
                                          QStringLiteral("Acme weekly")};
        QVERIFY(journal.appendMeeting(meeting));
        if (createdByItsRun)
            QVERIFY(journal.appendMeetingId(QStringLiteral("live-9")));
        QVERIFY(journal.append(line(QStringLiteral("Others"), QStringLiteral("Send the proposal by Friday."), 20'000)));
        const QDateTime ended = kStart.addSecs(90);
        QVERIFY(journal.appendEnd(ended));
        const AudioKeep ownKeep(root.path(), QStringLiteral("0A0A0A0A-8B86-D011-B42D-00CF4FC964FF"));
        QVERIFY(TranscriptJournal(ownKeep.directory()).appendMeeting(meeting));
        FakeMeetingsClient meetings;
        FakeMeetingTrackingAPI tracking;
        tracking.nextMeetingId = QStringLiteral("live-12");
        RecordingLiveMeetings live;
        live.ownKeeps = {ownKeep.meetingId()};
        FakeTranscription transcription;
        KeptSpeechRecovery recovery(root.path(), meetings, tracking, transcription.function(), &live);
        const QString meetingId = createdByItsRun ? QStringLiteral("live-9") : QStringLiteral("live-12");

        // The first start: the update meets a busy backend.
        tracking.failWith(Kind::update, APIError::serverError(503, QStringLiteral("busy")));
        QCoro::Task<void> first = recovery.recoverAll();
        QTRY_COMPARE(meetings.meetingCalls.size(), 1);
        QCOMPARE(meetings.meetingCalls.at(0).meetingId, meetingId);
        meetings.meetingCalls[0].reply.answer(Meeting());
        QVERIFY(TestTasks::run(std::move(first)).finished);
        QVERIFY(live.processed.isEmpty());
        QCOMPARE(TranscriptJournal(keep.directory()).read().meetingId, std::optional(meetingId));

        // The next: the same meeting gets the line and the end, then its notes are asked for.
        tracking.failWith(Kind::update, std::nullopt);
        QCoro::Task<void> next = recovery.recoverAll();
        QTRY_COMPARE(meetings.meetingCalls.size(), 2);
        QCOMPARE(meetings.meetingCalls.at(1).meetingId, meetingId);
        meetings.meetingCalls[1].reply.answer(Meeting());
        QVERIFY(TestTasks::run(std::move(next)).finished);

        QCOMPARE(tracking.callsOf(Kind::create).size(), createdByItsRun ? 0 : 1);
        if (!createdByItsRun) {
            QCOMPARE(tracking.createdWith.first().calendarEventId, meeting.calendarEventId);
            QCOMPARE(tracking.createdWith.first().startedDateTimeUtc, kStart);
            QCOMPARE(tracking.createdWith.first().meetingApplication, MeetingPlatform::zoom);
            QCOMPARE(tracking.createdWith.first().meetingTitleOrId, meeting.meetingTitleOrId);
        }
        const QList<FakeMeetingTrackingAPI::Call> updates = tracking.callsOf(Kind::update);
        QCOMPARE(updates.size(), 2);
        QCOMPARE(updates.last().meetingId, meetingId);
        QCOMPARE(updates.last().transcript.size(), 1);
        QCOMPARE(updates.last().transcript.first().text, QStringLiteral("Send the proposal by Friday."));
        QCOMPARE(tracking.updatesEndedAt.last(), std::optional(ended));
        QCOMPARE(live.processed, QStringList{meetingId});
        QVERIFY(!QFileInfo::exists(keep.directory()));
        QVERIFY(TranscriptJournal(ownKeep.directory()).exists());
    }
};

QTEST_GUILESS_MAIN(KeptSpeechRecoveryTest)
#include "tst_kept_speech_recovery.moc"
