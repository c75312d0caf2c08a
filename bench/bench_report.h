#pragma once

#include <QList>
#include <QString>

#include <chrono>

// What a benchmark prints: one row per result, "<what><TAB><value><TAB><unit>" on standard
// output, which scripts/bench.sh gathers into one table. Everything else goes to standard error.
namespace BenchReport {

void row(const QString &what, double value, const QString &unit, int decimals = 1);

// The middle sample (the mean of the middle two for an even count); 0 without samples.
double median(QList<double> samples);

// Milliseconds between two points of the monotonic clock, which every process of the machine shares.
double milliseconds(std::chrono::steady_clock::duration duration);

} // namespace BenchReport
