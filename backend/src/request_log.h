#pragma once

#include <QByteArrayView>
#include <QHttpServerRequest>

// One line on standard output per request: time, method, path, status and duration. Only the
// path is written, never the query or the body, so no token, code or verifier reaches the log;
// a long method or path is cut.
class RequestLog
{
public:
    static void write(const QHttpServerRequest &request, int status, qint64 elapsedMicroseconds);
    // A request answered before Qt's parser read it, from its raw request line ("-" where a
    // part is missing).
    static void writeRefused(QByteArrayView method, QByteArrayView target, int status);

private:
    static void writeLine(const QString &method, const QString &path, int status, qint64 elapsedMicroseconds);
};
