#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// The time line of a preparation's meeting: the start and end as short times and the length in
// whole minutes, truncated toward zero and negative when the end precedes the start
// ("3:30 PM - 4:15 PM (45m)").
QString meetingTimeLine(const QDateTime &start, const QDateTime &end, const QLocale &locale = QLocale());
