#pragma once

#include <chrono>

class ActiveMeetingCoordinator;

// Verbalo is quitting (the window closed without a tray, "Quit", a signal): the meeting still under
// way is ended as the pill's end control ends it (its stream closed, the transcript synced a last
// time, its processing asked for), on a local event loop for at most `limit`. Audio kept through
// an outage is sent for at most half of `limit` (the pill shows the meeting finishing meanwhile;
// the other half is for the last sync, sent once, and the processing request); what is not
// recognised by then is kept on disk, and so is what the last sync could not send (the meeting's
// transcript journal): the next start adds it to the meeting. An end already under way (the
// end control pressed, kept audio still going out or its last turns awaited) is waited for within
// the same bound, its wait for the kept audio shortened to half of it from now, beside the end of a
// meeting started meanwhile. True when every one ended in time (or none ran); a meeting not ended
// in time stays stored and is processed at the next start.
bool endMeetingBeforeExit(ActiveMeetingCoordinator &coordinator, std::chrono::milliseconds limit);

// How long a quit waits for the meeting to end.
inline constexpr std::chrono::seconds kMeetingEndAtQuitWait{8};
