/*
 * Writes one access line per request to standard output, flushing each at once. An Entry takes the
 * method and path when the request arrives and writes them with the elapsed time once the status
 * is known. writeRefused logs requests refused from raw bytes, with a duration of zero.
 */
#include "http/request_log.h"

#include "wire/bounded_text.h"
#include "wire/wire_format.h"

#include <QDateTime>
#include <QMetaEnum>

#include <cstdio>

namespace {

constexpr qsizetype kMethodLength = 16;

} // namespace

RequestLog::Entry::Entry(const QHttpServerRequest &request)
    : m_path(request.url().path(QUrl::FullyEncoded))
{
    // The timer starts when the entry is made, so the duration reaches from then until write,
    // however much later the reply is made.
    m_started.start();
    // The method's enum key is uppercased; a value without a key gives an empty name, which is
    // logged as UNKNOWN.
    const QByteArray method =
        QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method()))).toUpper();
    m_method = QString::fromLatin1(method.isEmpty() ? QByteArray("UNKNOWN") : method);
}

void RequestLog::Entry::write(int status) const
{
    // Nanoseconds become microseconds here; writeLine then shows milliseconds with one decimal.
    writeLine(m_method, m_path, status, m_started.nsecsElapsed() / 1000);
}

void RequestLog::writeRefused(QByteArrayView method, QByteArrayView target, int status)
{
    // Everything from the first '?' on is cut off, so the query never reaches the line.
    const qsizetype query = target.indexOf('?');
    const QByteArrayView path = query < 0 ? target : target.first(query);
    // Only printable ASCII of the raw bytes reaches the line.
    const auto printable = [](QByteArrayView bytes) {
        QString text;
        for (const char c : bytes)
            text.append(c > ' ' && c < 0x7f ? QChar::fromLatin1(c) : QChar(u'?'));
        return text.isEmpty() ? QStringLiteral("-") : text;
    };
    writeLine(printable(method), printable(path), status, 0);
}

void RequestLog::writeLine(const QString &method, const QString &path, int status, qint64 elapsedMicroseconds)
{
    const QString line = QStringLiteral("%1 %2 %3 %4 %5 ms\n")
                             .arg(WireFormat::timestamp(QDateTime::currentMSecsSinceEpoch()),
                                  BoundedText::cut(method, kMethodLength), BoundedText::cut(path, BoundedText::kLogLength),
                                  QString::number(status), QString::number(double(elapsedMicroseconds) / 1000.0, 'f', 1));
    // Flushed after every line, so each line appears at once even when standard output is
    // buffered.
    std::fputs(line.toUtf8().constData(), stdout);
    std::fflush(stdout);
}
