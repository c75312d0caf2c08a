#pragma once

#include "detection/meeting_prompt_presenter.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QWidget;
class Timer;
class TimerSource;

// Shows detection's prompts in a small frameless window of their own, one at a time, over every
// window and without taking the focus: the prompt's texts, its two buttons, and a silent
// 60-second countdown after which the dismiss answer is taken. A new prompt withdraws the one on
// screen. Stands in until the overlay's floating panel shows these prompts.
class SimplePromptPresenter : public QObject, public MeetingPromptPresenter
{
    Q_OBJECT

public:
    static constexpr int kCountdownSeconds = 60;

    // The timer source is not owned and outlives the presenter.
    explicit SimplePromptPresenter(TimerSource &timers, QObject *parent = nullptr);
    ~SimplePromptPresenter() override;

    void showMeetingDetectionPrompt(const ActiveMeetingData &placement, PromptActions actions) override;
    void showCalendarMeetingPrompt(const CalendarEvent &event, const QRect &frame, PromptActions actions) override;

    // The prompt's window while one is on screen (object name "MeetingPrompt").
    QWidget *promptWindow() const { return m_window.data(); }

private:
    struct Texts
    {
        std::optional<QString> caption;
        QString title;
        QString dismissButton;
    };

    void show(const Texts &texts, const QRect &frame, PromptActions actions);
    // Takes the prompt off the screen and runs the one answer chosen.
    void answer(std::function<void()> PromptActions::*choice);
    void countdownTick();

    std::unique_ptr<Timer> m_countdown;
    QPointer<QWidget> m_window;
    std::optional<PromptActions> m_actions;
    int m_timeRemaining = 0;
};
