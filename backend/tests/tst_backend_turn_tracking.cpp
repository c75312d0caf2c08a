/*
 * Drives the speech pipeline with synthetic audio and checks what comes out. Helpers build
 * silence, sine tones and repeatable noise at set dBFS levels, join them with operator+, and push
 * them through TurnTracker::process in chunks. Fake recognisers report fixed words or fail on
 * purpose, which lets the tests check the voice detector, when turns start and end, the audio kept
 * from before speech, partial updates, sentence formatting, StreamWorker's handling of failing
 * recognisers and abandoned streams, and the JSON built by StreamMessages. Each test makes its own
 * tracker or worker, because both keep state between calls.
 */
#include "speech/pocketsphinx_decoder_pool.h"
#include "speech/scripted_recognizer.h"
#include "speech/stream_messages.h"
#include "speech/stream_worker.h"
#include "speech/turn_text.h"
#include "speech/turn_tracker.h"
#include "speech/voice_activity_detector.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

// Every sample count below is milliseconds times this rate over 1000, so the helpers and the
// expectations all convert durations the same way.
constexpr int kRate = TurnTracker::kSampleRate;

std::vector<qint16> silence(int ms)
{
    // The multiply happens in std::size_t before the divide, so long durations don't overflow int;
    // any fraction of a sample left at the end is dropped.
    return std::vector<qint16>(std::size_t(ms) * kRate / 1000, 0);
}

// A 220 Hz tone (a stand-in for a voice) whose level is the given dBFS.
std::vector<qint16> tone(int ms, double levelDb)
{
    // A sine's RMS is its peak over sqrt(2), so scaling the peak by sqrt(2) puts the RMS at
    // levelDb below full scale: for -20 dB the RMS is 3276.8 and the peak about 4634.
    const double amplitude = 32768.0 * std::pow(10.0, levelDb / 20.0) * std::sqrt(2.0);
    std::vector<qint16> samples(std::size_t(ms) * kRate / 1000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = qint16(std::lround(amplitude * std::sin(2.0 * M_PI * 220.0 * double(i) / kRate)));
    return samples;
}

// Steady noise at about the given dBFS, the same every run.
std::vector<qint16> noise(int ms, double levelDb)
{
    // Uniform values in [-1, 1) have an RMS of 1/sqrt(3), so the sqrt(3) factor puts the noise's
    // RMS at levelDb.
    const double amplitude = 32768.0 * std::pow(10.0, levelDb / 20.0) * std::sqrt(3.0);
    std::vector<qint16> samples(std::size_t(ms) * kRate / 1000);
    // The seed is fixed, so each call restarts the same sequence.
    quint32 state = 12345;
    for (qint16 &sample : samples) {
        // Linear congruential step; quint32 arithmetic wraps modulo 2^32.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^24 give a value in [0, 1), which is mapped to [-1, 1)
        // before scaling.
        sample = qint16(std::lround(amplitude * (double(state >> 8) / double(1u << 24) * 2.0 - 1.0)));
    }
    return samples;
}

// Taking first by value lets a + b + c append onto a copy, so the named vectors stay untouched.
std::vector<qint16> operator+(std::vector<qint16> first, const std::vector<qint16> &second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Reports the words it is given, and counts what it is asked.
class FakeRecognizer final : public SpeechRecognizer
{
public:
    // Reported on every partialWords and finishUtterance call; tests change it between feeds to
    // change what the open turn holds.
    QStringList words;
    // Counts startUtterance calls, that is, turns the tracker has begun.
    int utterances = 0;
    // Counts finishUtterance calls, including those for turns that end without any update.
    int finished = 0;
    qint64 samples = 0; // of the open utterance

    void startUtterance() override
    {
        ++utterances;
        samples = 0;
    }
    void process(const qint16 *, qsizetype count) override { samples += count; }
    QList<RecognizedWord> partialWords() override { return recognized(); }
    RecognizedUtterance finishUtterance() override
    {
        ++finished;
        // Each word spans 0 to 10 ms and has no confidence. The utterance confidence is always
        // 0.5, and the formatted text comes from TurnText::sentence, which the tests compare
        // against.
        return {recognized(), TurnText::sentence(recognized()), 0.5};
    }

private:
    QList<RecognizedWord> recognized() const
    {
        QList<RecognizedWord> result;
        for (const QString &word : words)
            result.append({word, 0, 10, std::nullopt});
        return result;
    }
};

// A recogniser that runs out of memory on its first audio.
class ExhaustedRecognizer final : public SpeechRecognizer
{
public:
    void startUtterance() override { }
    // Every call throws, so the failure comes on the first audio the worker hands over, after
    // startUtterance has succeeded.
    void process(const qint16 *, qsizetype) override { throw std::bad_alloc(); }
    QList<RecognizedWord> partialWords() override { return {}; }
    RecognizedUtterance finishUtterance() override { return {}; }
};

// Makes recognisers of type R and keeps a pointer to the last one and the company it was for.
template<typename R>
class FakeRecognizers final : public SpeechRecognizerFactory
{
public:
    // Points into the recogniser returned by create. The caller owns that recogniser, so this
    // pointer is usable only while the caller keeps it.
    R *last = nullptr;
    QString lastCompanyId;
    std::unique_ptr<SpeechRecognizer> create(const QString &companyId) override
    {
        auto recognizer = std::make_unique<R>();
        last = recognizer.get();
        lastCompanyId = companyId;
        return recognizer;
    }
};

// Hands the samples to the tracker in chunks of at most chunk samples and joins every update it
// returns. The last chunk holds the remainder: 2000 samples at 800 go as 800, 800 and 400.
QList<TurnUpdate> feed(TurnTracker &tracker, const std::vector<qint16> &samples, qsizetype chunk = 800)
{
    QList<TurnUpdate> updates;
    for (qsizetype offset = 0; offset < qsizetype(samples.size()); offset += chunk) {
        const qsizetype count = std::min<qsizetype>(chunk, qsizetype(samples.size()) - offset);
        updates += tracker.process(samples.data() + offset, count);
    }
    return updates;
}

// Keeps only the updates that close a turn and drops the partials.
QList<TurnUpdate> ends(const QList<TurnUpdate> &updates)
{
    QList<TurnUpdate> result;
    for (const TurnUpdate &update : updates) {
        if (update.endOfTurn)
            result.append(update);
    }
    return result;
}

// A message that isn't a JSON object parses to an empty QJsonObject, so comparing it with the
// expected object fails the test instead of crashing it.
QJsonObject parsed(const QString &message)
{
    return QJsonDocument::fromJson(message.toUtf8()).object();
}

} // namespace

// How audio is cut into turns: the energy detector, the silence rule, partial turns, and how
// turns are written and sent.
class TestBackendTurnTracking : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void detectorTellsVoiceFromSilenceAndSteadyNoise()
    {
        VoiceActivityDetector detector;
        // Cuts the samples into 160-sample frames and asks the shared detector about each; a
        // trailing partial frame is skipped. The detector keeps its state across calls, so the
        // last three tones are judged against the noise learnt before them.
        const auto frames = [&](const std::vector<qint16> &samples) {
            QList<bool> speech;
            for (std::size_t offset = 0; offset + 160 <= samples.size(); offset += 160)
                speech.append(detector.isSpeech(samples.data() + offset, 160));
            return speech;
        };
        QVERIFY(!frames(silence(500)).contains(true));
        QVERIFY(!frames(tone(300, -55.0)).contains(true)); // below the least level of speech
        // Tones at -40 and -20 dBFS count as speech on every frame, before any noise has been
        // learnt.
        QVERIFY(!frames(tone(300, -40.0)).contains(false));
        QVERIFY(!frames(tone(300, -20.0)).contains(false));
        // Steady noise louder than speech's least level counts as speech at first, and is
        // learnt within the detector's history.
        const QList<bool> noisy = frames(noise(6000, -35.0));
        // The first noise frame counts as speech: nothing has been learnt yet, and -35 is above
        // speech's least level.
        QVERIFY(noisy.constFirst());
        // After kHistoryFrames frames the noise has been learnt, and no later frame counts as
        // speech.
        QVERIFY(!noisy.mid(VoiceActivityDetector::kHistoryFrames).contains(true));
        // The learnt noise level must be within 1.5 dB of -35 dBFS; noiseLevel() plus 35 is the
        // error.
        QVERIFY(qAbs(detector.noiseLevel() + 35.0) < 1.5);
        QVERIFY(!frames(tone(200, -20.0)).contains(false));
        QVERIFY(!frames(tone(200, -23.0)).contains(false));
        // With the noise at -35, a tone at -23 (12 dB above it) is speech and one at -28 (7 dB
        // above it) is not, so the margin lies between 7 and 12 dB.
        QVERIFY(!frames(tone(200, -28.0)).contains(true)); // within the margin over the noise
    }

    void levelIsInDecibelsOfFullScale()
    {
        const auto level = [](const std::vector<qint16> &samples) {
            return VoiceActivityDetector::level(samples.data(), qsizetype(samples.size()));
        };
        // The tone helper's sqrt(2) scaling puts these within 0.1 dB of the requested level.
        QVERIFY(qAbs(level(tone(100, -20.0)) + 20.0) < 0.1);
        QVERIFY(qAbs(level(tone(100, -6.0)) + 6.0) < 0.1);
        // Digital silence and an empty buffer both report a level below -90 instead of failing.
        QVERIFY(level(silence(10)) < -90.0);
        QVERIFY(level({}) < -90.0);
    }

    void aTurnEndsAfterTheSilenceAskedFor_data()
    {
        // Each row gives the minimum silence in ms that is handed to TurnTracker; the 0 row skips
        // the early check below.
        QTest::addColumn<qint64>("minSilence");
        QTest::newRow("400 ms") << qint64(400);
        QTest::newRow("800 ms") << qint64(800);
        QTest::newRow("100 ms") << qint64(100);
        QTest::newRow("no silence") << qint64(0);
    }

    void aTurnEndsAfterTheSilenceAskedFor()
    {
        QFETCH(qint64, minSilence);
        FakeRecognizer recognizer;
        recognizer.words = QStringList{QStringLiteral("hello"), QStringLiteral("there")};
        // The second option switches partial updates on, as partialTurnsReportChangedWordsOnly
        // shows.
        TurnTracker tracker(recognizer, {minSilence, true});
        // 500 ms of silence followed by a second of tone at -20 dBFS opens exactly one utterance.
        feed(tracker, silence(500) + tone(1000, -20.0));
        QCOMPARE(recognizer.utterances, 1);
        // The turn ends on the frame that completes the silence, not one earlier.
        if (minSilence >= 10)
            QVERIFY(ends(feed(tracker, silence(int(minSilence) - 10))).isEmpty());
        const QList<TurnUpdate> updates = ends(feed(tracker, silence(10)));
        QCOMPARE(updates.size(), 1);
        // The first reported turn takes order 0.
        QCOMPARE(updates.constFirst().turnOrder, 0);
        QCOMPARE(updates.constFirst().formatted, QStringLiteral("Hello there."));
        QCOMPARE(updates.constFirst().confidence, std::optional<double>(0.5));
        QCOMPARE(recognizer.finished, 1);
        // The turn has already closed, so finishing the stream has nothing left to report.
        QVERIFY(tracker.finish().isEmpty());
    }

    void withoutWordsATurnWaitsForTheLongerSilence()
    {
        FakeRecognizer recognizer;
        TurnTracker tracker(recognizer, {400, true});
        // The fake has no words, so the 400 ms requested isn't enough; 10 ms short of
        // kMaximumSilenceMs nothing has finished yet.
        feed(tracker, silence(500) + tone(500, -20.0) + silence(int(TurnTracker::kMaximumSilenceMs) - 10));
        QCOMPARE(recognizer.finished, 0);
        // Nothing heard and nothing reported: the turn ends without a trace and uses no order.
        QVERIFY(feed(tracker, silence(10)).isEmpty());
        QCOMPARE(recognizer.finished, 1);
        recognizer.words = QStringList{QStringLiteral("yes")};
        // With words, 400 ms of silence is enough again. The turn takes order 0 because the
        // wordless turn before it used none.
        const QList<TurnUpdate> updates = ends(feed(tracker, tone(500, -20.0) + silence(400)));
        QCOMPARE(updates.size(), 1);
        QCOMPARE(updates.constFirst().turnOrder, 0);
    }

    void aReportedTurnEndsEvenWhenItsWordsVanish()
    {
        FakeRecognizer recognizer;
        recognizer.words = QStringList{QStringLiteral("maybe")};
        TurnTracker tracker(recognizer, {400, true});
        // The partial carries one word. Clearing words afterwards makes the recogniser lose it
        // before the turn ends.
        QVERIFY(!feed(tracker, silence(300) + tone(500, -20.0)).isEmpty()); // a partial turn
        recognizer.words.clear();
        // An update was already sent for this turn, so an end update still follows, with no words,
        // unlike a turn that reported nothing.
        const QList<TurnUpdate> updates = ends(feed(tracker, silence(int(TurnTracker::kMaximumSilenceMs))));
        QCOMPARE(updates.size(), 1);
        QVERIFY(updates.constFirst().words.isEmpty());
    }

    void aLongerSilenceAskedForRaisesTheLimitForTurnsWithoutWords()
    {
        FakeRecognizer recognizer;
        TurnTracker tracker(recognizer, {2000, true});
        // With no words and 2000 ms requested, the wait for a wordless turn is at least the
        // silence requested: 1990 ms is not enough, and 10 ms more finishes the turn.
        feed(tracker, silence(300) + tone(500, -20.0) + silence(1990));
        QCOMPARE(recognizer.finished, 0);
        feed(tracker, silence(10));
        QCOMPARE(recognizer.finished, 1);
    }

    void aTurnIsCutAfterItsLongestDuration()
    {
        FakeRecognizer recognizer;
        recognizer.words = QStringList{QStringLiteral("talk")};
        // Partials are off, so the only possible update is the forced end.
        TurnTracker tracker(recognizer, {400, false});
        // Speech without a pause as long as the silence asked for.
        std::vector<qint16> speech;
        // Repeats 250 ms of tone and 50 ms of silence until the audio runs at least 3 s past
        // kMaximumTurnMs; the 50 ms gaps never reach the 400 ms requested.
        while (speech.size() < std::size_t(TurnTracker::kMaximumTurnMs + 3000) * kRate / 1000)
            speech = speech + tone(250, -20.0) + silence(50);
        const QList<TurnUpdate> updates = feed(tracker, speech);
        QCOMPARE(updates.size(), 1);
        QVERIFY(updates.constFirst().endOfTurn);
        // Two utterances: the one cut at kMaximumTurnMs and the one begun for the speech that
        // follows, which is still open at the end.
        QCOMPARE(recognizer.utterances, 2); // the speech goes on: a new turn has begun
    }

    void theAudioBeforeTheSpeechIsHeardToo()
    {
        FakeRecognizer recognizer;
        recognizer.words = QStringList{QStringLiteral("hi")};
        TurnTracker tracker(recognizer, {400, true});
        // Chunks of 1600 samples; 1000 ms of silence leaves more than the pre-roll behind the
        // tone.
        feed(tracker, silence(1000) + tone(100, -20.0), 1600);
        // Speech is noticed on its third frame; the 300 ms before that frame's end go first.
        const qint64 expected = (TurnTracker::kPreRollFrames + 10 - TurnTracker::kSpeechStartFrames)
                                * TurnTracker::kFrameSamples;
        QCOMPARE(recognizer.samples, expected);
        const QList<TurnUpdate> updates = tracker.finish();
        QCOMPARE(updates.size(), 1);
        // The fake reports every word at 0 ms, so the expected 730 means the tracker moves word
        // times onto the stream's clock: the utterance's audio begins at 1030 - 300 ms.
        QCOMPARE(updates.constFirst().words.constFirst().startMs, 1000 + 30 - 300);
        // All 1100 ms fed are counted, including the silence never handed to the recogniser.
        QCOMPARE(tracker.samplesProcessed(), qint64(1100) * kRate / 1000);
    }

    void partialTurnsReportChangedWordsOnly_data()
    {
        QTest::addColumn<bool>("partials");
        QTest::newRow("partials") << true;
        QTest::newRow("no partials") << false;
    }

    void partialTurnsReportChangedWordsOnly()
    {
        QFETCH(bool, partials);
        // One scripted line whose five words come out one by one as the turn's audio grows.
        ScriptedRecognizer recognizer({QStringLiteral("one two three four five")});
        TurnTracker tracker(recognizer, {400, partials});
        const QList<TurnUpdate> updates = feed(tracker, silence(200) + tone(1500, -20.0) + silence(500));
        QStringList texts;
        for (const TurnUpdate &update : updates)
            texts.append(TurnText::plain(update.words));
        if (partials) {
            // The turn starts with 230 ms of audio; one more word shows every 300 ms.
            QCOMPARE(texts, QStringList({QStringLiteral("one two"), QStringLiteral("one two three"),
                                         QStringLiteral("one two three four"), QStringLiteral("one two three four five"),
                                         QStringLiteral("one two three four five")}));
        } else {
            QCOMPARE(texts, QStringList{QStringLiteral("one two three four five")});
        }
        QVERIFY(updates.constLast().endOfTurn);
        QCOMPARE(updates.constLast().formatted, QStringLiteral("One two three four five."));
        for (const TurnUpdate &update : updates) {
            QCOMPARE(update.turnOrder, 0);
            // Only end updates carry a confidence.
            QCOMPARE(update.confidence.has_value(), update.endOfTurn);
        }
    }

    void theWayAudioIsChunkedChangesNothing()
    {
        // The 600 ms pause ends the first turn. The 250 ms pause is shorter than the 400 ms
        // requested, so the last two tones form one second turn, which the trailing 900 ms of
        // silence ends.
        const std::vector<qint16> audio = silence(300) + tone(700, -25.0) + silence(600) + tone(900, -18.0)
                                          + silence(250) + tone(400, -30.0) + silence(900);
        // Each run gets a new recogniser and tracker, so only the chunk size differs. The trace
        // records the order, whether the turn ended, the words and their time span.
        const auto run = [&](qsizetype chunk) {
            ScriptedRecognizer recognizer({QStringLiteral("first turn here"), QStringLiteral("second turn")});
            TurnTracker tracker(recognizer, {400, true});
            QList<TurnUpdate> updates = feed(tracker, audio, chunk);
            updates += tracker.finish();
            QStringList trace;
            for (const TurnUpdate &update : updates) {
                trace.append(QStringLiteral("%1 %2 %3 %4-%5")
                                 .arg(update.turnOrder)
                                 .arg(update.endOfTurn)
                                 .arg(TurnText::plain(update.words))
                                 .arg(update.words.constFirst().startMs)
                                 .arg(update.words.constLast().endMs));
            }
            return trace;
        };
        // A single chunk holding all the audio is the reference.
        const QStringList whole = run(qsizetype(audio.size()));
        QVERIFY(whole.size() > 4);
        QVERIFY(whole.constLast().startsWith(QStringLiteral("1 1 second turn")));
        QCOMPARE(run(800), whole);
        // Chunks of 7 and 161 samples split frames in the middle, so the traces match only if the
        // tracker carries partial frames across calls.
        QCOMPARE(run(7), whole);
        QCOMPARE(run(161), whole);
    }

    void scriptedLinesFollowOneAnotherAndStartAgain()
    {
        // Each finishUtterance takes the next line and wraps back to the first after the last, so
        // three turns give first, second, first. A line's own question mark is kept.
        ScriptedRecognizer recognizer({QStringLiteral("Good morning"), QStringLiteral("how are you?")});
        QStringList formatted;
        for (int i = 0; i < 3; ++i) {
            recognizer.startUtterance();
            formatted.append(recognizer.finishUtterance().formatted);
        }
        QCOMPARE(formatted,
                 QStringList({QStringLiteral("Good morning."), QStringLiteral("How are you?"), QStringLiteral("Good morning.")}));
    }

    void turnsAreWrittenAsSentences_data()
    {
        // Each row pairs a space-separated recognised text with the sentence expected from it.
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("plain") << "we can offer a discount" << "We can offer a discount.";
        QTest::newRow("first person") << "i think i'll call i'd say" << "I think I'll call I'd say.";
        // Words that merely start with i stay lowercase.
        QTest::newRow("not a pronoun") << "it is in the index" << "It is in the index.";
        QTest::newRow("one word") << "yes" << "Yes.";
        QTest::newRow("nothing") << "" << "";
        // Questions: an interrogative word or an auxiliary before its subject, after fillers.
        QTest::newRow("what") << "what is the price of the business plan per month"
                              << "What is the price of the business plan per month?";
        QTest::newRow("how") << "how long does the pilot take" << "How long does the pilot take?";
        QTest::newRow("contraction") << "what's included in onboarding" << "What's included in onboarding?";
        QTest::newRow("can you") << "can you send me the contract" << "Can you send me the contract?";
        QTest::newRow("is there") << "is there a discount for three years" << "Is there a discount for three years?";
        QTest::newRow("does") << "does it work with salesforce" << "Does it work with salesforce?";
        QTest::newRow("do we") << "do we need a new warehouse" << "Do we need a new warehouse?";
        QTest::newRow("fillers first") << "okay so which plan has single sign on"
                                       << "Okay so which plan has single sign on?";
        QTest::newRow("first person asking") << "should i send the invoice" << "Should I send the invoice?";
        // An auxiliary followed by a verb rather than a subject makes a statement.
        QTest::newRow("auxiliary without a subject") << "can be signed next week" << "Can be signed next week.";
        // Only the opening words, after any fillers, decide a question; a question word later on
        // doesn't.
        QTest::newRow("question word later") << "i wonder how it works" << "I wonder how it works.";
        QTest::newRow("statement with is") << "this is the price for ten seats" << "This is the price for ten seats.";
        // Fillers alone make a statement.
        QTest::newRow("only fillers") << "okay so" << "Okay so.";
    }

    void turnsAreWrittenAsSentences()
    {
        QFETCH(QString, words);
        QFETCH(QString, sentence);
        QList<RecognizedWord> recognized;
        // SkipEmptyParts turns the empty row into no words at all, which must give an empty
        // sentence.
        for (const QString &word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            recognized.append({word, 0, 0, std::nullopt});
        // plain joins the words with single spaces, so it gives back the row's text.
        QCOMPARE(TurnText::plain(recognized), words);
        QCOMPARE(TurnText::sentence(recognized), sentence);
    }

    void writtenLinesBecomeSentencesAndSpokenWords_data()
    {
        // sentence trims spaces, keeps an ending mark, and adds one where it is missing (a
        // question mark for a question form). spokenWords lowercases and keeps only the words,
        // including apostrophes inside them.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QStringList>("spoken");
        QTest::newRow("question") << "can we talk?" << "Can we talk?" << QStringList{"can", "we", "talk"};
        QTest::newRow("question left open") << "can we talk" << "Can we talk?" << QStringList{"can", "we", "talk"};
        QTest::newRow("exclamation") << "  Great news!  " << "Great news!" << QStringList{"great", "news"};
        QTest::newRow("commas") << "Yes, let's go" << "Yes, let's go." << QStringList{"yes", "let's", "go"};
        // Quotes around a word are dropped from the spoken words but kept in the sentence.
        QTest::newRow("quoted") << "He said 'no'" << "He said 'no'." << QStringList{"he", "said", "no"};
        // Capitalising and lowercasing also work on letters beyond ASCII.
        QTest::newRow("accents") << "über café" << "Über café." << QStringList{"über", "café"};
    }

    void writtenLinesBecomeSentencesAndSpokenWords()
    {
        QFETCH(QString, line);
        QFETCH(QString, sentence);
        QFETCH(QStringList, spoken);
        QCOMPARE(TurnText::sentence(line), sentence);
        QCOMPARE(TurnText::spokenWords(line), spoken);
    }

    void aMissingModelFailsTheStreamInsteadOfTheServer()
    {
        CompanyLanguageModels models;
        PocketsphinxDecoderPool pool(QStringLiteral("/nonexistent/model"), models);
        // The model path doesn't exist, so creating a recogniser throws std::runtime_error.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, pool.create({}));
        // The worker uses the same pool, so its start runs into the same exception.
        StreamWorker worker(pool, {}, {400, true}, std::make_shared<StreamBacklog>());
        QSignalSpy ready(&worker, &StreamWorker::ready);
        QSignalSpy failed(&worker, &StreamWorker::failed);
        QSignalSpy finished(&worker, &StreamWorker::finished);
        // Signals are counted right after each call without running an event loop, so the worker
        // emits them within start, takeAudio and finish.
        worker.start();
        worker.takeAudio(QByteArray(1600, '\x10'));
        worker.finish();
        // Failed once and never ready. finished still arrives once, with 0 as its first argument,
        // since no audio reached a recogniser.
        QCOMPARE(ready.size(), 0);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.constFirst().constFirst().toLongLong(), 0);
    }

    // Running out of memory in one stream's recogniser ends that stream, not the process.
    void anAllocationFailureFailsTheStreamOnly()
    {
        // Every recogniser this factory makes throws on its first audio.
        FakeRecognizers<ExhaustedRecognizer> recognizers;
        const auto backlog = std::make_shared<StreamBacklog>();
        StreamWorker worker(recognizers, {}, {400, true}, backlog);
        QSignalSpy failed(&worker, &StreamWorker::failed);
        QSignalSpy finished(&worker, &StreamWorker::finished);
        worker.start();
        // Counts the two 1600-byte chunks as queued before they are handed over.
        backlog->queuedBytes += 3200;
        worker.takeAudio(QByteArray(1600, '\x10'));
        worker.takeAudio(QByteArray(1600, '\x10'));
        worker.finish();
        // Only one failure although two chunks arrived. The queued bytes fall back to 0, so the
        // chunk after the failure still comes off the backlog.
        QCOMPARE(failed.size(), 1);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(backlog->queuedBytes.load(), 0);
    }

    // The recogniser of a company's stream is the one of the company's speech model.
    void theRecognizerIsMadeForTheStreamsCompany()
    {
        FakeRecognizers<FakeRecognizer> recognizers;
        // The worker must pass this company id to the factory's create.
        StreamWorker worker(recognizers, QStringLiteral("company-7"), {400, true}, std::make_shared<StreamBacklog>());
        QSignalSpy ready(&worker, &StreamWorker::ready);
        worker.start();
        QCOMPARE(ready.size(), 1);
        QCOMPARE(recognizers.lastCompanyId, QStringLiteral("company-7"));
    }

    // Audio still queued when the client has gone is dropped, not recognised.
    void anAbandonedStreamRecognisesNoMore()
    {
        FakeRecognizers<FakeRecognizer> recognizers;
        const auto backlog = std::make_shared<StreamBacklog>();
        StreamWorker worker(recognizers, {}, {400, true}, backlog);
        QSignalSpy finished(&worker, &StreamWorker::finished);
        worker.start();
        // Both 1600-byte chunks are counted as queued up front.
        backlog->queuedBytes += 3200;
        worker.takeAudio(QByteArray(1600, '\x10'));
        // Set between the chunks: the first has been recognised, and the second arrives after the
        // client has left.
        backlog->abandoned = true;
        worker.takeAudio(QByteArray(1600, '\x10'));
        worker.finish();
        QCOMPARE(finished.size(), 1);
        // 800 samples reached the recogniser, the first chunk's 1600 bytes at two bytes per
        // sample. The second chunk was dropped but still left the backlog, which ends at 0.
        QCOMPARE(finished.constFirst().constFirst().toLongLong(), 800);
        QCOMPARE(backlog->queuedBytes.load(), 0);
    }

    void messagesCarryTheirMembers()
    {
        // begin takes the session id and an expiry in milliseconds, written as an integer.
        const QJsonObject begin = parsed(StreamMessages::begin(QStringLiteral("abc"), 1800000000123));
        QCOMPARE(begin, QJsonObject({{"type", "Begin"}, {"session_id", "abc"}, {"expires_at", qint64(1800000000123)}}));

        // The fields in order are turn order, end of turn, words, formatted text and confidence. A
        // word is its text, start ms, end ms and an optional confidence.
        TurnUpdate partial{3, false, {{QStringLiteral("we"), 100, 250, std::nullopt}}, {}, std::nullopt};
        // A partial has word_is_final false and no confidence keys, neither for the word nor for
        // the turn.
        const QJsonObject partialTurn = parsed(StreamMessages::turn(partial, false));
        QCOMPARE(partialTurn,
                 QJsonObject({{"type", "Turn"},
                              {"turn_order", 3},
                              {"turn_is_formatted", false},
                              {"end_of_turn", false},
                              {"transcript", "we"},
                              {"words", QJsonArray{QJsonObject{{"text", "we"}, {"start", 100}, {"end", 250}, {"word_is_final", false}}}}}));

        TurnUpdate ended{3, true, {{QStringLiteral("we"), 100, 250, 0.75}, {QStringLiteral("agree"), 250, 600, 0.25}},
                         QStringLiteral("We agree."), 0.5};
        // Unformatted, the transcript is the recognised words joined as they are. Each word of an
        // ended turn is final and carries its own confidence.
        const QJsonObject plain = parsed(StreamMessages::turn(ended, false));
        QCOMPARE(plain.value(QLatin1String("transcript")).toString(), QStringLiteral("we agree"));
        QCOMPARE(plain.value(QLatin1String("end_of_turn")).toBool(), true);
        QCOMPARE(plain.value(QLatin1String("confidence")).toDouble(), 0.5);
        QCOMPARE(plain.value(QLatin1String("words")).toArray().at(1).toObject(),
                 QJsonObject({{"text", "agree"}, {"start", 250}, {"end", 600}, {"word_is_final", true}, {"confidence", 0.25}}));
        // When formatting is requested, the transcript becomes the formatted text and
        // turn_is_formatted becomes true.
        const QJsonObject formatted = parsed(StreamMessages::turn(ended, true));
        QCOMPARE(formatted.value(QLatin1String("transcript")).toString(), QStringLiteral("We agree."));
        QCOMPARE(formatted.value(QLatin1String("turn_is_formatted")).toBool(), true);

        QCOMPARE(parsed(StreamMessages::termination(12.5)),
                 QJsonObject({{"type", "Termination"}, {"audio_duration_seconds", 12.5}}));
    }
};

// Runs the slots as a test with only a core application; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestBackendTurnTracking)
#include "tst_backend_turn_tracking.moc"
