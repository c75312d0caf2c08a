#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// The moment's local time of day in the locale's medium style: hours, minutes and seconds
// without the time zone ("3:04:05 PM", "15:04:05"). Diagnostics put it in square brackets.
QString mediumTimeText(const QDateTime &moment, const QLocale &locale = QLocale());
