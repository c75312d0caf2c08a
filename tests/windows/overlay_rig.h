#pragma once

// The app's in-meeting overlay on the real window list of the test's X server, with the test's
// transcription and answers, for the tests that drive it as a user would.
#include "detection/ignored_meetings_helper.h"
#include "overlay/in_meeting_menu_view.h"
#include "overlay/meeting_overlay_controller.h"
#include "overlay/overlay_doubles.h"
#include "overlay/overlay_panel.h"
#include "overlay/overlay_placement.h"
#include "overlay/overlay_prompt_presenter.h"
#include "platform/clock/timer.h"
#include "platform/windows/x11_window_system.h"
#include "session/active_meeting_coordinator.h"
#include "session/meeting_transcriptions.h"
#include "support/fake_delay.h"
#include "support/session_stack.h"
#include "x11_desktop.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// How long the server and the window manager may take on a busy machine.
constexpr int kServerWait = 20000;

// The app's overlay on the real window list, with the test's transcription and answers.
struct Overlay : SessionStack
{
    IgnoredMeetingsHelper ignored{clock};
    X11WindowSystem windows{QCoreApplication::applicationPid()};
    OverlayPanel panel;
    OverlayPlacement placement{windows};
    QtTimerSource promptTimers; // the prompts' buttons and countdown run on real time
    OverlayPromptPresenter prompts{panel, placement, promptTimers};
    FakeInstantAnswerAPI answers;
    FakeDelay delay;
    // What the in-meeting menu's rows were asked to do.
    QStringList menuActionsTaken;
    MeetingTranscriptions transcriptions{
        [](std::shared_ptr<MeetingSession>) { return std::make_unique<FakeLiveTranscription>(); }};
    MeetingOverlayController controller{
        {panel, placement, prompts, ignored, answers, delay, transcriptions, menuActions()}};
    ActiveMeetingCoordinator coordinator{sessions, controller, transcriptions, ignored, clock};

    Overlay() { controller.setMeetingCoordinator(&coordinator); }

    // Every row of the menu acts ("Meeting Prep" for the event "event-1").
    InMeetingMenuActions menuActions()
    {
        return {[this] { menuActionsTaken.append(QStringLiteral("help")); },
                [] { return std::optional<QString>(QStringLiteral("event-1")); },
                [this](const QString &eventId) { menuActionsTaken.append(QStringLiteral("prep ") + eventId); },
                {}};
    }

    QWidget *window() const { return panel.window(); }
    xcb_window_t windowId() const { return xcb_window_t(panel.window()->winId()); }
    template<typename View>
    View *shown() const
    {
        return panel.window() && panel.window()->isVisible() ? qobject_cast<View *>(panel.content()) : nullptr;
    }
    FakeLiveTranscription *transcription() const
    {
        return static_cast<FakeLiveTranscription *>(transcriptions.running());
    }
    // Answers every request still open: the question, its options, the answer.
    void answerAll(int round)
    {
        delay.elapse();
        const QList<std::shared_ptr<PendingAnswerCall>> open = answers.calls; // a reply may ask again
        for (const auto &call : open) {
            if (call->isSettled)
                continue;
            if (call->kind == PendingAnswerCall::Kind::options)
                call->reply(
                    optionsReply(QStringLiteral("What is the budget for the next quarter?"),
                                 {QStringLiteral("Who owns the hiring plan?"), QStringLiteral("When is the launch?"),
                                  QStringLiteral("Which risks are open?")}));
            else
                call->reply(answerReply(QStringLiteral("**Budget, round %1.** The plan keeps spending flat:\n\n"
                                                       "- engineering: 60%\n- sales: 25%\n- operations: 15%\n\n"
                                                       "The next review is on the first Monday of the quarter.")
                                            .arg(round)));
        }
    }
};

} // namespace
