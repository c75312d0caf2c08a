#include "detection/detection_orchestrator.h"

#include "core/shared_instance.h"

DetectionOrchestrator::DetectionOrchestrator(ActiveMeetingCoordinator &coordinator, QObject *parent)
    : QObject(parent)
    , m_manualStartDetector(coordinator)
{
}

void DetectionOrchestrator::start()
{
    if (m_isRunning)
        return;
    m_isRunning = true;
    Q_EMIT isRunningChanged(true);
}

void DetectionOrchestrator::stop()
{
    if (!m_isRunning)
        return;
    m_isRunning = false;
    Q_EMIT isRunningChanged(false);
}

DetectionOrchestrator *DetectionOrchestrator::shared()
{
    return &SharedInstance<DetectionOrchestrator>::get();
}

#include "moc_detection_orchestrator.cpp"
