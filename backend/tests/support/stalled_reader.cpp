#include "support/stalled_reader.h"

#include "support/test_backend.h"
#include "support/test_paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace {

constexpr auto kStarvedReader = "starved-reader";

// The name the system shows for a stalled reader of that kind.
QByteArray shownName(Stall stall)
{
    return stall == Stall::Waiting ? QByteArrayLiteral("sleep") : QByteArrayLiteral("spinning-reader");
}

// A shell script of that name and body, written into the directory and made executable; its
// path, empty when it cannot be written.
QString script(const QTemporaryDir &directory, const QString &name, const QByteArray &body)
{
    const QString path = directory.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n" + body) < 0)
        return {};
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    return path;
}

} // namespace

QString stalledReader(const QTemporaryDir &directory, Stall stall)
{
    // A script runs under its own name: the spinning one loops in itself.
    return stall == Stall::Waiting ? script(directory, QStringLiteral("stalled-reader"), "exec sleep 600\n")
                                   : script(directory, QString::fromLatin1(shownName(stall)), "while :; do :; done\n");
}

std::unique_ptr<TestBackend> backendWithStalledReader(const QTemporaryDir &programs,
                                                      const std::function<void(BackendOptions &)> &configure,
                                                      Stall stall)
{
    const QString reader = stalledReader(programs, stall);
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

int stalledReadersRunning(Stall stall)
{
    return childrenNamed(shownName(stall));
}

int stalledReaders(char state, Stall stall)
{
    const QList<ChildProcess> readers = childrenOf(QCoreApplication::applicationPid(), shownName(stall));
    return int(std::count_if(readers.cbegin(), readers.cend(),
                             [state](const ChildProcess &reader) { return reader.state == state; }));
}

QString readerAnsweringOnly(const QTemporaryDir &directory, const QByteArray &marker)
{
    return script(directory, QStringLiteral("answering-reader"),
                  "if grep -q -F '" + marker + "'; then exit 0; fi\nexec sleep 600\n");
}

QString starvedReader(const QTemporaryDir &directory)
{
    return script(directory, QString::fromLatin1(kStarvedReader),
                  "kill -STOP $$\nexec '" + TestPaths::backendExecutable().toLocal8Bit() + "' \"$@\"\n");
}

QList<ChildProcess> starvedReaders()
{
    return childrenOf(QCoreApplication::applicationPid(), kStarvedReader);
}
