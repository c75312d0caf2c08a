#pragma once

#include <QCalendarWidget>

// A month calendar in the app's colours, following the colour scheme: the card colour behind
// the days, the primary text colour for the days of the month (weekends too), the tertiary one
// for the days of the months around it, the chosen day on the accent colour, and the month's
// bar with chevrons in place of the style's arrows, and its month menu in the same colours. Shown
// as a date editor's pop-up, its window gets an outline and a shade, as a menu has.
class ThemedCalendar : public QCalendarWidget
{
    Q_OBJECT

public:
    explicit ThemedCalendar(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
};
