/*
 * Converts between wire text and values: timestamps to and from UTC milliseconds since the epoch,
 * and UUID ids, both newly created and put into canonical form. timestamp writes digits into a
 * fixed template. parseTimestamp accepts a date-time with an optional fraction and offset, and
 * shifts it by that offset to UTC.
 */
#include "wire/wire_format.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>

#include <chrono>

QString WireFormat::timestamp(qint64 msecsSinceEpoch)
{
    // The same text as QDateTime's ISODateWithMs in UTC, written without building a QDateTime
    // or parsing a format: replies write two per meeting.
    using namespace std::chrono;
    const sys_time<milliseconds> time{milliseconds(msecsSinceEpoch)};
    // floor rather than truncation puts times before 1970 on the previous day with a positive time
    // of day. Example: -1 ms gives 1969-12-31 with msOfDay 86,399,999, which is 23:59:59.999.
    const sys_days day = floor<days>(time);
    const year_month_day date(day);
    const int year = int(date.year());
    // Years that do not fit in four digits are left to QDateTime.
    if (year < 1 || year > 9999)
        return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::UTC).toString(Qt::ISODateWithMs);
    const qint64 msOfDay = (time - day).count();
    char16_t text[] = u"0000-00-00T00:00:00.000Z";
    const auto put = [&text](int at, qint64 value, int digits) {
        // Digits are written from right to left, so leading zeros stay in place: put(20, 7, 3)
        // writes "007".
        for (int index = at + digits - 1; index >= at; --index, value /= 10)
            text[index] = char16_t(u'0' + value % 10);
    };
    put(0, year, 4);
    put(5, unsigned(date.month()), 2);
    put(8, unsigned(date.day()), 2);
    put(11, msOfDay / 3'600'000, 2);
    put(14, msOfDay / 60'000 % 60, 2);
    put(17, msOfDay / 1000 % 60, 2);
    put(20, msOfDay % 1000, 3);
    return QString::fromUtf16(text, 24);
}

std::optional<qint64> WireFormat::parseTimestamp(const QString &text)
{
    static const QRegularExpression kDateTime(QStringLiteral(
        "^([0-9]{4})-([0-9]{2})-([0-9]{2})[Tt]([0-9]{2}):([0-9]{2}):([0-9]{2})(?:\\.([0-9]{1,9}))?([Zz]|[+-][0-9]{2}:[0-9]{2})?$"));
    const QRegularExpressionMatch match = kDateTime.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // The fraction is padded and then cut to milliseconds: ".5" becomes "500", ".123456789"
    // becomes 123, and no fraction gives "00", which is 0.
    const QString fraction = (match.captured(7) + QStringLiteral("00")).left(3);
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(), fraction.toInt());
    // Dates and times that do not exist, such as a 30th of February or hour 24, are refused.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    qint64 offsetSeconds = 0;
    const QString zone = match.captured(8);
    // Six characters means ±hh:mm. "Z", "z" or no zone at all leaves the offset at 0, so the time
    // is taken as UTC.
    if (zone.size() == 6) {
        const int hours = zone.mid(1, 2).toInt();
        const int minutes = zone.mid(4, 2).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 60 + minutes) * 60 * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    // The offset is subtracted: 10:00+02:00 is 08:00 UTC.
    return QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch() - offsetSeconds * 1000;
}

QString WireFormat::newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

std::optional<QString> WireFormat::canonicalId(const QString &text)
{
    static const QRegularExpression kUuid(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}")));
    // Either case is accepted, without braces. The result is lower case, so the same id always
    // compares equal as text.
    if (!kUuid.match(text).hasMatch())
        return std::nullopt;
    return text.toLower();
}
