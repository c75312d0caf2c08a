/*
 * Builds one prompt card in the overlay panel and turns the first click, or the end of its
 * countdown, into one call of the chosen action. A click only marks its PromptButton pressed and
 * arms the press timer. The timer's handler prints the diagnostic and calls answer, which sets
 * m_isDismissed, stops both timers, orders the panel out unless the prompt was withdrawn, and runs
 * a copy of the action. The countdown ticks once a second from construction, and the panel's
 * contentRemoved signal answers with the withdrawn action when this view leaves it.
 */
#include "overlay/prompt_view.h"

#include "core/diagnostics.h"
#include "overlay/overlay_panel.h"
#include "platform/clock/timer.h"
#include "ui/animated_value.h"
#include "ui/color.h"
#include "ui/drop_shadow.h"
#include "ui/font.h"
#include "ui/motion.h"
#include "ui/styled_label.h"
#include "ui/theme_binding.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

// A prompt's button: drawn at 0.98 of its size about its centre while held down or while its
// click waits to be answered, shrinking and growing back with an ease-out of 0.1 seconds.
class PromptButton : public QPushButton
{
public:
    static constexpr qreal kPressedScale = 0.98;

    explicit PromptButton(const QString &text)
        : QPushButton(text)
        , m_scale(new AnimatedValue(
              1.0, PromptView::kPressAnimation, Motion::easeOut(), [this](qreal) { update(); }, this))
    {
        m_scale->setObjectName(QStringLiteral("pressScale"));
        // isDown() is already true when pressed is emitted, so the button starts shrinking toward
        // 0.98 at once.
        connect(this, &QPushButton::pressed, this, &PromptButton::followPress);
        // Looked at once the release's click (which may hold the button pressed) has been handled.
        connect(this, &QPushButton::released, this, &PromptButton::followPress, Qt::QueuedConnection);
    }

    // Keeps the button shrunk after release until setPressed(false). In a click, the release emits
    // clicked, which calls press and so sets m_isPressed. The queued followPress still sees it, so
    // the scale stays at 0.98 until the press timer clears it 0.1 s later.
    void setPressed(bool pressed)
    {
        m_isPressed = pressed;
        followPress();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStyleOptionButton option;
        initStyleOption(&option);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Scales about the centre by translating to it, scaling and translating back. On a 100 by
        // 40 button the corner (0, 0) is drawn at (1, 0.4), so the button loses one pixel at each
        // side and 0.4 at top and bottom.
        const QPointF centre = QRectF(rect()).center();
        painter.translate(centre);
        painter.scale(m_scale->value(), m_scale->value());
        painter.translate(-centre);
        style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
    }

private:
    // Aims at 0.98 while the mouse holds the button down or a pending answer holds it, and grows
    // back to 1.0 only when both are false.
    void followPress() { m_scale->animateTo(m_isPressed || isDown() ? kPressedScale : 1.0); }

    bool m_isPressed = false;
    AnimatedValue *m_scale;
};

namespace {

PromptButton *promptButton(const QString &text, const QString &objectName, bool primary)
{
    auto *button = new PromptButton(text);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor); // the button's own cursor: nothing to restore when the prompt goes
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(Font::labelSmall());
    // The three colours fill %1, %2 and %3 in order: background, text, border.
    const QList<DynamicColor> colors = primary
        ? QList<DynamicColor>{Color::accentPrimary(), DynamicColor::fixed(Qt::white), Color::accentSecondary()}
        : QList<DynamicColor>{Color::elevatedBackground(), Color::textPrimary(), Color::borderPrimary()};
    ThemeBinding::bindStyleSheet(button,
                                 QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                                " border-radius: 8px; padding: 8px 12px; }"),
                                 colors);
    return button;
}

} // namespace

PromptView::PromptView(const PromptTexts &texts, PromptActions actions, OverlayPanel &panel, TimerSource &timers)
    : m_panel(panel)
    , m_pressTimer(timers.makeTimer())
    , m_countdown(timers.makeTimer())
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("MeetingPrompt"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("promptCard"));
    ThemeBinding::bindStyleSheet(card,
                                 QStringLiteral("QFrame#promptCard { background: %1; border: 1px solid %2;"
                                                " border-radius: 12px; }"),
                                 {Color::secondaryBackground(), Color::borderPrimary()});
    card->setMinimumWidth(280);
    card->setMaximumWidth(400);
    // The card takes its content's height, centred in the panel; the rest stays clear for its shadow.
    outer->addStretch();
    outer->addWidget(card);
    outer->addStretch();
    m_card = card;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto *textColumn = new QVBoxLayout;
    textColumn->setSpacing(2);
    if (texts.caption) {
        auto *caption = (new StyledLabel(*texts.caption, 12, QFont::Normal))->color(Color::textSecondary());
        caption->setObjectName(QStringLiteral("caption"));
        textColumn->addWidget(caption);
    }
    auto *title = (new StyledLabel(texts.title, 13, QFont::Medium))->color(Color::textPrimary())->wrapped();
    title->setObjectName(QStringLiteral("title"));
    textColumn->addWidget(title);
    column->addLayout(textColumn);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto *primary = promptButton(texts.primaryButton, QStringLiteral("primaryButton"), true);
    auto *dismiss = promptButton(texts.dismissButton, QStringLiteral("dismissButton"), false);
    buttons->addWidget(primary);
    buttons->addWidget(dismiss);
    buttons->addStretch();
    column->addLayout(buttons);

    // Each button passes its own pointer, so the timer's handler later releases the same button
    // that shrank.
    connect(primary, &QPushButton::clicked, this, [this, primary] {
        press(primary, &PromptActions::onJoin, QStringLiteral("🔄 BaseNotificationView: Primary button tapped"));
    });
    connect(dismiss, &QPushButton::clicked, this, [this, dismiss] {
        press(dismiss, &PromptActions::onDecline, QStringLiteral("🔄 BaseNotificationView: Dismiss button tapped"));
    });
    // Only this view's own removal counts, and the withdrawn choice makes answer skip ordering the
    // panel out.
    connect(&panel, &OverlayPanel::contentRemoved, this, [this](QWidget *content) {
        if (content == this)
            answer(&PromptActions::onWithdrawn);
    });
    connect(m_countdown.get(), &Timer::timeout, this, &PromptView::countdownTick);
    m_countdown->start(std::chrono::seconds(1));
}

PromptView::~PromptView() = default;

void PromptView::paintEvent(QPaintEvent *)
{
    // One shadow, built on the first paint, serves every prompt view. It is painted around the
    // card's geometry with radius 12 to match the card's rounded border.
    static const DropShadow shadow(QColor(0, 0, 0, int(0.15 * 255)), 20, QPointF(0, 8));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    shadow.paint(painter, QRectF(m_card->geometry()), 12);
}

void PromptView::press(PromptButton *button, std::function<void()> PromptActions::*choice, const QString &diagnostic)
{
    // m_pressed is never cleared, so after one click every later click is ignored, as is any click
    // after the countdown or a withdrawal has answered.
    if (m_isDismissed || m_pressed)
        return; // the first click is the answer
    m_pressed = button;
    button->setPressed(true);
    m_pressTimer->disconnect(this);
    connect(m_pressTimer.get(), &Timer::timeout, this, [this, choice, diagnostic] {
        // Stopped first so the timer does not fire the handler again; answer would ignore a second
        // call anyway.
        m_pressTimer->stop();
        m_pressed->setPressed(false);
        Diagnostics::print(diagnostic);
        answer(choice);
    });
    m_pressTimer->start(kPressDelay);
}

void PromptView::answer(std::function<void()> PromptActions::*choice)
{
    if (m_isDismissed)
        return;
    // Set before anything runs, so a re-entrant answer from the action, a tick or contentRemoved
    // returns at once.
    m_isDismissed = true;
    m_pressTimer->stop();
    m_countdown->stop();
    if (choice != &PromptActions::onWithdrawn && m_panel.content() == this)
        m_panel.orderOut(); // before the action, so content the action shows stays
    // The action is copied out of m_actions, so the callable stays alive even if running it
    // destroys this view.
    const std::function<void()> action = m_actions.*choice;
    if (action)
        action();
}

// The count reaches 0 at the 60th tick; the dismiss answer is taken at the 61st.
void PromptView::countdownTick()
{
    if (m_isDismissed)
        return;
    // m_timeRemaining starts at 60 and is never reset, so with one-second ticks the decline comes
    // about 61 seconds after construction.
    if (m_timeRemaining <= 0) {
        Diagnostics::print(QStringLiteral("🔄 BaseNotificationView: Timer expired"));
        answer(&PromptActions::onDecline);
        return;
    }
    --m_timeRemaining;
}

#include "moc_prompt_view.cpp"
