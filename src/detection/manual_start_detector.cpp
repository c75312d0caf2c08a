/*
 * Defines the constructor, which keeps a reference to the coordinator it is given.
 */
#include "detection/manual_start_detector.h"

ManualStartDetector::ManualStartDetector(ActiveMeetingCoordinator &coordinator)
    : m_coordinator(coordinator)
{
}
