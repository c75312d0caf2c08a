/*
 * Presents meeting prompts by building a PromptView from four texts and the caller's actions and
 * handing it to the shared OverlayPanel, which replaces whatever it showed before. The detection
 * prompt is placed asynchronously: it is launched as a task that awaits
 * OverlayPlacement::promptFrame before showing. Every show increments m_showCount, and the
 * detection task compares the value it took against the current one after the await. A stale
 * result is therefore dropped and its actions are told it was withdrawn. The calendar, ended and
 * prep prompts use frames their callers give and show at once.
 */
#include "overlay/overlay_prompt_presenter.h"

#include "api/calendar_event.h"
#include "core/tasks.h"
#include "overlay/overlay_placement.h"
#include "overlay/prompt_view.h"
#include "overlay/overlay_panel.h"
#include "session/active_meeting_data.h"

#include <QPointer>

OverlayPromptPresenter::OverlayPromptPresenter(OverlayPanel &panel, OverlayPlacement &placement, TimerSource &timers,
                                               QObject *parent)
    : QObject(parent)
    , m_panel(panel)
    , m_placement(placement)
    , m_timers(timers)
{
}

void OverlayPromptPresenter::showMeetingDetectionPrompt(const ActiveMeetingData &placement, PromptActions actions)
{
    Tasks::launch(QStringLiteral("Placing the meeting prompt"), placeDetectionPrompt(placement, std::move(actions)));
}

QCoro::Task<void> OverlayPromptPresenter::placeDetectionPrompt(ActiveMeetingData placement, PromptActions actions)
{
    // This call's generation; any show that starts during the await raises m_showCount past it.
    const quint64 showCount = ++m_showCount;
    // The presenter may be destroyed while the window list is read, so it is checked through a
    // QPointer after resuming.
    QPointer<OverlayPromptPresenter> self(this);
    const QRect frame = co_await m_placement.promptFrame(std::move(placement), kMeetingDetectedSize);
    // A detection prompt taking count 4, followed by a calendar prompt raising it to 5 mid-await,
    // finds 5 here and withdraws.
    if (!self || self->m_showCount != showCount) {
        // Another prompt came while the window list was read: this one never reaches the screen.
        if (actions.onWithdrawn)
            actions.onWithdrawn();
        co_return;
    }
    show({std::nullopt, QStringLiteral("Looks like a new meeting started"), QStringLiteral("Activate Verbalo"),
          QStringLiteral("Not this time")},
         frame, std::move(actions));
}

void OverlayPromptPresenter::showCalendarMeetingPrompt(const CalendarEvent &event, const QRect &frame, PromptActions actions)
{
    // Raised even though this shows at once, so a detection prompt still being placed cannot
    // replace this one afterwards.
    ++m_showCount;
    show({QStringLiteral("Meeting in 1 minute"), event.eventTitle, QStringLiteral("Activate Verbalo"),
          QStringLiteral("Not for this meeting")},
         frame, std::move(actions));
}

void OverlayPromptPresenter::showMeetingEndedPrompt(const QRect &frame, PromptActions actions)
{
    ++m_showCount;
    show({std::nullopt, QStringLiteral("Did the meeting end?"), QStringLiteral("Save Meeting"), QStringLiteral("Continue tracking")},
         frame, std::move(actions));
}

void OverlayPromptPresenter::showMeetingPrepPrompt(const CalendarEvent &event, const QRect &frame, PromptActions actions)
{
    ++m_showCount;
    show({QStringLiteral("Meeting in 5 minutes"), event.eventTitle, QStringLiteral("Open Meeting Prep"), QStringLiteral("Dismiss")},
         frame, std::move(actions));
}

QWidget *OverlayPromptPresenter::promptWindow() const
{
    QWidget *content = m_panel.content();
    // Only PromptView content counts as a prompt; the panel's window is returned, not the content
    // widget.
    return qobject_cast<PromptView *>(content) ? m_panel.window() : nullptr;
}

void OverlayPromptPresenter::show(const PromptTexts &texts, std::optional<QRect> frame, PromptActions actions)
{
    // The texts run optional heading, title, join label, decline label, as the four callers fill
    // them.
    m_panel.show(new PromptView(texts, std::move(actions), m_panel, m_timers), frame);
}

#include "moc_overlay_prompt_presenter.cpp"
