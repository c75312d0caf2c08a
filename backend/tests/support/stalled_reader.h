#pragma once

#include <QString>

class QTemporaryDir;

// A document reader program, written into the directory, that never answers: what is uploaded
// stays waiting for its check or its reading. Empty when it cannot be written.
QString stalledReader(const QTemporaryDir &directory);

// How many children of this process run a stalled reader now.
int stalledReadersRunning();
