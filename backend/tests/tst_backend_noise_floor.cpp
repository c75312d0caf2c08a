/*
 * Checks NoiseFloor::added, which returns the given 16-bit samples with a hiss added. Over
 * all-zero input, the level of the result, as measured by VoiceActivityDetector::level, must lie
 * within 0.5 of NoiseFloor::kLevel. The hiss sequence carries on from call to call, and restart()
 * rewinds it to its start. Samples at either full-scale end must stay near that end rather than
 * wrap to the other sign.
 */
#include "speech/noise_floor.h"
#include "speech/voice_activity_detector.h"

#include <QTest>

#include <algorithm>

// The hiss under the recogniser's audio: at its level over digital silence, the same after every
// restart, and clipped rather than wrapped around at full scale.
class TestBackendNoiseFloor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void digitalSilenceBecomesHissAtTheFloorLevel()
    {
        NoiseFloor floor;
        const std::vector<qint16> silence(16000, 0);
        const std::vector<qint16> heard = floor.added(silence.data(), qsizetype(silence.size()));
        // The output has one sample for each input sample.
        QCOMPARE(heard.size(), silence.size());
        const double level = VoiceActivityDetector::level(heard.data(), qsizetype(heard.size()));
        QVERIFY2(std::abs(level - NoiseFloor::kLevel) < 0.5, qPrintable(QString::number(level)));
    }

    void theHissStartsOverTheSameAfterARestart()
    {
        const std::vector<qint16> silence(800, 0);
        NoiseFloor floor;
        const std::vector<qint16> first = floor.added(silence.data(), qsizetype(silence.size()));
        const std::vector<qint16> second = floor.added(silence.data(), qsizetype(silence.size()));
        // A second call continues the sequence rather than repeating it.
        QVERIFY(first != second);
        floor.restart();
        QCOMPARE(floor.added(silence.data(), qsizetype(silence.size())), first);
        NoiseFloor other;
        // A new floor that is restarted gives the same hiss as a restarted used one, so the
        // sequence's start is fixed.
        other.restart();
        QCOMPARE(other.added(silence.data(), qsizetype(silence.size())), first);
    }

    void fullScaleSamplesAreClippedNotWrapped_data()
    {
        QTest::addColumn<int>("sample");
        QTest::newRow("highest") << 32767;
        QTest::newRow("lowest") << -32768;
    }

    void fullScaleSamplesAreClippedNotWrapped()
    {
        QFETCH(int, sample);
        const std::vector<qint16> loud(4000, qint16(sample));
        NoiseFloor floor;
        const std::vector<qint16> heard = floor.added(loud.data(), qsizetype(loud.size()));
        const auto [lowest, highest] = std::minmax_element(heard.begin(), heard.end());
        // A wrapped sample would land near the other end, about 65535 away. Clipping keeps the
        // lowest and the highest output within 1000 of the input.
        QVERIFY2(std::abs(*lowest - sample) < 1000 && std::abs(*highest - sample) < 1000,
                 qPrintable(QStringLiteral("%1..%2").arg(*lowest).arg(*highest)));
    }
};

QTEST_GUILESS_MAIN(TestBackendNoiseFloor)
#include "tst_backend_noise_floor.moc"
