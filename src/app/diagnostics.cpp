/*
 * Writes diagnostic lines to standard output, or hands them to a replaceable sink when one is set.
 * setSink swaps in a new sink and returns the previous one, so a caller can restore it afterwards.
 */
#include "app/diagnostics.h"

#include <cstdio>

namespace Diagnostics {
namespace {

Sink &currentSink()
{
    static Sink sink;
    return sink;
}

} // namespace

void print(const QString &line)
{
    if (const Sink &sink = currentSink()) {
        sink(line);
        return;
    }
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    // Flushed after each line so the line shows at once.
    std::fflush(stdout);
}

Sink setSink(Sink sink)
{
    Sink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

} // namespace Diagnostics
