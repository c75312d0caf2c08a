#include "detection/manual_start_detector.h"

#include "session/active_meeting_coordinator.h"

ManualStartDetector::ManualStartDetector(ActiveMeetingCoordinator *coordinator)
    : m_coordinator(coordinator ? coordinator : ActiveMeetingCoordinator::shared())
{
}
