#pragma once

// The speech recogniser's own log, which would flood the backend's request log.
namespace RecognizerLog {

// Switches it off, once for the whole process: a log file set per decoder is process-wide too,
// and a second decoder loading at the same time would close it under the first.
void silence();

} // namespace RecognizerLog
