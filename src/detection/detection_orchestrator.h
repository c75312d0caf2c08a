#pragma once

#include "detection/manual_start_detector.h"

#include <QObject>

// Runs meeting detection while a signed-in user is on the main layout. The detectors it
// starts and stops join it as they are built; a running meeting is never ended by stop().
class DetectionOrchestrator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)

public:
    // The coordinator of meetings started by hand is not owned and must outlive the orchestrator.
    explicit DetectionOrchestrator(ActiveMeetingCoordinator &coordinator, QObject *parent = nullptr);

    bool isRunning() const { return m_isRunning; }
    ManualStartDetector &manualStartDetector() { return m_manualStartDetector; }

    // Both do nothing when already in the requested state.
    void start();
    void stop();

    // The registered orchestrator.
    static DetectionOrchestrator *shared();

Q_SIGNALS:
    void isRunningChanged(bool running);

private:
    ManualStartDetector m_manualStartDetector;
    bool m_isRunning = false;
};
