/*
 * Writes one access-log line per answered request to standard output and flushes at once, so each
 * line shows up even if the process stops right after.
 */
#include "request_log.h"

#include <QDateTime>
#include <QMetaEnum>

#include <cstdio>

void RequestLog::write(const QHttpServerRequest &request, int status, qint64 elapsedMicroseconds)
{
    // The method enum's key name, upper-cased; a value with no key gives an empty array, which is
    // logged as UNKNOWN.
    const QByteArray method =
        QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method()))).toUpper();
    const QString line = QStringLiteral("%1 %2 %3 %4 %5 ms\n")
                             .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs),
                                  QString::fromLatin1(method.isEmpty() ? QByteArray("UNKNOWN") : method),
                                  request.url().path(QUrl::FullyEncoded), QString::number(status),
                                  QString::number(double(elapsedMicroseconds) / 1000.0, 'f', 1));
    std::fputs(line.toUtf8().constData(), stdout);
    std::fflush(stdout);
}
