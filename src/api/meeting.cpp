#include "api/meeting.h"

#include "core/date_text.h"

QString Meeting::formattedTimeRange(const QLocale &locale) const
{
    return DateText::timeRange(startTimestampUtc, endTimestampUtc, locale);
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
