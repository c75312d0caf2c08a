/*
 * Two test doubles for detection code. RecordingCoordinator returns whatever meeting the test
 * stores in `meeting` and appends each start or attach request to its own list without ever
 * changing that meeting. RecordingPromptPresenter keeps each prompt with its actions, so a test
 * can later call onJoin or onDecline itself. Each coroutine override ends with co_return and never
 * suspends.
 */
#pragma once

#include "api/calendar_event.h"
#include "detection/meeting_prompt_presenter.h"
#include "session/active_meeting_coordination.h"

#include <QList>
#include <QRect>

// A coordinator that records what detection asks of it; the test decides the current meeting.
class RecordingCoordinator final : public ActiveMeetingCoordination
{
public:
    struct WindowStart
    {
        MeetingWindowData window;
        MeetingPlatform platform;
    };

    // Returns a reference to the member, so a test changes the current meeting simply by assigning
    // `meeting`; starting a meeting here does not set it.
    const std::optional<ActiveMeetingData> &currentMeeting() const override { return meeting; }
    QCoro::Task<void> startMeetingFromWindow(MeetingWindowData window, MeetingPlatform platform) override
    {
        // The window and platform are stored as given, so a test can check which window and
        // platform a join produced.
        windowStarts.append({window, platform});
        co_return;
    }
    QCoro::Task<void> startMeetingFromCalendarEvent(CalendarEvent event) override
    {
        calendarStarts.append(event);
        co_return;
    }
    QCoro::Task<void> startManualMeeting(QString title) override
    {
        manualStarts.append(title);
        co_return;
    }
    QCoro::Task<void> attachWindow(MeetingWindowData window) override
    {
        attachedWindows.append(window);
        co_return;
    }
    QCoro::Task<void> attachCalendarEvent(CalendarEvent event) override
    {
        attachedEvents.append(event);
        co_return;
    }

    // Set only by tests; none of the overrides touch it.
    std::optional<ActiveMeetingData> meeting;
    QList<WindowStart> windowStarts;
    QList<CalendarEvent> calendarStarts;
    QList<QString> manualStarts;
    QList<MeetingWindowData> attachedWindows;
    QList<CalendarEvent> attachedEvents;
};

// Keeps every prompt asked for, so the test can answer it.
class RecordingPromptPresenter final : public MeetingPromptPresenter
{
public:
    struct DetectionPrompt
    {
        ActiveMeetingData placement;
        PromptActions actions;
    };
    struct CalendarPrompt
    {
        CalendarEvent event;
        QRect frame;
        PromptActions actions;
    };

    // The actions are moved into the list and kept, so callbacks the detector hands over stay
    // callable after this returns.
    void showMeetingDetectionPrompt(const ActiveMeetingData &placement, PromptActions actions) override
    {
        detectionPrompts.append({placement, std::move(actions)});
    }
    void showCalendarMeetingPrompt(const CalendarEvent &event, const QRect &frame, PromptActions actions) override
    {
        calendarPrompts.append({event, frame, std::move(actions)});
    }

    QList<DetectionPrompt> detectionPrompts;
    QList<CalendarPrompt> calendarPrompts;
};
