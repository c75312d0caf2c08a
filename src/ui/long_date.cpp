/*
 * Builds a long date format from the locale's medium format by widening each three-letter month
 * run outside quoted text to the full name, then formats the date with it.
 */
#include "ui/long_date.h"

#include "ui/medium_date.h"

namespace {

// The medium format with each short month name ("MMM", outside quoted text) made the full name.
QString longDateFormat(const QLocale &locale)
{
    const QString medium = mediumDateFormat(locale);
    QString format;
    bool quoted = false;
    for (qsizetype i = 0; i < medium.size();) {
        const QChar c = medium.at(i);
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('M')) {
            qsizetype end = i;
            while (end < medium.size() && medium.at(end) == c)
                ++end;
            // Only a run of exactly three becomes four. "MMM d, yyyy" becomes "MMMM d, yyyy",
            // while M, MM or MMMM are copied unchanged.
            format += end - i == 3 ? QStringLiteral("MMMM") : medium.mid(i, end - i);
            i = end;
            continue;
        }
        format += c;
        ++i;
    }
    return format;
}

} // namespace

QString formatLongDate(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, longDateFormat(locale));
}

QString formatLongDate(const QDateTime &dateTime, const QLocale &locale)
{
    // Converting to local time first means the shown day can differ from the moment's UTC date.
    return formatLongDate(dateTime.toLocalTime().date(), locale);
}
