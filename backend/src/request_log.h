#pragma once

#include <QHttpServerRequest>

// One line on standard output per request: time, method, path, status and duration. Only the
// path is written, never the query or the body, so no token, code or verifier reaches the log.
class RequestLog
{
public:
    static void write(const QHttpServerRequest &request, int status, qint64 elapsedMicroseconds);
};
