/*
 * Writes request dates in one fixed UTC form and reads backend dates in several ISO 8601 forms.
 * Reading splits the text with one pattern into date, time, fraction and zone, checks that
 * combination against the accepted forms, then builds a UTC QDateTime.
 */
#include "api/json_date_coding.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace JsonDateCoding {

QString encodeRequestDate(const QDateTime &date)
{
    // The date is moved to UTC first, so a local 14:30:05.2 at +02:00 becomes "…T12:30:05.200Z"
    // with exactly three fraction digits.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

namespace {

struct DateParts
{
    QDate day;
    bool hasTime = false;
    QTime time;
    QString fraction;           // the digits after the point, empty without a fractional part
    bool hasZone = false;
    bool zoneIsZ = false;
    int offsetSeconds = 0;
};

std::optional<DateParts> split(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:T(\d{2}):(\d{2}):(\d{2})(?:\.(\d+))?(Z|[+-]\d{2}:?\d{2})?)?$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    DateParts parts;
    // QDate rejects days that do not exist, such as February 30, even though the pattern accepted
    // the digits.
    parts.day = QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!parts.day.isValid())
        return std::nullopt;
    if (match.capturedLength(4) > 0) {
        parts.hasTime = true;
        const QString fraction = match.captured(7);
        // Only the first three fraction digits count, and shorter ones are padded: ".5" gives 500
        // ms and ".1234567" gives 123 ms.
        const int milliseconds = fraction.isEmpty() ? 0 : fraction.left(3).leftJustified(3, QLatin1Char('0')).toInt();
        parts.time = QTime(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(), milliseconds);
        if (!parts.time.isValid())
            return std::nullopt;
        parts.fraction = fraction;
        const QString zone = match.captured(8);
        if (!zone.isEmpty()) {
            parts.hasZone = true;
            if (zone == QLatin1String("Z")) {
                parts.zoneIsZ = true;
            } else {
                QString digits = zone.mid(1);
                digits.remove(QLatin1Char(':'));
                if (digits.size() != 4)
                    return std::nullopt;
                const int hours = digits.left(2).toInt();
                const int minutes = digits.mid(2).toInt();
                if (hours > 23 || minutes > 59)
                    return std::nullopt;
                // An offset of "-05:30" gives -(5 × 3600 + 30 × 60) = -19800 seconds.
                parts.offsetSeconds = (zone.startsWith(QLatin1Char('-')) ? -1 : 1) * (hours * 3600 + minutes * 60);
            }
        }
    }
    return parts;
}

// Which of the forms of Part 2.104 reads text of these parts.
bool readable(const DateParts &parts)
{
    if (!parts.hasTime)
        return true; // "yyyy-MM-dd"
    const qsizetype digits = parts.fraction.size();
    if (digits > 0 && parts.hasZone)
        return true; // ISO 8601 with fractional seconds (also covers ".SSSZZZZZ", ".SSSSSSS'Z'", ".SSS'Z'")
    if (digits == 0)
        return true; // "ss" with ZZZZZ or 'Z' (patterns 1 and 7), or without a zone (pattern 8)
    // A fraction without a zone is readable only with three or six digits, so "12:00:00.1234" is
    // refused.
    return !parts.hasZone && (digits == 6 || digits == 3); // patterns 3 and 4
}

} // namespace

std::optional<QDateTime> decodeFlexibleDate(const QString &text)
{
    const std::optional<DateParts> parts = split(text);
    if (!parts || !readable(*parts))
        return std::nullopt;
    // A bare date means midnight UTC.
    if (!parts->hasTime)
        return QDateTime(parts->day, QTime(0, 0), QTimeZone::utc());
    if (parts->hasZone && !parts->zoneIsZ) {
        // The wall time is placed in a fixed-offset zone and then converted, so "10:00:00+02:00"
        // gives 08:00:00 UTC.
        const QDateTime local(parts->day, parts->time, QTimeZone(parts->offsetSeconds));
        return local.toUTC();
    }
    // Both "Z" and a time without any zone are taken as UTC.
    return QDateTime(parts->day, parts->time, QTimeZone::utc());
}

QString unreadableDateDebugDescription(const QString &text)
{
    // This text quotes the input, so it belongs in debugDescription rather than description.
    return QStringLiteral("Unable to decode date from string: '") + text
        + QStringLiteral("'. Supported formats: ISO8601 variants with/without timezone.");
}

} // namespace JsonDateCoding
