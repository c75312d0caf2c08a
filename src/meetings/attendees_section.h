#pragma once

#include "api/calendar_attendee.h"

#include <QList>
#include <QWidget>

// "Attendees" on a meeting's page: one row per attendee of its calendar event, an avatar with
// the name (when there is one) over the e-mail address (when there is one).
class AttendeesSection : public QWidget
{
    Q_OBJECT

public:
    explicit AttendeesSection(const QList<CalendarAttendee> &attendees, QWidget *parent = nullptr);
};
