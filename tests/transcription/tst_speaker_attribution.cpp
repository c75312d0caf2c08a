/*
 * Tests who a transcript turn is attributed to and which turns are published as segments.
 * AudioSourceTracker labels a moment from timestamped source events. StreamAudioLog keeps a
 * bounded stretch of each stream's audio chunks with their sources. From that log it answers which
 * source a span of stream time was heard in, splits finished turns between speakers through
 * TurnSpeakers, counts unrecognised sound it drops and gives back audio past the last confirmed
 * turn. The later cases feed raw JSON turn messages into an AssemblyAIStreamingClient and watch
 * the segments its AssemblyAIService publishes. Every time is an offset from one fixed instant, so
 * each row traces to exact numbers.
 */
#include "platform/clock/clock.h"
#include "platform/clock/delay.h"
#include "support/diagnostic_capture.h"
#include "support/fake_clock.h"
#include "support/fake_delay.h"
#include "transcription/assembly_ai_service.h"
#include "transcription/assembly_ai_streaming_client.h"
#include "transcription/audio_source_tracker.h"
#include "transcription/stream_audio_log.h"
#include "transcription/turn_speakers.h"
#include "transcription/web_socket_client.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A fixed UTC instant, so that every timestamp the tests build is reproducible.
const QDateTime kStart = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

// Converts seconds after kStart to a timestamp; the cast to qint64 truncates any fraction of a
// millisecond.
QDateTime at(double seconds)
{
    return kStart.addMSecs(qint64(seconds * 1000));
}

// One chunk handed to a stream, or a new stream when `ms` is 0.
struct Sent
{
    AudioSource source;
    // Length of the chunk in milliseconds; the tests turn it into ms * 32 bytes of zeros, so 1000
    // ms is 32'000 bytes.
    int ms;
};

// A run of tracker events from one source, one every 50 ms from `from` to `to` inclusive.
struct Recorded
{
    AudioSource source;
    double from; // seconds
    double to;   // seconds, inclusive, one event every 50 ms
};

} // namespace

// QTest::addColumn and QFETCH need these list types registered as metatypes.
Q_DECLARE_METATYPE(QList<Recorded>)
Q_DECLARE_METATYPE(QList<Sent>)
Q_DECLARE_METATYPE(QList<AssemblyAIStreamingMessage::Word>)

// Who a turn is attributed to, and which turns become segments.
class SpeakerAttributionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void labelsTheSourceOfTwoSecondsAgo_data()
    {
        QTest::addColumn<QList<Recorded>>("recorded");
        QTest::addColumn<double>("turnAt");
        QTest::addColumn<QString>("speaker");

        // With no events at all the label falls back to Others.
        QTest::newRow("nothing recorded") << QList<Recorded>{} << 0.0 << QStringLiteral("Others");
        // The turn at 10.0 s looks back to 8.0 s, which lies in the microphone run (0 to 9 s), so
        // the label is You.
        QTest::newRow("microphone until a second ago, system since: a turn now")
            << QList<Recorded>{{AudioSource::microphone, 0.0, 9.0}, {AudioSource::systemAudio, 9.05, 10.0}} << 10.0
            << QStringLiteral("You");
        // At 11.5 s the look-back point is 9.5 s, inside the system run, so the label is Others.
        QTest::newRow("the same, 1.5 seconds later")
            << QList<Recorded>{{AudioSource::microphone, 0.0, 9.0}, {AudioSource::systemAudio, 9.05, 10.0}} << 11.5
            << QStringLiteral("Others");
        // At 1.5 s every event is under 2 s old, and the label follows the latest of them, the
        // microphone's at 1.0 s.
        QTest::newRow("only events younger than 2 seconds, the latest from the microphone")
            << QList<Recorded>{{AudioSource::systemAudio, 0.0, 0.5}, {AudioSource::microphone, 0.55, 1.0}} << 1.5
            << QStringLiteral("You");
        // The single microphone event at 0.0 s is exactly 2 s before the turn at 2.0 s; it still
        // decides the label, though system events follow it.
        QTest::newRow("an event exactly 2 seconds old counts")
            << QList<Recorded>{{AudioSource::microphone, 0.0, 0.0}, {AudioSource::systemAudio, 0.05, 2.0}} << 2.0
            << QStringLiteral("You");
        // Mixed audio means both sides at once, which is labelled Others, like the system's audio.
        QTest::newRow("both at once is Others")
            << QList<Recorded>{{AudioSource::mixed, 0.0, 3.0}} << 3.0 << QStringLiteral("Others");
    }
    void labelsTheSourceOfTwoSecondsAgo()
    {
        QFETCH(QList<Recorded>, recorded);
        QFETCH(double, turnAt);
        QFETCH(QString, speaker);
        AudioSourceTracker tracker;
        for (const Recorded &run : recorded) {
            // Steps in whole milliseconds, so {microphone, 0.0, 9.0} records 181 events, at 0, 50,
            // …, 9000 ms.
            for (int ms = int(run.from * 1000); ms <= int(run.to * 1000); ms += 50)
                tracker.record(run.source, kStart.addMSecs(ms));
        }
        QCOMPARE(tracker.speakerLabel(at(turnAt)), speaker);
    }

    // A turn's speaker is the source of the audio its words were heard in, however late the turn
    // comes back (kept audio is recognised long after it was captured).
    void labelsTheSourceOfTheTurnsOwnAudio_data()
    {
        QTest::addColumn<QList<Sent>>("sent");
        QTest::addColumn<qint64>("fromMs");
        QTest::addColumn<qint64>("toMs");
        QTest::addColumn<QString>("speaker"); // empty: none known

        // One second of audio per chunk; the stream time of a chunk is the sum of the lengths of
        // the chunks before it in the same stream.
        const Sent mic1s{AudioSource::microphone, 1000};
        const Sent system1s{AudioSource::systemAudio, 1000};
        // clang-format off
        QTest::newRow("words in the microphone's audio after the system's") << QList<Sent>{system1s, mic1s} << qint64(1200) << qint64(1800) << QStringLiteral("You");
        // The system's chunk covers 1000 to 2000 ms, between the two microphone chunks, and holds
        // the whole span.
        QTest::newRow("words in the system's audio after the microphone's") << QList<Sent>{mic1s, system1s, mic1s} << qint64(1100) << qint64(1900) << QStringLiteral("Others");
        // The span 600 to 3000 ms has 400 ms of system audio and 2000 ms of microphone audio, so
        // the larger share wins.
        QTest::newRow("a turn over both: most of it in the microphone's") << QList<Sent>{system1s, mic1s, mic1s} << qint64(600) << qint64(3000) << QStringLiteral("You");
        QTest::newRow("both at once is Others") << QList<Sent>{{AudioSource::mixed, 2000}} << qint64(0) << qint64(2000) << QStringLiteral("Others");
        // A zero-length span still resolves, by the chunk holding that point (the microphone's,
        // 1000 to 2000 ms).
        QTest::newRow("a single point") << QList<Sent>{system1s, mic1s} << qint64(1500) << qint64(1500) << QStringLiteral("You");
        // After startStream the system chunk is at 0 to 1000 ms of the new stream, so 100 to 900
        // ms finds it and not the earlier microphone chunk.
        QTest::newRow("a new stream counts from its own start") << QList<Sent>{mic1s, {AudioSource::mixed, 0}, system1s} << qint64(100) << qint64(900) << QStringLiteral("Others");
        // Only 0 to 1000 ms was ever logged, so a span at 5 to 6 s finds no source.
        QTest::newRow("audio no longer kept") << QList<Sent>{mic1s} << qint64(5000) << qint64(6000) << QString();
        // Five seconds sent into a 3-second log keep only 2 to 5 s, so 0 to 900 ms is gone.
        QTest::newRow("audio dropped for the capacity") << QList<Sent>{mic1s, mic1s, mic1s, system1s, system1s} << qint64(0) << qint64(900) << QString();
        // clang-format on
    }
    void labelsTheSourceOfTheTurnsOwnAudio()
    {
        QFETCH(QList<Sent>, sent);
        QFETCH(qint64, fromMs);
        QFETCH(qint64, toMs);
        QFETCH(QString, speaker);
        // Keeps at most 3 seconds of audio, as the capacity row below relies on.
        StreamAudioLog log(std::chrono::seconds(3));
        for (const Sent &chunk : sent) {
            // A zero length stands for the start of a new stream rather than a chunk.
            if (chunk.ms == 0)
                log.startStream();
            else
                log.append(AudioChunk{QByteArray(chunk.ms * 32, '\0'), chunk.source, kStart});
        }
        const std::optional<AudioSource> source = log.sourceOf(fromMs, toMs);
        // An unknown source maps to an empty string, so the row's expected empty QString means "no
        // source".
        QCOMPARE(source ? AudioSourceTracker::label(*source) : QString(), speaker);
    }

    // A finished turn heard in both sides' audio is split where its words' speaker changes: the
    // system's sound for the first 1.5 s of the stream, the microphone's for the next 1.5 s. A
    // word's start may reach back into the other side's sound; its later half is what counts. A
    // word heard in silence tells no speaker.
    void splitsATurnWhereTheSpeakerChanges_data()
    {
        using Word = AssemblyAIStreamingMessage::Word;
        QTest::addColumn<QString>("transcript");
        QTest::addColumn<QList<Word>>("words");
        QTest::addColumn<QStringList>("parts"); // speaker: text

        // Under the log built below, "offer" (600 to 1400 ms) is wholly in the system's sound.
        // "onboarding" (1300 to 2200 ms) starts in it, but its later half, 1750 to 2200 ms, is in
        // the microphone's, so the split falls before "onboarding".
        const QList<Word> six{{QStringLiteral("we"), 0, 300},        {QStringLiteral("can"), 300, 600},
                              {QStringLiteral("offer"), 600, 1400},  {QStringLiteral("onboarding"), 1300, 2200},
                              {QStringLiteral("takes"), 2200, 2600}, {QStringLiteral("time"), 2600, 2900}};
        // The parts are cased and punctuated as sentences of their own: "We can offer." and
        // "Onboarding takes time.".
        QTest::newRow("the customer, then the user")
            << QStringLiteral("We can offer onboarding takes time.") << six
            << QStringList{QStringLiteral("Others: We can offer."), QStringLiteral("You: Onboarding takes time.")};
        // The transcript has an extra "1" and a comma that the words lack; the expected parts are
        // the same as in the row above.
        QTest::newRow("a transcript that does not match its words one for one")
            << QStringLiteral("We can offer onboarding, takes 1 time.") << six
            << QStringList{QStringLiteral("Others: We can offer."), QStringLiteral("You: Onboarding takes time.")};
        // "yes" and "well" end by 1450 ms, in the system's sound, and "we" starts at 1550 ms in
        // the microphone's. The comma after "well" becomes the full stop that closes the first
        // part.
        QTest::newRow("a pause mark where the speaker changes")
            << QStringLiteral("Yes, well, we can.")
            << QList<Word>{{QStringLiteral("yes"), 900, 1300},
                           {QStringLiteral("well"), 1300, 1450},
                           {QStringLiteral("we"), 1550, 1800},
                           {QStringLiteral("can"), 1800, 2100}}
            << QStringList{QStringLiteral("Others: Yes, well."), QStringLiteral("You: We can.")};
        // The recogniser marks a turn once, by how the whole of it opens: each part takes the mark its
        // own words call for.
        QTest::newRow("the customer asks, the user answers")
            << QStringLiteral("How many users do you have we need two weeks?")
            << QList<Word>{{QStringLiteral("how"), 0, 200},     {QStringLiteral("many"), 200, 400},
                           {QStringLiteral("users"), 400, 700}, {QStringLiteral("do"), 700, 900},
                           {QStringLiteral("you"), 900, 1100},  {QStringLiteral("have"), 1100, 1400},
                           {QStringLiteral("we"), 1600, 1800},  {QStringLiteral("need"), 1800, 2000},
                           {QStringLiteral("two"), 2000, 2200}, {QStringLiteral("weeks"), 2200, 2600}}
            << QStringList{QStringLiteral("Others: How many users do you have?"),
                           QStringLiteral("You: We need two weeks.")};
        // The whole transcript ends in a full stop, yet the second part, opening with "can you",
        // is expected with a question mark.
        QTest::newRow("the customer states, the user asks")
            << QStringLiteral("So we need two weeks can you start on monday.")
            << QList<Word>{{QStringLiteral("so"), 0, 200},        {QStringLiteral("we"), 200, 400},
                           {QStringLiteral("need"), 400, 700},    {QStringLiteral("two"), 700, 1000},
                           {QStringLiteral("weeks"), 1000, 1400}, {QStringLiteral("can"), 1600, 1800},
                           {QStringLiteral("you"), 1800, 2000},   {QStringLiteral("start"), 2000, 2300},
                           {QStringLiteral("on"), 2300, 2400},    {QStringLiteral("monday"), 2400, 2900}}
            << QStringList{QStringLiteral("Others: So we need two weeks."),
                           QStringLiteral("You: Can you start on monday?")};
        // The words say "two" and "what is" where the transcript says "2" and "what's"; the
        // expected parts use the words, and the last part gets a question mark.
        QTest::newRow("words not one for one with the transcript, a question last")
            << QStringLiteral("We need 2 weeks, what's the budget.")
            << QList<Word>{{QStringLiteral("we"), 0, 300},       {QStringLiteral("need"), 300, 600},
                           {QStringLiteral("two"), 600, 900},    {QStringLiteral("weeks"), 900, 1400},
                           {QStringLiteral("what"), 1600, 1800}, {QStringLiteral("is"), 1800, 1900},
                           {QStringLiteral("the"), 1900, 2000},  {QStringLiteral("budget"), 2000, 2500}}
            << QStringList{QStringLiteral("Others: We need two weeks."), QStringLiteral("You: What is the budget?")};
        // A service that marks each sentence of a turn has judged each: its marks stay.
        QTest::newRow("a mark of the service's for each sentence")
            << QStringLiteral("So you are live? We are!")
            << QList<Word>{{QStringLiteral("so"), 0, 300},     {QStringLiteral("you"), 300, 600},
                           {QStringLiteral("are"), 600, 900},  {QStringLiteral("live"), 900, 1400},
                           {QStringLiteral("we"), 1600, 1900}, {QStringLiteral("are"), 1900, 2300}}
            << QStringList{QStringLiteral("Others: So you are live?"), QStringLiteral("You: We are!")};
        // "so" has no times, so it takes the speaker of "thanks", 1600 to 1900 ms in the
        // microphone's sound, and the turn stays one part.
        QTest::newRow("a word without times goes with the word before")
            << QStringLiteral("Thanks so much.")
            << QList<Word>{{QStringLiteral("thanks"), 1600, 1900},
                           {QStringLiteral("so"), std::nullopt, std::nullopt},
                           {QStringLiteral("much"), 2000, 2300}}
            << QStringList{QStringLiteral("You: Thanks so much.")};
        // "we" (3100 to 3400 ms) lies in the half second of silence, so it tells no speaker. The
        // rest lies in the system's sound from 3500 ms, and the whole turn goes to Others.
        QTest::newRow("a word heard early, in the silence before the other side")
            << QStringLiteral("We can offer.")
            << QList<Word>{{QStringLiteral("we"), 3100, 3400},
                           {QStringLiteral("can"), 3600, 3900},
                           {QStringLiteral("offer"), 3900, 4400}}
            << QStringList{QStringLiteral("Others: We can offer.")};
        // Only 5 s of audio is logged, so a word at 9 s has nothing to be attributed to and the
        // turn yields no parts.
        QTest::newRow("words whose audio is not kept")
            << QStringLiteral("Hello.") << QList<Word>{{QStringLiteral("hello"), 9000, 9500}} << QStringList();
    }
    void splitsATurnWhereTheSpeakerChanges()
    {
        QFETCH(QString, transcript);
        QFETCH(QList<AssemblyAIStreamingMessage::Word>, words);
        QFETCH(QStringList, parts);
        // Ten seconds of capacity holds all 5 s appended below, so nothing is dropped during the
        // split.
        StreamAudioLog log(std::chrono::seconds(10));
        // Each 1600-byte chunk is 50 ms; the filler byte 'a' makes it sound rather than silence.
        // Its timestamp lies 50 ms after its start in the stream.
        for (int ms = 0; ms < 3000; ms += 50)
            log.append(AudioChunk{QByteArray(1600, 'a'), ms < 1500 ? AudioSource::systemAudio : AudioSource::microphone,
                                  kStart.addMSecs(ms + 50)});
        // Then half a second of silence, labelled with the source heard last, and the system's sound.
        for (int ms = 3000; ms < 5000; ms += 50)
            log.append(AudioChunk{QByteArray(1600, ms < 3500 ? '\0' : 'a'),
                                  ms < 3500 ? AudioSource::microphone : AudioSource::systemAudio,
                                  kStart.addMSecs(ms + 50)});
        AssemblyAIStreamingMessage::Turn turn;
        turn.transcript = transcript;
        // Marked as a formatted end of turn, as a finished turn arrives from the service.
        turn.isFormatted = true;
        turn.endOfTurn = true;
        turn.words = words;
        QStringList heard;
        for (const SpeakerPart &part : TurnSpeakers::split(turn, log))
            heard.append(part.speaker + QStringLiteral(": ") + part.text);
        QCOMPARE(heard, parts);
    }

    // Sound dropped from the log before its turn was finished is counted once; audio already
    // recognised is not, nor is silence.
    void countsOnlyUnrecognisedSoundItDrops()
    {
        // Each chunk is 32'000 bytes, one second; the log keeps two of them.
        const AudioChunk sound{QByteArray(32'000, 'a'), AudioSource::microphone, kStart};
        const AudioChunk silence{QByteArray(32'000, '\0'), AudioSource::microphone, kStart};
        StreamAudioLog log(std::chrono::seconds(2));
        for (int i = 0; i < 3; ++i)
            log.append(sound);
        // Three seconds appended into a 2-second log drop the first second, which no turn had
        // confirmed.
        QCOMPARE(log.takeDroppedBytes(), qsizetype(32'000));
        // Taking the count resets it, so a second call right away returns zero.
        QCOMPARE(log.takeDroppedBytes(), qsizetype(0));
        // Marks the stream as recognised up to 3.5 s, ahead of the audio appended so far.
        log.confirmUpTo(3500);
        for (int i = 0; i < 2; ++i)
            log.append(sound);
        // The stream is now 5 s long, so 1 to 3 s is dropped, all of it before 3.5 s.
        QCOMPARE(log.takeDroppedBytes(), qsizetype(0)); // 1 to 3 s, recognised
        log.append(sound);
        // The sixth second drops 3 to 4 s, and only its last half, 3.5 to 4 s, was unrecognised:
        // 16'000 bytes.
        QCOMPARE(log.takeDroppedBytes(), qsizetype(16'000)); // 3 to 4 s, recognised up to 3.5 s
        for (int i = 0; i < 3; ++i)
            log.append(silence);
        // The stream is 9 s long and keeps 7 to 9 s. Of the dropped 4 to 7 s, only the two seconds
        // of sound count, 64'000 bytes; the silence does not.
        QCOMPARE(log.takeDroppedBytes(), qsizetype(64'000)); // the sound 4 to 6 s; not the silence
        for (int i = 0; i < 3; ++i)
            log.append(silence);
        // All that drops now is silence, which is never counted.
        QCOMPARE(log.takeDroppedBytes(), qsizetype(0));
    }

    // A lost stream gives back what its last finished turn had not reached, to be sent again: not
    // the fading end of that turn's last word (it would come back as a one-word line), and not the
    // silence before the next sound (its length is known from the capture times).
    void givesBackTheSoundAfterTheLastFinishedTurn_data()
    {
        // Chunk i covers i*50 to (i+1)*50 ms of the stream.
        QTest::addColumn<QString>("sent");         // a 50 ms chunk each: 'S' sound, '.' silence
        QTest::addColumn<qint64>("wordsEndMs");    // of the last finished turn; -1: none
        QTest::addColumn<QList<int>>("givenBack"); // the chunks, by their place in `sent`

        // The chunk indices from first to last, inclusive.
        const auto from = [](int first, int last) {
            QList<int> chunks;
            for (int i = first; i <= last; ++i)
                chunks.append(i);
            return chunks;
        };
        // clang-format off
        QTest::newRow("the last word fades out past its reported end") << QStringLiteral("SSSSSSSS..........") << qint64(300) << QList<int>{};
        // The one silent chunk at 300 to 350 ms does not end the word's fading tail, so the sound
        // up to 450 ms is not given back either.
        QTest::newRow("a faint gap inside the word's fading end") << QStringLiteral("SSSSSS.SS.........") << qint64(250) << QList<int>{};
        // Four hundred silent chunks, 20 s, after the turn are not given back.
        QTest::newRow("silence after the turn") << (QStringLiteral("SSSS") + QString(400, QLatin1Char('.'))) << qint64(200) << QList<int>{};
        // The giving back starts at chunk 14, the first sound after the 500 ms of silence, and
        // runs to the end of the log, trailing silence included.
        QTest::newRow("speech after a silence, from its first sound") << QStringLiteral("SSSS..........SSS..") << qint64(200) << from(14, 18);
        // Eight silent chunks, 400 ms, separate the word's end from new sound at chunks 12 and 13,
        // which are given back.
        QTest::newRow("speech the end-of-turn silence after the word") << QStringLiteral("SSSS........SS") << qint64(200) << from(12, 13);
        // With no turn confirmed, the leading silence (chunks 0 to 3) is skipped and everything
        // from the first sound is given back.
        QTest::newRow("no turn finished yet") << QStringLiteral("....SS.S..") << qint64(-1) << from(4, 9);
        // clang-format on
    }
    void givesBackTheSoundAfterTheLastFinishedTurn()
    {
        QFETCH(QString, sent);
        QFETCH(qint64, wordsEndMs);
        QFETCH(QList<int>, givenBack);
        // Two minutes is far more than any row sends, so no chunk is dropped for the capacity.
        StreamAudioLog log(std::chrono::minutes(2));
        for (int i = 0; i < sent.size(); ++i) {
            const char fill = sent.at(i) == QLatin1Char('S') ? 'a' : '\0';
            log.append(AudioChunk{QByteArray(1600, fill), AudioSource::microphone, kStart.addMSecs(50 * (i + 1))});
        }
        // A negative value in the data means no turn has finished, so nothing is confirmed.
        if (wordsEndMs >= 0)
            log.confirmUpTo(wordsEndMs);
        QList<int> chunks;
        for (const AudioChunk &chunk : log.takeUnconfirmed())
            chunks.append(int(kStart.msecsTo(chunk.timestamp) / 50) - 1);
        QCOMPARE(chunks, givenBack);
    }

    void keepsTenSecondsOfHistory()
    {
        AudioSourceTracker tracker;
        // The events at 0 s and 0.05 s are exactly 10.05 s and 10 s older than the newest one
        // below.
        tracker.record(AudioSource::microphone, at(0.0));
        tracker.record(AudioSource::systemAudio, at(0.05));
        tracker.record(AudioSource::systemAudio, at(10.05));
        QCOMPARE(tracker.events().size(), 2); // the event 10.05 s older is gone, the one 10 s older stays
        QCOMPARE(tracker.events().first().timestamp, at(0.05));
        // The current source follows the latest event.
        QCOMPARE(tracker.currentSource(), AudioSource::systemAudio);
    }

    void publishesPartialAndFormattedFinalTurns_data()
    {
        QTest::addColumn<QByteArray>("turn");
        QTest::addColumn<bool>("published");
        QTest::addColumn<bool>("isPartial");

        // clang-format off
        QTest::newRow("partial with text") << QByteArray(R"({"type":"Turn","transcript":"we can","end_of_turn":false})") << true << true;
        // A partial turn with empty text publishes nothing.
        QTest::newRow("partial without text") << QByteArray(R"({"type":"Turn","transcript":"","end_of_turn":false})") << false << false;
        // A final turn that is not yet formatted publishes nothing.
        QTest::newRow("final, unformatted") << QByteArray(R"({"type":"Turn","transcript":"we can","end_of_turn":true,"turn_is_formatted":false})") << false << false;
        QTest::newRow("final, formatted") << QByteArray(R"({"type":"Turn","transcript":"We can.","end_of_turn":true,"turn_is_formatted":true})") << true << false;
        // A formatted final turn is published even when its text is empty.
        QTest::newRow("final, formatted, empty") << QByteArray(R"({"type":"Turn","transcript":"","end_of_turn":true,"turn_is_formatted":true})") << true << false;
        // clang-format on
    }
    void publishesPartialAndFormattedFinalTurns()
    {
        QFETCH(QByteArray, turn);
        QFETCH(bool, published);
        QFETCH(bool, isPartial);
        WebSocketClient webSocket;
        auto clock = std::make_shared<FakeClock>();
        auto *client = new AssemblyAIStreamingClient(&webSocket, {}, QString(), std::make_shared<FakeDelay>());
        AssemblyAIService service(client, clock, std::make_shared<TimerDelay>());
        QSignalSpy segments(&service, &AssemblyAIService::transcriptSegmentPublished);

        // The raw message goes straight into the client's handler, so no connection is needed.
        client->handleTextMessage(QString::fromUtf8(turn));

        QCOMPARE(segments.size(), published ? 1 : 0);
        if (!published)
            return;
        const auto segment = segments.first().first().value<TranscriptSegment>();
        QCOMPARE(segment.isPartial, isPartial);
        QCOMPARE(segment.endOfTurn, !isPartial);
        // The fake clock does not move in this test, so the segment's timestamp equals its current
        // time.
        QCOMPARE(segment.timestamp, clock->now());
        // No audio was recorded, so the speaker falls back to Others.
        QCOMPARE(segment.speaker, QStringLiteral("Others"));
    }

    void segmentsOfOneTurnShareItsOrderNotTheirIds()
    {
        WebSocketClient webSocket;
        auto clock = std::make_shared<FakeClock>();
        auto *client = new AssemblyAIStreamingClient(&webSocket, {}, QString(), std::make_shared<FakeDelay>());
        AssemblyAIService service(client, clock, std::make_shared<TimerDelay>());
        QSignalSpy segments(&service, &AssemblyAIService::transcriptSegmentPublished);
        // The only audio heard is one silent microphone chunk, and the final turn below is
        // expected to be attributed to You.
        service.handleAudioChunk(AudioChunk{QByteArray(1600, '\0'), AudioSource::microphone, clock->now()});
        // Moves the fake clock on, so that the turns arrive after the chunk.
        clock->advance(2500);

        client->handleTextMessage(
            QStringLiteral(R"({"type":"Turn","transcript":"we","turn_order":4,"end_of_turn":false})"));
        client->handleTextMessage(QStringLiteral(
            R"({"type":"Turn","transcript":"We can.","turn_order":4,"confidence":0.8,"end_of_turn":true,"turn_is_formatted":true})"));
        // A message without turn_order gives a segment whose turnOrder is 0.
        client->handleTextMessage(QStringLiteral(R"({"type":"Turn","transcript":"so","end_of_turn":false})"));

        QCOMPARE(segments.size(), 3);
        const auto partial = segments.at(0).first().value<TranscriptSegment>();
        const auto final = segments.at(1).first().value<TranscriptSegment>();
        const auto unnumbered = segments.at(2).first().value<TranscriptSegment>();
        QCOMPARE(partial.turnOrder, 4);
        QCOMPARE(final.turnOrder, 4);
        // The partial and the final of one turn share its order but get separate ids.
        QVERIFY(partial.id != final.id);
        // The partial message carries no confidence, so the segment has none.
        QVERIFY(!partial.confidence);
        QCOMPARE(final.confidence, 0.8);
        QCOMPARE(final.text, QStringLiteral("We can."));
        QCOMPARE(final.speaker, QStringLiteral("You"));
        QCOMPARE(unnumbered.turnOrder, 0);
    }

    void microphoneModeIsPassedOnOnce()
    {
        WebSocketClient webSocket;
        auto *client = new AssemblyAIStreamingClient(&webSocket, {}, QString(), std::make_shared<FakeDelay>());
        AssemblyAIService service(client, std::make_shared<FakeClock>(), std::make_shared<TimerDelay>());
        DiagnosticCapture lines;

        // Setting the mode it already has logs nothing.
        service.setWebRTCMicMode(false);
        QVERIFY(lines.lines().isEmpty());
        // Only a real change logs a line: the repeated true adds nothing, so two lines are
        // expected in all.
        service.setWebRTCMicMode(true);
        service.setWebRTCMicMode(true);
        service.setWebRTCMicMode(false);

        QCOMPARE(lines.lines(),
                 (QStringList{QStringLiteral("🎙️ AssemblyAI: WebRTC mic mode enabled, will reconnect..."),
                              QStringLiteral("🎙️ AssemblyAI: WebRTC mic mode disabled, will reconnect...")}));
        // After the last change the client is left not preferring the WebRTC microphone mode.
        QVERIFY(!client->preferWebRTCMicMode());
    }
};

// The tests need an event loop for signals, but no GUI application.
QTEST_GUILESS_MAIN(SpeakerAttributionTest)
#include "tst_speaker_attribution.moc"
