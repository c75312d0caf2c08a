/*
 * Joins the two short times and the whole minutes between them into one line.
 */
#include "prep/meeting_time_line.h"

#include "core/date_text.h"

QString meetingTimeLine(const QDateTime &start, const QDateTime &end, const QLocale &locale)
{
    // 2759 seconds become 45.
    const qint64 minutes = start.secsTo(end) / 60;
    return DateText::shortTime(start, locale) + QStringLiteral(" - ") + DateText::shortTime(end, locale)
           + QStringLiteral(" (") + QString::number(minutes) + QStringLiteral("m)");
}
