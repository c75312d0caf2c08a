// The tables behind reconnecting: the back-off between attempts, when a lost stream is opened
// again, when the kept audio's last turns are back, how long a stream's stop may still wait, the
// bound of the audio kept during an outage, and the one line per outage for skipped chunks.
#include "support/diagnostic_capture.h"
#include "transcription/assembly_ai_service.h"
#include "transcription/kept_audio_turns.h"
#include "transcription/pending_audio_buffer.h"
#include "transcription/reconnect_backoff.h"
#include "transcription/skipped_chunk_log.h"
#include "transcription/stream_reopening.h"
#include "transcription/stream_stop_bound.h"

#include <QTest>

namespace {

AudioChunk chunkOf(int bytes, char fill)
{
    return AudioChunk{QByteArray(bytes, fill), AudioSource::systemAudio, {}};
}

QByteArray joined(const QList<AudioChunk> &chunks)
{
    QByteArray all;
    for (const AudioChunk &chunk : chunks)
        all += chunk.data;
    return all;
}

} // namespace

using namespace std::chrono_literals;
using Waits = QList<qint64>;

class ReconnectPoliciesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backoff_data()
    {
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("ceiling");
        QTest::addColumn<int>("resetAfter"); // attempts before a success; -1: none
        QTest::addColumn<Waits>("waits");
        QTest::newRow("doubles up to 30 s") << qint64(1000) << qint64(30000) << -1
                                            << Waits{1000, 2000, 4000, 8000, 16000, 30000, 30000};
        QTest::newRow("a success starts again") << qint64(1000) << qint64(30000) << 3
                                                << Waits{1000, 2000, 4000, 1000, 2000};
        QTest::newRow("a ceiling below the first wait") << qint64(5000) << qint64(3000) << -1 << Waits{3000, 3000};
        QTest::newRow("capture restart") << qint64(1000) << qint64(5000) << -1 << Waits{1000, 2000, 4000, 5000, 5000};
    }
    void backoff()
    {
        QFETCH(qint64, first);
        QFETCH(qint64, ceiling);
        QFETCH(int, resetAfter);
        QFETCH(Waits, waits);
        ReconnectBackoff backoff({std::chrono::milliseconds(first), std::chrono::milliseconds(ceiling)});
        Waits got;
        for (qsizetype i = 0; i < waits.size(); ++i) {
            if (i == resetAfter)
                backoff.reset();
            got.append(backoff.next().count());
        }
        QCOMPARE(got, waits);
    }

    // Each wait moves by up to a fifth of itself at random, so clients cut off together do not all
    // come back at once; the doubling goes on from the wait without its jitter.
    void backoffWaitsCarryJitter()
    {
        QList<double> randoms{0.0, 0.5, 0.999999, 0.25};
        ReconnectBackoff backoff({1000ms, 30000ms, 0.2}, [&randoms] { return randoms.takeFirst(); });
        QList<qint64> got;
        for (int i = 0; i < 4; ++i)
            got.append(backoff.next().count());
        QCOMPARE(got, (QList<qint64>{800, 2000, 4799, 7200}));
        QCOMPARE(AssemblyAIService::kDefaultReconnect.jitter, 0.2);
    }

    void defaultsAreOneToThirtySecondsAndTwoMinutes()
    {
        ReconnectBackoff backoff;
        QCOMPARE(backoff.next(), 1000ms);
        PendingAudioBuffer buffer;
        QCOMPARE(buffer.capacityBytes(), 120 * 32'000);
    }

    // One reopen is scheduled at a time; one made at once overtakes it; the back-off grows with
    // each, and while the end waits for kept audio no wait is longer than kFinishingReconnect.
    void oneReopenAtATime()
    {
        StreamReopening reopening({1000ms, 30000ms});
        const std::optional<StreamReopening::Scheduled> first = reopening.schedule(false);
        QVERIFY(first);
        QCOMPARE(first->wait, 1000ms);
        QVERIFY(!reopening.schedule(false)); // still scheduled
        QVERIFY(reopening.isCurrent(first->ticket));
        reopening.reopening();
        QVERIFY(!reopening.isCurrent(first->ticket));

        const std::optional<StreamReopening::Scheduled> second = reopening.schedule(false);
        QCOMPARE(second->wait, 2000ms);
        reopening.reopening(); // at once: the end waits for kept audio
        QVERIFY(!reopening.isCurrent(second->ticket));
        QCOMPARE(reopening.schedule(true)->wait, std::chrono::milliseconds(StreamReopening::kFinishingReconnect));
        reopening.reopening();
        QCOMPARE(reopening.schedule(false)->wait, 8000ms);
    }

    // The back-off starts again from its first wait only once a stream has taken audio for
    // kStreamHeld; a stream lost sooner leaves it growing.
    void aStreamThatHeldStartsTheBackoffAfresh_data()
    {
        QTest::addColumn<qint64>("heldMs");
        QTest::addColumn<bool>("lostFirst");
        QTest::addColumn<qint64>("nextWait");
        const qint64 held = std::chrono::milliseconds(StreamReopening::kStreamHeld).count();
        QTest::newRow("held") << held << false << qint64(1000);
        QTest::newRow("not long enough") << held - 1 << false << qint64(4000);
        QTest::newRow("lost before it held") << held << true << qint64(4000);
    }
    void aStreamThatHeldStartsTheBackoffAfresh()
    {
        QFETCH(qint64, heldMs);
        QFETCH(bool, lostFirst);
        QFETCH(qint64, nextWait);
        StreamReopening reopening({1000ms, 30000ms});
        reopening.schedule(false);
        reopening.reopening();
        reopening.schedule(false);
        reopening.reopening();
        const QDateTime began = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
        reopening.streamBegan(began);
        reopening.audioSent(began.addMSecs(heldMs / 2));
        if (lostFirst)
            reopening.streamLost();
        reopening.audioSent(began.addMSecs(heldMs));
        QCOMPARE(reopening.schedule(false)->wait.count(), nextWait);
    }

    // The kept audio's last turns are back once a finished turn reaches its end or its wait's
    // time-out comes; a lost stream ends the wait, and an earlier wait's time-out does nothing.
    void theKeptAudiosLastTurns()
    {
        KeptAudioTurns turns;
        QVERIFY(!turns.isAwaited());
        const quint64 first = turns.await(12'000);
        QVERIFY(turns.isAwaited());
        QVERIFY(!turns.reachedBy(11'999));
        QVERIFY(turns.reachedBy(12'000));
        QVERIFY(!turns.isAwaited());
        QVERIFY(!turns.reachedBy(13'000)); // nothing awaited

        const quint64 second = turns.await(20'000);
        QVERIFY(!turns.timeOut(first));
        QVERIFY(turns.isAwaited());
        QVERIFY(turns.timeOut(second));
        QVERIFY(!turns.isAwaited());

        const quint64 lost = turns.await(30'000);
        turns.streamLost();
        QVERIFY(!turns.isAwaited());
        QVERIFY(!turns.timeOut(lost));
        const quint64 forgotten = turns.await(40'000);
        turns.forget();
        QVERIFY(!turns.isAwaited());
        QVERIFY(turns.timeOut(forgotten)); // its own time-out still comes, and finds it ended
    }

    // A stop's waits end at its own bound or at a quit's, whichever comes first; a quit's bound
    // reaches a stop under way and one still to come, and a later quit's never lengthens it.
    void aStopsWaitsEndAtTheFirstBound()
    {
        const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
        StreamStopBound alone;
        alone.begin(t0, 90s);
        QCOMPARE(alone.timeLeft(t0.addSecs(10)), 80000ms);
        QCOMPARE(alone.withinBound(120s, t0.addSecs(10)), 120000ms); // no quit: as given
        QCOMPARE(alone.timeLeft(t0.addSecs(91)), 0ms);

        StreamStopBound quitFirst;
        QVERIFY(!quitFirst.shorten(t0, 4s)); // no stop under way yet
        quitFirst.begin(t0.addSecs(1), 90s);
        QCOMPARE(quitFirst.timeLeft(t0.addSecs(1)), 3000ms);
        QCOMPARE(quitFirst.withinBound(20s, t0.addSecs(1)), 3000ms);

        StreamStopBound quitDuring;
        quitDuring.begin(t0, 90s);
        QVERIFY(quitDuring.shorten(t0.addSecs(10), 4s));
        QCOMPARE(quitDuring.timeLeft(t0.addSecs(10)), 4000ms);
        QVERIFY(!quitDuring.shorten(t0.addSecs(11), 8s)); // later than the first quit's
        QCOMPARE(quitDuring.timeLeft(t0.addSecs(11)), 3000ms);

        StreamStopBound ownBoundSooner;
        ownBoundSooner.begin(t0, 2s);
        QVERIFY(!ownBoundSooner.shorten(t0, 4s));
        QCOMPARE(ownBoundSooner.timeLeft(t0), 2000ms);
    }

    void bufferBound_data()
    {
        QTest::addColumn<qint64>("capacityMs");
        QTest::addColumn<QList<int>>("chunkSizes"); // chunk i is filled with the byte 'a' + i
        QTest::addColumn<QByteArray>("kept");
        QTest::addColumn<qsizetype>("dropped");
        QTest::newRow("within the bound") << qint64(100) << QList<int>{1000, 1000} << (QByteArray(1000, 'a') + QByteArray(1000, 'b'))
                                          << qsizetype(0);
        QTest::newRow("exactly full") << qint64(100) << QList<int>{1600, 1600} << (QByteArray(1600, 'a') + QByteArray(1600, 'b'))
                                      << qsizetype(0);
        QTest::newRow("oldest dropped first") << qint64(100) << QList<int>{1600, 1600, 1600}
                                              << (QByteArray(1600, 'b') + QByteArray(1600, 'c')) << qsizetype(1600);
        QTest::newRow("as many as needed") << qint64(100) << QList<int>{1000, 1000, 1000, 3200}
                                           << QByteArray(3200, 'd') << qsizetype(3000);
        QTest::newRow("a chunk larger than the bound keeps its newest part")
            << qint64(50) << QList<int>{400, 2000} << QByteArray(1600, 'b') << qsizetype(800);
    }
    void bufferBound()
    {
        QFETCH(qint64, capacityMs);
        QFETCH(QList<int>, chunkSizes);
        QFETCH(QByteArray, kept);
        QFETCH(qsizetype, dropped);
        PendingAudioBuffer buffer{std::chrono::milliseconds(capacityMs)};
        for (qsizetype i = 0; i < chunkSizes.size(); ++i)
            buffer.append(chunkOf(chunkSizes.at(i), char('a' + i)));
        QVERIFY(buffer.bytes() <= buffer.capacityBytes());
        QCOMPARE(buffer.bytes(), kept.size());
        QCOMPARE(joined(buffer.takeAll()), kept);
        QVERIFY(buffer.isEmpty());
        QCOMPARE(buffer.takeDroppedBytes(), dropped);
        QCOMPARE(buffer.droppedBytes(), 0);
    }

    // Silence that no longer fits goes without being counted: it held nothing to lose.
    void onlySoundDroppedIsCounted()
    {
        PendingAudioBuffer buffer{std::chrono::milliseconds(100)}; // 3,200 bytes
        buffer.append(chunkOf(1600, '\0'));
        buffer.append(chunkOf(1600, 'a'));
        buffer.append(chunkOf(1600, '\0'));
        QCOMPARE(buffer.droppedBytes(), 0);
        buffer.append(chunkOf(1600, 'b'));
        QCOMPARE(buffer.droppedBytes(), 1600);
    }

    // Audio sent but never recognised goes back in front of what was kept meanwhile, within the
    // same bound; it then leaves again oldest first, in pieces of a given size.
    void replayedAudioGoesInFrontWithinTheBound()
    {
        PendingAudioBuffer buffer{std::chrono::milliseconds(150)}; // 4,800 bytes
        buffer.append(chunkOf(1600, 'c'));
        buffer.append(chunkOf(1600, 'd'));
        buffer.prepend({chunkOf(1600, 'a'), chunkOf(1600, 'b')});
        QCOMPARE(buffer.bytes(), 4800);
        QCOMPARE(buffer.droppedBytes(), 1600);
        QCOMPARE(joined(buffer.takeFront(3200)), QByteArray(1600, 'b') + QByteArray(1600, 'c'));
        QCOMPARE(joined(buffer.takeFront(100)), QByteArray(1600, 'd'));
        QVERIFY(buffer.isEmpty());
        QCOMPARE(buffer.bytes(), 0);
        QVERIFY(buffer.takeFront(3200).isEmpty());
    }

    void durationText()
    {
        QCOMPARE(PendingAudioBuffer::durationText(32'000 * 30), QStringLiteral("30.0 s"));
        QCOMPARE(PendingAudioBuffer::durationText(1600), QStringLiteral("0.1 s"));
    }

    void skippedChunkLog_data()
    {
        QTest::addColumn<QString>("events"); // s: a chunk skipped, e: the outage ends
        QTest::addColumn<QStringList>("lines");
        const QString first = QStringLiteral("⚠️ AssemblyAI: Not ready for audio, skipping chunk");
        const auto count = [](int n) { return QStringLiteral("⚠️ AssemblyAI: Not ready for audio, skipped %1 chunks").arg(n); };
        QTest::newRow("no outage") << QStringLiteral("e") << QStringList{};
        QTest::newRow("one skip") << QStringLiteral("se") << QStringList{first, count(1)};
        QTest::newRow("a minute at 20 a second") << QString(1200, QLatin1Char('s')) + QLatin1Char('e')
                                                 << QStringList{first, count(1200)};
        QTest::newRow("two outages") << QStringLiteral("sssesse") << QStringList{first, count(3), first, count(2)};
        QTest::newRow("still under way") << QStringLiteral("sss") << QStringList{first};
    }
    void skippedChunkLog()
    {
        QFETCH(QString, events);
        QFETCH(QStringList, lines);
        DiagnosticCapture capture;
        SkippedChunkLog log;
        for (const QChar event : events) {
            if (event == QLatin1Char('s'))
                log.skipped();
            else
                log.outageEnded();
        }
        QCOMPARE(capture.lines(), lines);
    }
};

QTEST_GUILESS_MAIN(ReconnectPoliciesTest)
#include "tst_reconnect_policies.moc"
