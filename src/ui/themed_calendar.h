#pragma once

#include <QCalendarWidget>

// A month calendar in the app's colours, following the colour scheme: the card colour behind
// the days, the primary text colour for the days of the month (weekends too), the tertiary one
// for the days of the months around it, the chosen day on the accent colour, and the month's
// bar with chevrons in place of the style's arrows.
class ThemedCalendar : public QCalendarWidget
{
    Q_OBJECT

public:
    explicit ThemedCalendar(QWidget *parent = nullptr);
};
