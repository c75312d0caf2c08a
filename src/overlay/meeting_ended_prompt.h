#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSize>
#include <QUuid>

#include <functional>

class ActiveMeetingCoordinator;
class IgnoredMeetingsHelper;
class OverlayPlacement;
class OverlayPromptPresenter;

// "Did the meeting end?" for the current meeting, 380 by 220 in the top-right corner of the
// screen that shows its window. "Save Meeting" ends the meeting (by hand); "Continue tracking",
// or no answer for about a minute, lets the end detector watch the meeting again and then runs
// the caller's keep-going step (the overlay returning to what it showed).
//
// Mends: the question is about the meeting current when it was raised. It is not shown when
// that meeting ended while its frame was computed, and "Save Meeting" ends nothing when another
// meeting has become the current one meanwhile.
class MeetingEndedPrompt : public QObject
{
    Q_OBJECT

public:
    static constexpr QSize kSize{380, 220};

    // Nothing is owned; all outlive the prompt.
    MeetingEndedPrompt(ActiveMeetingCoordinator &coordinator, IgnoredMeetingsHelper &ignoredMeetings,
                       OverlayPlacement &placement, OverlayPromptPresenter &prompts, QObject *parent = nullptr);

    // Does nothing without a current meeting.
    QCoro::Task<void> show(std::function<void()> onKeepGoing = {});

private:
    bool isCurrent(const QUuid &meetingId) const;

    ActiveMeetingCoordinator &m_coordinator;
    IgnoredMeetingsHelper &m_ignoredMeetings;
    OverlayPlacement &m_placement;
    OverlayPromptPresenter &m_prompts;
};
