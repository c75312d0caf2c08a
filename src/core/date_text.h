#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

// Dates and times as the screens show them, in the user's locale and local time zone.
namespace DateText {

// The locale's short time format without seconds, which some locales' short format carries
// (the C locale's "HH:mm:ss" gives "HH:mm").
QString shortTimeFormat(const QLocale &locale = QLocale());
// The time of day in the locale's short style ("3:04 PM", "15:04"), no date, no seconds.
QString shortTime(const QDateTime &instant, const QLocale &locale = QLocale());

// The two short times joined by " – " (blank, en dash, blank) in every locale; an end before
// the start is shown as given.
QString timeRange(const QDateTime &start, const QDateTime &end, const QLocale &locale = QLocale());

// The long date style, which QLocale lacks: the locale's long date format without the weekday
// and the separator that joined it ("March 5, 2026", "5. März 2026", "2026年3月5日").
QString longDateFormat(const QLocale &locale = QLocale());
QString longDate(const QDate &date, const QLocale &locale = QLocale());
// The local calendar day of the instant, in the long style.
QString longDate(const QDateTime &instant, const QLocale &locale = QLocale());

// The medium date style: the long one with the month's short name ("Mar 5, 2026", "5 Mar 2026",
// "5. März 2026").
QString mediumDateFormat(const QLocale &locale = QLocale());
QString mediumDate(const QDate &date, const QLocale &locale = QLocale());
// The local calendar day of the instant, in the medium style.
QString mediumDate(const QDateTime &instant, const QLocale &locale = QLocale());

// The instant's local time of day in the medium style: hours, minutes and seconds without the
// time zone ("3:04:05 PM", "15:04:05"). Diagnostics put it in square brackets.
QString mediumTime(const QDateTime &instant, const QLocale &locale = QLocale());

} // namespace DateText
