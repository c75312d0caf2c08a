#include "core/diagnostics.h"

#include <cstdio>
#include <mutex>

namespace Diagnostics {
namespace {

// One lock for the sink and standard output: lines from several threads never interleave, and a
// sink is never replaced while it runs.
std::mutex &lock()
{
    static std::mutex mutex;
    return mutex;
}

Sink &currentSink()
{
    static Sink sink;
    return sink;
}

} // namespace

void print(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    const std::lock_guard<std::mutex> guard(lock());
    if (const Sink &sink = currentSink()) {
        sink(line);
        return;
    }
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

Sink setSink(Sink sink)
{
    const std::lock_guard<std::mutex> guard(lock());
    Sink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

} // namespace Diagnostics
