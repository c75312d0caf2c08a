#include "backend_process.h"

#include <QRegularExpression>

#include <cstdio>

std::optional<quint16> BackendProcess::start(QProcess &process, const QString &program, const QStringList &arguments,
                                             const char *who)
{
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments);
    // A single read may bring only part of a line, hence the loop. The NotRunning check ends the
    // wait if the program exits first, which leaves firstLine empty and fails the match.
    while (!process.canReadLine() && process.state() != QProcess::NotRunning)
        process.waitForReadyRead(5000);
    const QString firstLine = QString::fromUtf8(process.readLine()).trimmed();
    const QRegularExpressionMatch address =
        QRegularExpression(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)$")).match(firstLine);
    if (!address.hasMatch()) {
        std::fprintf(stderr, "%s: the backend did not start: %s\n", who, qPrintable(firstLine));
        return std::nullopt;
    }
    // The request log goes nowhere, but it is still written.
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, [&process] { process.readAll(); });
    return address.captured(1).toUShort();
}
