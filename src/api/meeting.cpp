#include "api/meeting.h"

#include "core/date_text.h"

QString Meeting::formattedTimeRange(const QLocale &locale) const
{
    return DateText::timeRange(startTimestampUtc, endTimestampUtc, locale);
}

QString Meeting::formattedDuration() const
{
    const qint64 minutes = startTimestampUtc.msecsTo(endTimestampUtc) / 60'000; // truncated toward zero
    // Below an hour (an end before the start included) the text is the plain minutes, such as -90m.
    if (minutes < 60)
        return QString::number(minutes) + QLatin1Char('m');
    return QString::number(minutes / 60) + QStringLiteral("h ") + QString::number(minutes % 60) + QLatin1Char('m');
}
