#include "api/meeting.h"

QString Meeting::formattedTimeRange(const QLocale &locale) const
{
    const auto timeOfDay = [&locale](const QDateTime &instant) {
        return locale.toString(instant.toLocalTime().time(), QLocale::ShortFormat);
    };
    return timeOfDay(startTimestampUtc) + QStringLiteral(" – ") + timeOfDay(endTimestampUtc);
}

QString Meeting::formattedDuration() const
{
    const qint64 minutes = startTimestampUtc.msecsTo(endTimestampUtc) / 60'000; // truncated toward zero
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (hours > 0)
        return QString::number(hours) + QStringLiteral("h ") + QString::number(rest) + QLatin1Char('m');
    return QString::number(rest) + QLatin1Char('m');
}
