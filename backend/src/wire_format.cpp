/*
 * Writes instants as UTC ISO 8601 text with milliseconds, and makes and checks identifiers in
 * lower-case UUID text. timestamp formats years 0 to 9999 itself and leaves any other year to
 * QDateTime. canonicalId accepts either case and returns the lower-case form.
 */
#include "wire_format.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>

#include <chrono>
#include <cstdio>

QString WireFormat::timestamp(qint64 msecsSinceEpoch)
{
    // The same text as QDateTime's ISODateWithMs in UTC, without building a QDateTime: replies
    // write two per meeting.
    using namespace std::chrono;
    const sys_time<milliseconds> time{milliseconds(msecsSinceEpoch)};
    // floor rounds toward the earlier day, so instants before 1970 keep a time of day between zero
    // and one day: -1 ms gives 1969-12-31 and 23:59:59.999, not a negative clock.
    const sys_days day = floor<days>(time);
    const year_month_day date(day);
    // Only four-digit years fit the %04d field, so any other year goes through QDateTime's
    // ISODateWithMs instead.
    if (int(date.year()) < 0 || int(date.year()) > 9999)
        return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::UTC).toString(Qt::ISODateWithMs);
    const hh_mm_ss<milliseconds> clock(time - day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()), int(clock.hours().count()), int(clock.minutes().count()),
                  int(clock.seconds().count()), int(clock.subseconds().count()));
    return QString::fromLatin1(text);
}

QString WireFormat::newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

std::optional<QString> WireFormat::canonicalId(const QString &text)
{
    // Static, so the pattern is compiled once; anchored, so the whole text must be UUID text, not
    // just contain it.
    static const QRegularExpression kUuid(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}")));
    if (!kUuid.match(text).hasMatch())
        return std::nullopt;
    return text.toLower();
}
