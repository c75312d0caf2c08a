#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

// A calendar month as one whole number, year × 12 + month (1 to 12): later months have larger
// keys, so months are grouped and ordered by the number, never by their names.
namespace MonthKey {

// The month of the instant in the local time zone.
int of(const QDateTime &instant);
// The first day of the month.
QDate firstDay(int key);
// The month's full name and four-digit year in the locale ("March 2026", "März 2026").
QString title(int key, const QLocale &locale = QLocale());

} // namespace MonthKey
