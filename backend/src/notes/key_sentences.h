#pragma once

#include "language/transcript_text.h"

// The sentences that best sum up a meeting, picked by extractive scoring: a sentence scores
// by how frequent its content terms are across the whole transcript, and gains for figures,
// for words that mark decisions and problems, for standing at the opening or the close, and
// for coming from the customer. Questions and pleasantries never count.
class KeySentences
{
public:
    static constexpr int kMaximum = 6;

    // Indexes into transcript.sentences(), in transcript order: about one in four of the
    // sentences that qualify, at least one when any does, at most kMaximum.
    static QList<int> pick(const TranscriptText &transcript);

    static bool qualifies(const TranscriptText::Sentence &sentence);
    static double score(const TranscriptText &transcript, int sentence);
};
