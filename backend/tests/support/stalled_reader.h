#pragma once

#include <QString>

#include <functional>
#include <memory>

class QTemporaryDir;
class TestBackend;
struct BackendOptions;

// A document reader program, written into the directory, that never answers: what is uploaded
// stays waiting for its check or its reading. Empty when it cannot be written.
QString stalledReader(const QTemporaryDir &directory);

// The backend in this process with the stalled reader, written into `programs`, as its document
// reader: what is uploaded waits for its reading, and a PDF file for its check, each given 600 s,
// far longer than any test. `configure` may change more of the options (a check's own time
// limit, say). None when the reader cannot be written.
std::unique_ptr<TestBackend> backendWithStalledReader(const QTemporaryDir &programs,
                                                      const std::function<void(BackendOptions &)> &configure = {});

// How many children of this process run a stalled reader now (stopped ones too).
int stalledReadersRunning();
// How many children of this process that run a stalled reader are in this state ('T' stopped, 'Z'
// ended and not yet waited for).
int stalledReaders(char state);
