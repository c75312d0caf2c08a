#pragma once

#include <QRect>

#include <functional>

struct ActiveMeetingData;
struct CalendarEvent;

// The answers a prompt can end with. Exactly one of them runs, once, for every prompt shown.
struct PromptActions
{
    std::function<void()> onJoin;      // "Activate Verbalo"
    std::function<void()> onDecline;   // the dismiss button, or the prompt's countdown running out
    std::function<void()> onWithdrawn; // it left the screen unanswered (another prompt took its place)
};

// Shows the prompts that meeting detection raises, one at a time, over every window and without
// taking the focus from the meeting. The overlay implements it with its floating panel.
class MeetingPromptPresenter
{
public:
    virtual ~MeetingPromptPresenter() = default;

    // "Looks like a new meeting started", 350 by 140 points beside the meeting's window.
    // `placement` is a transient record of the detected window, never the tracked meeting.
    virtual void showMeetingDetectionPrompt(const ActiveMeetingData &placement, PromptActions actions) = 0;
    // The event's title under "Meeting in 1 minute", in `frame` (350 by 160 points).
    virtual void showCalendarMeetingPrompt(const CalendarEvent &event, const QRect &frame, PromptActions actions) = 0;
};
