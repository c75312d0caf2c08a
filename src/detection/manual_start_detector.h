#pragma once

class ActiveMeetingCoordinator;

// The road from a meeting started by hand to the active-meeting coordinator.
class ManualStartDetector
{
public:
    // The coordinator is not owned and must outlive the detector.
    explicit ManualStartDetector(ActiveMeetingCoordinator &coordinator);

    ActiveMeetingCoordinator *coordinator() const { return &m_coordinator; }

private:
    ActiveMeetingCoordinator &m_coordinator;
};
