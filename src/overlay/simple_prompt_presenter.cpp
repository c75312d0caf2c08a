/*
 * Shows one prompt at a time in a window of its own and turns the first click, or the end of the
 * countdown, into one call of the chosen action. show withdraws any prompt still on screen, builds
 * a frameless tool window with the texts and two buttons, stores the actions and restarts the
 * countdown. answer takes the actions out, stops the countdown, closes the window and runs the
 * copied action. A set m_actions marks a live prompt, and every entry point checks it first.
 */
#include "overlay/simple_prompt_presenter.h"

#include "api/calendar_event.h"
#include "app/diagnostics.h"
#include "platform/clock/timer.h"
#include "ui/color.h"
#include "ui/font.h"
#include "ui/styled_label.h"
#include "ui/theme_binding.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Size of the detection prompt's window, placed at the primary screen's top-right corner.
constexpr QSize kDetectionPromptSize{350, 140};

QPushButton *promptButton(const QString &text, const QString &objectName, bool primary)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(Font::labelSmall());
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

SimplePromptPresenter::SimplePromptPresenter(TimerSource &timers, QObject *parent)
    : QObject(parent)
    , m_countdown(timers.makeTimer())
{
    connect(m_countdown.get(), &Timer::timeout, this, &SimplePromptPresenter::countdownTick);
}

SimplePromptPresenter::~SimplePromptPresenter()
{
    // m_window is null once the window has been closed and deleted, so this deletes only a prompt
    // still on screen, without running its actions.
    delete m_window.data();
}

void SimplePromptPresenter::showMeetingDetectionPrompt(const ActiveMeetingData &placement, PromptActions actions)
{
    Q_UNUSED(placement) // beside the meeting's window once the overlay places prompts
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen nothing is shown, and the actions are dropped without being run.
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The right edge sits 10 pixels in from the available area's and the top 20 below it. On an
    // area at (0, 0) that is 1920 wide, x = 1920 - 350 - 10 = 1560 and y = 20.
    const QRect frame(QPoint(area.x() + area.width() - kDetectionPromptSize.width() - 10, area.y() + 20), kDetectionPromptSize);
    show({std::nullopt, QStringLiteral("Looks like a new meeting started"), QStringLiteral("Not this time")}, frame,
         std::move(actions));
}

void SimplePromptPresenter::showCalendarMeetingPrompt(const CalendarEvent &event, const QRect &frame, PromptActions actions)
{
    show({QStringLiteral("Meeting in 1 minute"), event.eventTitle, QStringLiteral("Not for this meeting")}, frame,
         std::move(actions));
}

void SimplePromptPresenter::show(const Texts &texts, const QRect &frame, PromptActions actions)
{
    // Withdraws the prompt still on screen first, running its withdrawn action before the new
    // actions replace it.
    if (m_actions)
        answer(&PromptActions::onWithdrawn);

    // A tool window that is frameless, always on top and never takes the focus. With
    // WA_DeleteOnClose, answer's close() is what frees it.
    auto *window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    window->setObjectName(QStringLiteral("MeetingPrompt"));
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto *outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("promptCard"));
    ThemeBinding::bindStyleSheet(card,
                                 QStringLiteral("QFrame#promptCard { background: %1; border: 1px solid %2;"
                                                " border-radius: 12px; }"),
                                 {Color::secondaryBackground(), Color::borderPrimary()});
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    // The stretches above and below centre the content vertically in the fixed frame.
    column->addStretch();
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
    // The primary button's text is fixed, since Texts carries none for it.
    auto *primary = promptButton(QStringLiteral("Activate Verbalo"), QStringLiteral("primaryButton"), true);
    auto *dismiss = promptButton(texts.dismissButton, QStringLiteral("dismissButton"), false);
    buttons->addWidget(primary);
    buttons->addWidget(dismiss);
    buttons->addStretch();
    column->addLayout(buttons);
    column->addStretch();

    connect(primary, &QPushButton::clicked, this, [this] {
        Diagnostics::print(QStringLiteral("🔄 BaseNotificationView: Primary button tapped"));
        answer(&PromptActions::onJoin);
    });
    connect(dismiss, &QPushButton::clicked, this, [this] {
        Diagnostics::print(QStringLiteral("🔄 BaseNotificationView: Dismiss button tapped"));
        answer(&PromptActions::onDecline);
    });

    window->setGeometry(frame);
    m_window = window;
    // The actions are stored only after the window is built, so a live prompt always has its
    // window and countdown with it.
    m_actions = std::move(actions);
    m_timeRemaining = kCountdownSeconds;
    m_countdown->start(std::chrono::seconds(1));
    window->show();
}

void SimplePromptPresenter::answer(std::function<void()> PromptActions::*choice)
{
    if (!m_actions)
        return;
    const std::function<void()> action = (*m_actions).*choice;
    // Reset before anything else, so a re-entrant answer or a tick finds no live prompt and
    // returns.
    m_actions.reset();
    m_countdown->stop();
    if (QWidget *window = m_window.data()) {
        // Cleared before close, so promptWindow() already returns null while the window waits for
        // deletion.
        m_window.clear();
        window->close(); // deleted once control is back in the event loop
    }
    if (action)
        action();
}

// The count reaches 0 at the 60th tick; the dismiss answer is taken at the 61st.
void SimplePromptPresenter::countdownTick()
{
    if (!m_actions)
        return;
    // Each show resets m_timeRemaining to 60, so every prompt gets its full countdown.
    if (m_timeRemaining <= 0) {
        Diagnostics::print(QStringLiteral("🔄 BaseNotificationView: Timer expired"));
        answer(&PromptActions::onDecline);
        return;
    }
    --m_timeRemaining;
}
