#include "meetings/month_key.h"

namespace MonthKey {

int of(const QDateTime &instant)
{
    const QDate day = instant.toLocalTime().date();
    return day.year() * 12 + day.month();
}

QDate firstDay(int key)
{
    // Month 12 of a year is year × 12 + 12: step back one so the division finds its year.
    return QDate((key - 1) / 12, (key - 1) % 12 + 1, 1);
}

QString title(int key, const QLocale &locale)
{
    return locale.toString(firstDay(key), QStringLiteral("MMMM yyyy"));
}

} // namespace MonthKey
