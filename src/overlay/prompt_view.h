#pragma once

#include "detection/meeting_prompt_presenter.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class OverlayPanel;
class Timer;
class TimerSource;

// What a prompt says: an optional caption above its title, and its two buttons' texts.
struct PromptTexts
{
    std::optional<QString> caption;
    QString title;
    QString primaryButton;
    QString dismissButton;
};

// One prompt in the overlay panel: the texts, the primary and the dismiss button, and a silent
// 60-second countdown after which the dismiss answer is taken. The first answer (a button or the
// countdown) stops the countdown, orders the panel out and runs its action, once. A prompt that
// leaves the panel unanswered (another content took its place) runs only its withdrawn action.
class PromptView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kCountdownSeconds = 60;

    // The panel and the timer source are not owned and outlive the view.
    PromptView(const PromptTexts &texts, PromptActions actions, OverlayPanel &panel, TimerSource &timers);
    ~PromptView() override;

protected:
    // The card's shadow (black at 15 %, 20 pixels soft, 8 down).
    void paintEvent(QPaintEvent *event) override;

private:
    // Takes the prompt out of the panel and runs the one answer chosen.
    void answer(std::function<void()> PromptActions::*choice);
    void countdownTick();

    OverlayPanel &m_panel;
    QWidget *m_card = nullptr;
    std::unique_ptr<Timer> m_countdown;
    PromptActions m_actions;
    bool m_isDismissed = false;
    int m_timeRemaining = kCountdownSeconds;
};
