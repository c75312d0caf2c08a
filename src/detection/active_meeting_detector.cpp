/*
 * Turns application activations into a once-a-second poll of the frontmost window, then sends each
 * new meeting window either to a prompt or to the tracked meeting. startMonitoring subscribes to
 * activations, and each activation restarts polling. Each restart and stop moves the run counter
 * on, so the late result of an earlier poll is dropped. A poll awaits the inspector, then skips
 * repeated titles, ignored windows and unrecognised apps. It then asks the coordinator whether a
 * meeting is under way.
 */
#include "detection/active_meeting_detector.h"

#include "app/diagnostics.h"
#include "detection/ignored_meetings_helper.h"
#include "detection/meeting_app_handler.h"
#include "detection/meeting_app_registry.h"
#include "detection/meeting_prompt_presenter.h"
#include "detection/meeting_window_inspector.h"
#include "platform/clock/clock.h"
#include "platform/clock/timer.h"
#include "platform/windows/window_system.h"
#include "session/active_meeting_coordination.h"

#include <QPointer>

ActiveMeetingDetector::ActiveMeetingDetector(WindowSystem &windowSystem, MeetingWindowInspector &inspector,
                                             ActiveMeetingCoordination &coordinator, IgnoredMeetingsHelper &ignoredMeetings,
                                             MeetingPromptPresenter &prompts, const Clock &clock, TimerSource &timers,
                                             QObject *parent)
    : QObject(parent)
    , m_windowSystem(windowSystem)
    , m_inspector(inspector)
    , m_coordinator(coordinator)
    , m_ignoredMeetings(ignoredMeetings)
    , m_prompts(prompts)
    , m_clock(clock)
    , m_pollTimer(timers.makeTimer())
{
    // Each tick starts a poll that is not awaited; pollFrontWindow itself skips a tick while the
    // previous read is still pending.
    connect(m_pollTimer.get(), &Timer::timeout, this, &ActiveMeetingDetector::launchPoll);
}

ActiveMeetingDetector::~ActiveMeetingDetector() = default;

bool ActiveMeetingDetector::isPolling() const
{
    return m_pollTimer->isActive();
}

void ActiveMeetingDetector::startMonitoring()
{
    // A live connection means monitoring is already on; connecting again would handle each
    // activation twice.
    if (m_activationObserver)
        return;
    m_activationObserver = connect(&m_windowSystem, &WindowSystem::applicationActivated, this,
                                   &ActiveMeetingDetector::handleAppActivation);
}

void ActiveMeetingDetector::stopMonitoring()
{
    stopPolling();
    if (m_activationObserver) {
        disconnect(m_activationObserver);
        // Reset so that isMonitoring reports false and a later startMonitoring connects again.
        m_activationObserver = {};
    }
}

void ActiveMeetingDetector::handleAppActivation(const WindowApplication &application)
{
    // An application with no identifier starts nothing, and any polling already running keeps
    // going.
    if (application.bundleIdentifier.isEmpty())
        return;
    m_lastSeenWindowTitle.reset();
    // Restarting clears the last seen title, here and in stopPolling, so a meeting window reached
    // again through an activation is offered once more.
    startPolling();
}

void ActiveMeetingDetector::startPolling()
{
    // Stopping first begins a new run, so a poll still awaiting the inspector is discarded and its
    // in-flight flag cannot block the immediate poll below.
    stopPolling();
    m_pollTimer->start(kPollInterval);
    // Polls at once rather than waiting a full interval for the first tick.
    launchPoll();
}

void ActiveMeetingDetector::stopPolling()
{
    m_pollTimer->stop();
    m_lastSeenWindowTitle.reset();
    // Moving the run on makes a poll still awaiting the window list drop its result; clearing the
    // flag lets the next run's first poll go ahead without waiting for that stale one.
    ++m_pollRun;
    m_pollInFlight = false;
}

void ActiveMeetingDetector::launchPoll()
{
    // The task is not awaited here; the checks inside pollFrontWindow deal with the detector
    // stopping or being destroyed meanwhile.
    pollFrontWindow();
}

QCoro::Task<void> ActiveMeetingDetector::pollFrontWindow()
{
    // A read still pending in this run blocks new ones, so a slow inspector never has reads
    // stacking up.
    if (m_pollInFlight)
        co_return;
    m_pollInFlight = true;
    // Captured before the await: if stopPolling or startPolling runs meanwhile, m_pollRun moves on
    // and this result is dropped.
    const quint64 run = m_pollRun;
    // The QPointer detects that the detector was destroyed while suspended, and it is checked
    // before any member is touched.
    QPointer<ActiveMeetingDetector> self(this);
    const std::optional<MeetingWindowData> window = co_await m_inspector.currentMeetingWindow();
    if (!self || self->m_pollRun != run)
        co_return; // stopped, or polling started over, while the list was read
    // The flag is cleared only for the current run; a discarded poll leaves it alone, because a
    // poll of the newer run may have set it.
    m_pollInFlight = false;
    if (!window)
        co_return;
    // A title equal to the last one means the window was already handled; a meeting window that
    // stays in front is offered once, not every second.
    if (m_lastSeenWindowTitle == window->title)
        co_return;
    // The title is recorded before the ignore and handler checks, so an ignored or unrecognised
    // window with the same title is also not looked at again until the title changes or polling
    // restarts.
    m_lastSeenWindowTitle = window->title;
    if (m_ignoredMeetings.shouldIgnoreWindow(*window))
        co_return;
    const MeetingAppHandler *handler = MeetingAppRegistry::shared().handlerForWindow(window->title, window->bundleID);
    if (!handler)
        co_return;
    // With no tracked meeting the window is offered as a new one; otherwise it may be attached to
    // the meeting in progress.
    if (!m_coordinator.currentMeeting()) {
        Diagnostics::print(QStringLiteral("⚠️ ActiveMeetingDetector: No active meeting - showing detection notification"));
        showDetectionPrompt(*window, handler->platform());
    } else {
        Diagnostics::print(QStringLiteral("✅ ActiveMeetingDetector: Active meeting found - handling window detection"));
        handleWindowWithActiveMeeting(*window, handler->platform());
    }
}

void ActiveMeetingDetector::handleWindowWithActiveMeeting(const MeetingWindowData &window, MeetingPlatform platform)
{
    const std::optional<ActiveMeetingData> &meeting = m_coordinator.currentMeeting();
    if (!meeting)
        return;
    // A meeting without a window takes this one; if the meeting already has a window, a different
    // app is only logged and the same app does nothing.
    if (!meeting->hasSeenMeetingWindow)
        m_coordinator.attachWindow(window);
    else if (meeting->meetingApp != platform)
        Diagnostics::print(
            QStringLiteral("🔄 ActiveMeetingDetector: Different meeting app detected - placeholder for switch notification"));
}

void ActiveMeetingDetector::showDetectionPrompt(const MeetingWindowData &window, MeetingPlatform platform)
{
    // The prompt's actions may run after the detector is gone, hence the QPointer; the window and
    // platform are captured by value.
    QPointer<ActiveMeetingDetector> self(this);
    PromptActions actions;
    actions.onJoin = [self, window, platform] {
        if (self)
            self->m_coordinator.startMeetingFromWindow(window, platform);
    };
    actions.onDecline = [self, window] {
        if (self)
            self->m_ignoredMeetings.dismissWindow(window);
    };
    // Nothing needs undoing when the prompt is withdrawn.
    actions.onWithdrawn = [] {};
    // Where the prompt goes is worked out from the window; this record never becomes the meeting.
    ActiveMeetingData placement = ActiveMeetingData::windowStart(window, platform, m_clock.now());
    placement.disableAutoEndDetection = false;
    m_prompts.showMeetingDetectionPrompt(placement, std::move(actions));
}
