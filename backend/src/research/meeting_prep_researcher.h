#pragma once

#include <QObject>
#include <QString>

class BackgroundWriter;
class MeetingPrepStore;

// Completes meeting preparations in the background: a while after a preparation was created
// it has the research on every customer company of the preparation's event made on the
// background thread, and written unless the preparation was completed meanwhile.
class MeetingPrepResearcher
{
public:
    MeetingPrepResearcher(const MeetingPrepStore &preps, BackgroundWriter &writer, int delayMs);
    MeetingPrepResearcher(const MeetingPrepResearcher &) = delete;
    MeetingPrepResearcher &operator=(const MeetingPrepResearcher &) = delete;

    // Completes the preparation once the delay has passed; nothing happens if this object is
    // gone by then.
    void completeLater(const QString &prepId);
    // Schedules the completion of every preparation a previous run left unfinished.
    void resumeUnfinished();

private:
    const MeetingPrepStore &m_preps;
    BackgroundWriter &m_writer;
    int m_delayMs;
    QObject m_timerContext;
};
