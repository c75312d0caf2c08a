/*
 * Prints each result as one tab-separated row on standard output, and reduces samples to a median
 * or converts steady-clock durations to milliseconds.
 */
#include "bench_report.h"

#include <algorithm>
#include <cstdio>

namespace BenchReport {

void row(const QString &what, double value, const QString &unit, int decimals)
{
    const QByteArray line = (what + QLatin1Char('\t') + QString::number(value, 'f', decimals) + QLatin1Char('\t') + unit)
                                .toUtf8();
    std::printf("%s\n", line.constData());
    // Flushed after every row, so rows already printed reach the reading script even if the
    // process stops abruptly later.
    std::fflush(stdout);
}

double median(QList<double> samples)
{
    if (samples.isEmpty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const qsizetype middle = samples.size() / 2;
    // {3,1,2} sorts to {1,2,3} and gives 2; {4,1,3,2} gives (2+3)/2 = 2.5.
    return samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

double milliseconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

} // namespace BenchReport
