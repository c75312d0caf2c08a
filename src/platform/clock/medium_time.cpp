#include "platform/clock/medium_time.h"

#include <QRegularExpression>

QString mediumTimeText(const QDateTime &moment, const QLocale &locale)
{
    // The long style is the medium one plus the time zone ("t" in Qt's format).
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    const QString format = locale.timeFormat(QLocale::LongFormat).remove(zone).trimmed();
    return locale.toString(moment.toLocalTime().time(), format);
}
