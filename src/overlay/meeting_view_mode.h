#pragma once

// What the overlay shows during a meeting: the assistant pill, the instant-answer panel or
// nothing. The pill and the instant-answer panel each have their own remembered position.
enum class MeetingViewMode { assistant, instantAnswer, hidden };
