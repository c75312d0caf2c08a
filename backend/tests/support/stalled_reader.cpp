#include "support/stalled_reader.h"

#include "support/child_processes.h"
#include "support/test_backend.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

QString stalledReader(const QTemporaryDir &directory)
{
    const QString path = directory.filePath(QStringLiteral("stalled-reader"));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly) || script.write("#!/bin/sh\nexec sleep 600\n") < 0)
        return {};
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    return path;
}

std::unique_ptr<TestBackend> backendWithStalledReader(const QTemporaryDir &programs,
                                                      const std::function<void(BackendOptions &)> &configure)
{
    const QString reader = stalledReader(programs);
    if (reader.isEmpty())
        return nullptr;
    // Kept by the backend for its restarts: it holds its own copies.
    return std::make_unique<TestBackend>([reader, configure](BackendOptions &options) {
        options.documentReading.program = reader;
        options.documentReading.timeLimitMs = 600'000;
        options.documentReading.checkTimeLimitMs = 600'000;
        if (configure)
            configure(options);
    });
}

int stalledReadersRunning()
{
    return childrenNamed("sleep");
}

int stalledReaders(char state)
{
    const QList<ChildProcess> readers = childrenOf(QCoreApplication::applicationPid(), "sleep");
    return int(std::count_if(readers.cbegin(), readers.cend(),
                             [state](const ChildProcess &reader) { return reader.state == state; }));
}
