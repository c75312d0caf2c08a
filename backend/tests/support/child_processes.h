#pragma once

#include <QByteArrayView>
#include <QList>

// A child process as the system shows it: its id and its state ('R' running, 'S' sleeping, 'T'
// stopped, 'Z' ended and not yet waited for, ...).
struct ChildProcess
{
    qint64 pid = 0;
    char state = 0;
};

// The children of the process `parent` whose program has this name (as the system shortens it, to
// 15 characters).
QList<ChildProcess> childrenOf(qint64 parent, QByteArrayView name);

// How many children of this process whose program has this name are alive: running or stopped,
// not yet ended.
int childrenNamed(QByteArrayView name);

// How many children of this process are alive that run the backend's executable: the readers of
// a backend in this process, checking or reading a document.
int documentReadersAlive();

// Whether the process has ended: it is gone, or only waits to be waited for.
bool hasEnded(qint64 pid);
