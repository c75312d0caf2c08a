#pragma once

#include <QByteArrayView>
#include <QElapsedTimer>
#include <QHttpServerRequest>

// One line on standard output per request: time, method, path, status and duration. Only the
// path is written, never the query or the body, so no token, code or verifier reaches the log;
// a long method or path is cut.
class RequestLog
{
public:
    // The line of one request, whose reply may be made after Qt has moved on to the next
    // request: takes what the line says while the request is at hand and times it from then.
    class Entry
    {
    public:
        explicit Entry(const QHttpServerRequest &request);
        void write(int status) const;

    private:
        QString m_method;
        QString m_path;
        QElapsedTimer m_started;
    };

    // A request answered before Qt's parser read it, from its raw request line ("-" where a
    // part is missing).
    static void writeRefused(QByteArrayView method, QByteArrayView target, int status);

private:
    static void writeLine(const QString &method, const QString &path, int status, qint64 elapsedMicroseconds);
};
