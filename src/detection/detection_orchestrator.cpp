/*
 * Builds the detectors from one bundle of services and starts or stops them together, reporting
 * each change through isRunningChanged. End detection is optional and is skipped when it was not
 * supplied. Stopping also clears the ignore list.
 */
#include "detection/detection_orchestrator.h"

#include "detection/ignored_meetings_helper.h"
#include "detection/meeting_end_detection.h"

DetectionOrchestrator::DetectionOrchestrator(const DetectionServices &services, QObject *parent)
    : QObject(parent)
    , m_inspector(services.windowSystem, services.clock)
    , m_activeMeetingDetector(services.windowSystem, m_inspector, services.coordinator, services.ignoredMeetings,
                              services.prompts, services.clock, services.timers)
    , m_calendarEventDetector(services.calendarMonitor, services.coordinator, services.ignoredMeetings, services.prompts,
                              services.clock, services.timers, services.screenArea)
    , m_endDetection(services.endDetection)
    , m_manualStartDetector(services.coordinator)
    , m_ignoredMeetings(services.ignoredMeetings)
{
}

DetectionOrchestrator::~DetectionOrchestrator() = default;

void DetectionOrchestrator::start()
{
    // The guard keeps repeated starts from emitting a second change and from restarting the
    // calendar timer.
    if (m_isRunning)
        return;
    m_activeMeetingDetector.startMonitoring();
    m_calendarEventDetector.start();
    if (m_endDetection)
        m_endDetection->start();
    m_isRunning = true;
    Q_EMIT isRunningChanged(true);
}

void DetectionOrchestrator::stop()
{
    if (!m_isRunning)
        return;
    m_activeMeetingDetector.stopMonitoring();
    m_calendarEventDetector.stop();
    if (m_endDetection)
        m_endDetection->stop();
    // Clearing the ignore list on stop means declined windows and events can be offered again
    // after the next start.
    m_ignoredMeetings.clearAll();
    m_isRunning = false;
    Q_EMIT isRunningChanged(false);
}
