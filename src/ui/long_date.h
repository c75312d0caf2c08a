#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

// The long date style: the medium date with the month's full name ("March 5, 2026" in United
// States English, "5. März 2026" in German). Qt's own long format carries the weekday as well.
QString formatLongDate(const QDate &date, const QLocale &locale = QLocale());
// The date of the moment in the local time zone.
QString formatLongDate(const QDateTime &dateTime, const QLocale &locale = QLocale());
