#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

// The medium date style: the locale's long date without the weekday and with the month's short
// name ("Mar 5, 2026" in United States English, "5 mars 2026" in French, "5. März 2026" in
// German). Qt has no medium style of its own.
QString formatMediumDate(const QDate &date, const QLocale &locale = QLocale());
// The date of the moment in the local time zone.
QString formatMediumDate(const QDateTime &dateTime, const QLocale &locale = QLocale());

// The format behind it, in QLocale's date pattern letters ("MMM d, yyyy").
QString mediumDateFormat(const QLocale &locale);
