#pragma once

class ActiveMeetingCoordination;

// The road from a meeting started by hand to the active-meeting coordinator.
class ManualStartDetector
{
public:
    // The coordinator is not owned.
    explicit ManualStartDetector(ActiveMeetingCoordination &coordinator)
        : m_coordinator(coordinator)
    {
    }

    ActiveMeetingCoordination &coordinator() const { return m_coordinator; }

private:
    ActiveMeetingCoordination &m_coordinator;
};
