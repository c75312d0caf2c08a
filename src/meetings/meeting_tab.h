#pragma once

// The tabs of a meeting's page, in display order.
enum class MeetingTab { notes, transcript };
