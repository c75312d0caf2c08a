/*
 * Asks whether the current meeting ended. show takes the current meeting's id, awaits a prompt
 * frame from the placement, then hands the presenter two actions. Join ends the meeting through
 * the coordinator, and decline resumes end detection for that id and runs the caller's keep-going
 * step. isCurrent compares an id with the coordinator's current meeting.
 */
#include "overlay/meeting_ended_prompt.h"

#include "core/tasks.h"
#include "detection/ignored_meetings_helper.h"
#include "overlay/overlay_placement.h"
#include "overlay/overlay_prompt_presenter.h"
#include "session/active_meeting_coordinator.h"

#include <QPointer>

MeetingEndedPrompt::MeetingEndedPrompt(ActiveMeetingCoordinator &coordinator, IgnoredMeetingsHelper &ignoredMeetings,
                                       OverlayPlacement &placement, OverlayPromptPresenter &prompts, QObject *parent)
    : QObject(parent)
    , m_coordinator(coordinator)
    , m_ignoredMeetings(ignoredMeetings)
    , m_placement(placement)
    , m_prompts(prompts)
{
}

QCoro::Task<void> MeetingEndedPrompt::show(std::function<void()> onKeepGoing)
{
    const std::optional<ActiveMeetingData> meeting = m_coordinator.currentMeeting();
    if (!meeting)
        co_return;
    const QUuid meetingId = meeting->id;
    // The prompt may be destroyed during the co_await below; the guard turns that into an early
    // return.
    QPointer<MeetingEndedPrompt> self(this);
    const QRect frame = co_await m_placement.promptFrame(meeting, kSize);
    if (!self || !isCurrent(meetingId))
        co_return;
    PromptActions actions;
    actions.onJoin = [self, meetingId] {
        // Checked again at click time, because another meeting may have become current while the
        // prompt showed.
        if (self && self->isCurrent(meetingId))
            Tasks::launch(QStringLiteral("Ending the meeting"), self->m_coordinator.endMeeting(false));
    };
    actions.onDecline = [self, meetingId, onKeepGoing = std::move(onKeepGoing)] {
        if (!self)
            return;
        self->m_ignoredMeetings.resumeEndDetection(meetingId);
        if (onKeepGoing)
            onKeepGoing();
    };
    m_prompts.showMeetingEndedPrompt(frame, std::move(actions));
}

bool MeetingEndedPrompt::isCurrent(const QUuid &meetingId) const
{
    const std::optional<ActiveMeetingData> &current = m_coordinator.currentMeeting();
    return current && current->id == meetingId;
}

#include "moc_meeting_ended_prompt.cpp"
