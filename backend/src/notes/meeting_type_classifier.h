#pragma once

#include "language/transcript_text.h"

// The kind of a meeting in snake case, from what was said: "internal" when nobody from the
// customer spoke, otherwise the kind whose telltale phrases occur most ("discovery", "demo",
// "security_review", "pricing", "renewal", "onboarding", "follow_up"; the user's own questions
// count for discovery), or "sales_call" when none stands out. Empty for an empty transcript.
class MeetingTypeClassifier
{
public:
    static QString classify(const TranscriptText &transcript);
};
