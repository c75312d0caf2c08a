#pragma once

#include <QString>

#include <functional>

// The app's diagnostics: one line each on standard output, flushed at once. Safe to call from
// any thread; lines never interleave. Tests replace the sink to read what was printed (the sink
// runs under the diagnostics' lock: it must not print itself).
namespace Diagnostics {

using Sink = std::function<void(const QString &line)>;

void print(const QString &line);

// Replaces where lines go; an empty sink restores standard output. Returns the previous sink.
Sink setSink(Sink sink);

} // namespace Diagnostics
