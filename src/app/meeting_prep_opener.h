#pragma once

#include <QString>

class NotificationCenter;

// Opens an event's meeting preparation from outside the main window: brings the window named
// "main" forward when there is one, then posts "showMeetingPrep" with the event's id, which the
// main layout answers by opening the preparation.
void openMeetingPrep(NotificationCenter &notifications, const QString &eventId);
