#pragma once

class ActiveMeetingCoordinator;

// The road from a meeting started by hand to the active-meeting coordinator.
class ManualStartDetector
{
public:
    // The coordinator is not owned; the shared one when none is given.
    explicit ManualStartDetector(ActiveMeetingCoordinator *coordinator = nullptr);

    ActiveMeetingCoordinator *coordinator() const { return m_coordinator; }

private:
    ActiveMeetingCoordinator *m_coordinator;
};
