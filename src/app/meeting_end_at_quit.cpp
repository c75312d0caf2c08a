#include "app/meeting_end_at_quit.h"

#include "core/diagnostics.h"
#include "core/tasks.h"
#include "session/active_meeting_coordinator.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace {

QCoro::Task<void> endMeeting(ActiveMeetingCoordinator *coordinator, std::chrono::milliseconds keptAudioWait,
                             std::shared_ptr<bool> ended, QPointer<QEventLoop> waiting)
{
    co_await coordinator->endMeeting(false, keptAudioWait);
    *ended = true;
    if (waiting)
        waiting->quit();
}

} // namespace

bool endMeetingBeforeExit(ActiveMeetingCoordinator &coordinator, std::chrono::milliseconds limit)
{
    const bool alreadyEnding = coordinator.isEnding();
    if (!coordinator.currentMeeting() && !alreadyEnding)
        return true;
    Diagnostics::print(alreadyEnding ? QStringLiteral("🔄 Quitting while a meeting ends: waiting for its end")
                                     : QStringLiteral("🔄 Quitting during a meeting: ending it first"));
    QElapsedTimer took;
    took.start();
    QEventLoop loop;
    auto ended = std::make_shared<bool>(false);
    // Kept audio and last turns get what the quit gives them, not the end control's bound; a last
    // sync that fails is not tried again (what it could not send is on disk for the next start).
    coordinator.shortenEnds(limit / 2);
    if (alreadyEnding) {
        QObject::connect(&coordinator, &ActiveMeetingCoordinator::meetingEnded, &loop, [&coordinator, ended, &loop] {
            *ended = !coordinator.isEnding() && !coordinator.currentMeeting();
            if (*ended)
                loop.quit();
        });
    } else {
        Tasks::launch(QStringLiteral("Ending the meeting at quit"), endMeeting(&coordinator, limit / 2, ended, &loop));
    }
    if (!*ended) {
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (*ended)
        Diagnostics::print(QStringLiteral("✅ Meeting ended before quitting (%1 ms)").arg(took.elapsed()));
    else
        Diagnostics::print(
            QStringLiteral("⚠️ Quit before the meeting had ended; it is processed at the next start"));
    return *ended;
}
