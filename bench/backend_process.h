#pragma once

#include <QProcess>
#include <QStringList>

#include <optional>

// The local backend's program run by a benchmark.
namespace BackendProcess {

// Starts program on a free port of 127.0.0.1 with the arguments beyond the port, its log read
// and dropped; the port, or none (the reason printed on standard error, after who) when it did
// not start.
std::optional<quint16> start(QProcess &process, const QString &program, const QStringList &arguments, const char *who);

} // namespace BackendProcess
