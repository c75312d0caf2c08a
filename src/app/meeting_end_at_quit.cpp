#include "app/meeting_end_at_quit.h"

#include "core/diagnostics.h"
#include "core/tasks.h"
#include "session/active_meeting_coordinator.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

bool endMeetingBeforeExit(ActiveMeetingCoordinator &coordinator, std::chrono::milliseconds limit)
{
    const auto allEnded = [&coordinator] { return !coordinator.isEnding() && !coordinator.currentMeeting(); };
    if (allEnded())
        return true;
    Diagnostics::print(coordinator.currentMeeting()
                           ? QStringLiteral("🔄 Quitting during a meeting: ending it first")
                           : QStringLiteral("🔄 Quitting while a meeting ends: waiting for its end"));
    QElapsedTimer took;
    took.start();
    QEventLoop loop;
    QObject::connect(&coordinator, &ActiveMeetingCoordinator::meetingEnded, &loop, [&] {
        if (allEnded())
            loop.quit();
    });
    // Kept audio and last turns get what the quit gives them, not the end control's bound; a last
    // sync that fails is not tried again (what it could not send is on disk for the next start).
    // The meeting under way ends too, beside those already ending.
    coordinator.shortenEnds(limit / 2);
    if (coordinator.currentMeeting())
        Tasks::launch(QStringLiteral("Ending the meeting at quit"), coordinator.endMeeting(false, limit / 2));
    if (!allEnded()) {
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const bool ended = allEnded();
    if (ended)
        Diagnostics::print(QStringLiteral("✅ Meeting ended before quitting (%1 ms)").arg(took.elapsed()));
    else
        Diagnostics::print(
            QStringLiteral("⚠️ Quit before the meeting had ended; it is processed at the next start"));
    return ended;
}
