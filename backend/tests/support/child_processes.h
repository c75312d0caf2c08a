#pragma once

#include <QByteArrayView>

// How many children of this process whose program has this name (as the system shortens it, to
// 15 characters) are alive: running or stopped, not yet ended.
int childrenNamed(QByteArrayView name);

// How many children of this process are alive that run the backend's executable: the readers of
// a backend in this process, checking or reading a document.
int documentReadersAlive();
