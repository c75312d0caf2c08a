#pragma once

#include "detection/meeting_prompt_presenter.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QRect>

#include <optional>

class OverlayPanel;
class OverlayPlacement;
class TimerSource;
struct PromptTexts;

// Shows the four prompts in the overlay panel, each replacing whatever the panel showed: the
// meeting-detected prompt beside the detected window's screen, the calendar prompt in the frame
// its detector chose, and the meeting-ended and meeting-preparation prompts in their callers'
// frames.
class OverlayPromptPresenter : public QObject, public MeetingPromptPresenter
{
    Q_OBJECT

public:
    static constexpr QSize kMeetingDetectedSize{350, 140};
    static constexpr QSize kMeetingEndedSize{380, 220};
    static constexpr QSize kMeetingPrepSize{350, 140};

    // Nothing is owned; all outlive the presenter.
    OverlayPromptPresenter(OverlayPanel &panel, OverlayPlacement &placement, TimerSource &timers, QObject *parent = nullptr);

    void showMeetingDetectionPrompt(const ActiveMeetingData &placement, PromptActions actions) override;
    void showCalendarMeetingPrompt(const CalendarEvent &event, const QRect &frame, PromptActions actions) override;
    // "Did the meeting end?": join is "Save Meeting", decline is "Continue tracking".
    void showMeetingEndedPrompt(const QRect &frame, PromptActions actions);
    // "Meeting in 5 minutes": join is "Open Meeting Prep", decline is "Dismiss".
    void showMeetingPrepPrompt(const CalendarEvent &event, const QRect &frame, PromptActions actions);

    // The prompt in the panel (object name "MeetingPrompt"); none when the panel shows another
    // content or nothing.
    QWidget *promptWindow() const;

private:
    QCoro::Task<void> placeDetectionPrompt(ActiveMeetingData placement, PromptActions actions);
    void show(const PromptTexts &texts, std::optional<QRect> frame, PromptActions actions);

    OverlayPanel &m_panel;
    OverlayPlacement &m_placement;
    TimerSource &m_timers;
    quint64 m_showCount = 0;
};
