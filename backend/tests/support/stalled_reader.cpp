#include "support/stalled_reader.h"

#include "support/test_backend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
    const QByteArray parent = QByteArray::number(QCoreApplication::applicationPid());
    int running = 0;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state parent ...": the name may hold spaces, the rest does not.
        const QByteArray line = stat.readAll();
        const qsizetype nameEnd = line.lastIndexOf(')');
        const QList<QByteArray> rest = line.mid(nameEnd + 2).split(' ');
        if (line.contains("(sleep)") && rest.size() > 1 && rest.at(0) != "Z" && rest.at(1) == parent)
            ++running;
    }
    return running;
}
