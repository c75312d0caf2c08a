#pragma once

#include "api/calendar_event.h"
#include "api/meeting.h"
#include "home/meeting_card_parts.h"

class AppRouter;
class TranscriptFinishingLine;

// The card of a calendar event on the home screen: the ongoing meeting (green bar, live badge
// and outline) or an upcoming one (date badge). "Prep" on an external event opens its
// preparation; "Join now" opens the event's join link.
class CalendarEventCard : public HomeCard
{
    Q_OBJECT

public:
    enum class Variant { ongoing, upcoming };

    // The router is not owned and outlives the card.
    CalendarEventCard(const CalendarEvent &event, Variant variant, AppRouter *router, QWidget *parent = nullptr);
};

// The card of a recorded meeting: date badge, title, time range and "Meeting Summary", which
// opens the meeting's detail page.
class RecordedMeetingCard : public HomeCard
{
    Q_OBJECT

public:
    // The router is not owned and outlives the card.
    RecordedMeetingCard(const Meeting &meeting, AppRouter *router, QWidget *parent = nullptr);

    // A line under "Meeting Summary" saying that the meeting's transcript is still being finished
    // from speech an earlier run kept on disk (hidden at first).
    void setFinishing(bool finishing);

private:
    TranscriptFinishingLine *m_finishing;
};
