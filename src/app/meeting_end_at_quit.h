#pragma once

#include <chrono>

class ActiveMeetingCoordinator;
class SpeechKeptAtSessionEnd;

// How long a quit takes at most, from the moment its event loop has stopped to the end of the
// process: every wait of it counts against this one bound.
inline constexpr std::chrono::seconds kQuitBound{8};
// Of it, what the meeting's end may take; audio kept through an outage goes out for half of the
// whole. The rest keeps on disk what an end not finished by then holds, and lets the process end.
inline constexpr std::chrono::milliseconds kMeetingEndAtQuitWait{7000};
inline constexpr std::chrono::milliseconds kKeptAudioAtQuitWait{kQuitBound / 2};
// What the end of the process itself is left of the bound.
inline constexpr std::chrono::milliseconds kExitAtQuit{250};

// Verbalo is quitting (the window closed without a tray, "Quit", a signal): the meeting still under
// way is ended as the pill's end control ends it (its stream closed, the transcript synced a last
// time, its processing asked for), on a local event loop for at most `limit`. Audio kept through
// an outage is sent for at most `keptAudioWait` (the pill shows the meeting finishing meanwhile;
// the rest is for the last sync, sent once, and the processing request); what is not
// recognised by then is kept on disk, and so is what the last sync could not send (the meeting's
// transcript journal): the next start adds it to the meeting. An end already under way (the
// end control pressed, kept audio still going out or its last turns awaited) is waited for within
// the same bound, its wait for the kept audio shortened to `keptAudioWait` from now, beside the end
// of a meeting started meanwhile. True when every one ended in time (or none ran); a meeting not
// ended in time stays stored and is processed at the next start.
bool endMeetingBeforeExit(ActiveMeetingCoordinator &coordinator, std::chrono::milliseconds limit,
                          std::chrono::milliseconds keptAudioWait);

// What a quit does once its event loop has stopped, all of it within kQuitBound from now: the
// meeting's end (endMeetingBeforeExit, kMeetingEndAtQuitWait and kKeptAudioAtQuitWait), then, when
// that end has not finished, its speech written to the keep (SpeechKeptAtSessionEnd) within what is
// left but kExitAtQuit. True when the meeting ended in time (or none ran).
bool finishQuit(ActiveMeetingCoordinator &coordinator, const SpeechKeptAtSessionEnd &kept);
