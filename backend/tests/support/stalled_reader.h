#pragma once

#include "support/child_processes.h"

#include <QString>

#include <functional>
#include <memory>

class QTemporaryDir;
class TestBackend;
struct BackendOptions;

// How a stalled reader never answers: it waits without running (it sleeps), or it runs for ever.
enum class Stall { Waiting, Spinning };

// A document reader program, written into the directory, that never answers: what is uploaded
// stays waiting for its check or its reading. Empty when it cannot be written.
QString stalledReader(const QTemporaryDir &directory, Stall stall = Stall::Waiting);

// The backend in this process with the stalled reader, written into `programs`, as its document
// reader: what is uploaded waits for its reading, and a PDF file for its check, each given 600 s,
// far longer than any test. `configure` may change more of the options (a check's own time
// limit, say). None when the reader cannot be written.
std::unique_ptr<TestBackend> backendWithStalledReader(const QTemporaryDir &programs,
                                                      const std::function<void(BackendOptions &)> &configure = {},
                                                      Stall stall = Stall::Waiting);

// How many children of this process run a stalled reader of that kind now (stopped ones too).
int stalledReadersRunning(Stall stall = Stall::Waiting);
// How many children of this process that run a stalled reader of that kind are in this state ('T'
// stopped, 'Z' ended and not yet waited for).
int stalledReaders(char state, Stall stall = Stall::Waiting);

// A document reader program, written into the directory, that answers at once for a document
// holding `marker` (a check that finds nothing wrong) and is a stalled reader that waits without
// running for the others. Empty when it cannot be written.
QString readerAnsweringOnly(const QTemporaryDir &directory, const QByteArray &marker);

// A document reader program, written into the directory, that stops itself (SIGSTOP) as soon as
// it starts, as a child that a busy machine gives no processor waits, and once let go (SIGCONT)
// is the backend's own reader. Empty when it cannot be written.
QString starvedReader(const QTemporaryDir &directory);
// The children of this process that run the starved reader.
QList<ChildProcess> starvedReaders();
