// The speech-to-text stream's flood guard on its own: what a client may send at once and at
// which pace afterwards.
#include "speech/audio_pace_guard.h"

#include <QTest>

namespace {

// audioMs of audio arriving at elapsedMs, and whether the guard takes it.
struct Arrival
{
    qint64 audioMs;
    qint64 elapsedMs;
    bool admitted;
};

} // namespace

Q_DECLARE_METATYPE(QList<Arrival>)

class TestBackendAudioPace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theGuardTakesABurstThenItsPace_data()
    {
        QTest::addColumn<QList<Arrival>>("arrivals");
        // Burst 30 s, pace 4x real time.
        QTest::newRow("the whole burst at once") << QList<Arrival>{{30'000, 0, true}};
        QTest::newRow("more than the burst at once") << QList<Arrival>{{30'050, 0, false}};
        QTest::newRow("a flood in pieces") << QList<Arrival>{{20'000, 0, true}, {10'000, 10, true}, {1'000, 20, false}};
        QTest::newRow("the burst, then the pace")
            << QList<Arrival>{{30'000, 0, true}, {4'000, 1'000, true}, {4'000, 2'000, true}, {4'100, 3'000, false}};
        QTest::newRow("a refused piece takes nothing")
            << QList<Arrival>{{30'000, 0, true}, {5'000, 1'000, false}, {4'000, 1'000, true}};
        QTest::newRow("a quiet while refills no more than the burst")
            << QList<Arrival>{{10'000, 0, true}, {30'000, 600'000, true}, {100, 600'000, false}};
        QTest::newRow("real time for hours") << [] {
            QList<Arrival> arrivals{{30'000, 0, true}};
            for (qint64 second = 1; second <= 3 * 3600; ++second)
                arrivals.append({1'000, second * 1000, true});
            return arrivals;
        }();
    }
    void theGuardTakesABurstThenItsPace()
    {
        QFETCH(QList<Arrival>, arrivals);
        AudioPaceGuard guard({30'000, 4.0});
        for (const Arrival &arrival : arrivals)
            QCOMPARE(guard.admit(arrival.audioMs, arrival.elapsedMs), arrival.admitted);
    }
};

QTEST_GUILESS_MAIN(TestBackendAudioPace)
#include "tst_backend_audio_pace.moc"
