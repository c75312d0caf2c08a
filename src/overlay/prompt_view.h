#pragma once

#include "detection/meeting_prompt_presenter.h"

#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class OverlayPanel;
class PromptButton;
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
// 60-second countdown after which the dismiss answer is taken. A clicked button shows itself
// pressed (shrinking to 0.98 of its size) and answers 0.1 seconds later. The first answer (a button or the
// countdown) stops the countdown, orders the panel out and runs its action, once. A prompt that
// leaves the panel unanswered (another content took its place) runs only its withdrawn action.
class PromptView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kCountdownSeconds = 60;
    static constexpr std::chrono::milliseconds kPressDelay{100};
    // How long a button takes to shrink when pressed, and to grow back.
    static constexpr std::chrono::milliseconds kPressAnimation{100};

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
    // Shows the button pressed and answers with that choice once the press delay has passed.
    void press(PromptButton *button, std::function<void()> PromptActions::*choice, const QString &diagnostic);

    OverlayPanel &m_panel;
    QWidget *m_card = nullptr;
    // Made before the countdown (which is the last timer a prompt makes).
    std::unique_ptr<Timer> m_pressTimer;
    std::unique_ptr<Timer> m_countdown;
    PromptButton *m_pressed = nullptr;
    PromptActions m_actions;
    bool m_isDismissed = false;
    int m_timeRemaining = kCountdownSeconds;
};
