#include "session/active_meeting_coordinator.h"

#include "core/diagnostics.h"
#include "core/shared_instance.h"
#include "platform/clock/clock.h"

ActiveMeetingCoordinator::ActiveMeetingCoordinator(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
}

QCoro::Task<void> ActiveMeetingCoordinator::startManualMeeting(QString title)
{
    Q_UNUSED(title)
    if (m_currentMeeting) {
        Diagnostics::print(QStringLiteral("⚠️ ActiveMeetingCoordinator: Cannot create meeting - one already exists"));
        co_return;
    }
    m_currentMeeting = ActiveMeetingData{QUuid::createUuid(), MeetingStartSource::manual, MeetingPlatform::other, m_clock.now(), true};
    Q_EMIT currentMeetingChanged();
    Diagnostics::print(QStringLiteral("✅ ActiveMeetingCoordinator: Created meeting manually"));
}

ActiveMeetingCoordinator *ActiveMeetingCoordinator::shared()
{
    return &SharedInstance<ActiveMeetingCoordinator>::get();
}

#include "moc_active_meeting_coordinator.cpp"
