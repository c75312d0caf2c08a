/*
 * Merges lines kept on disk into a meeting's stored transcript without doubling any. Each incoming
 * line is compared with everything held so far, including lines already added from the same list,
 * so a repeat within `lines` is dropped too. The result is then ordered by capture time.
 */
#include "session/transcript_merge.h"

#include <QRegularExpression>

#include <algorithm>

namespace TranscriptMerge {
namespace {

// The words of a line, without case or punctuation.
QString wordsOf(const QString &text)
{
    // "\w" keeps letters, digits and underscores, so "Hello, World!" lowers to "hello, world!",
    // its non-word runs become spaces, and simplified() leaves "hello world".
    static const QRegularExpression notWords(QStringLiteral("[^\\w]+"));
    return text.toLower().replace(notWords, QStringLiteral(" ")).simplified();
}

bool isSameLine(const TranscriptSegment &a, const TranscriptSegment &b)
{
    // A line without a valid timestamp never matches, so such lines are always added.
    return a.speaker == b.speaker && a.timestamp.isValid() && b.timestamp.isValid()
        && a.timestamp.toMSecsSinceEpoch() == b.timestamp.toMSecsSinceEpoch() && wordsOf(a.text) == wordsOf(b.text);
}

} // namespace

Merged merge(QList<TranscriptSegment> stored, const QList<TranscriptSegment> &lines)
{
    Merged merged{std::move(stored), 0};
    for (const TranscriptSegment &line : lines) {
        const bool known = std::any_of(merged.transcript.cbegin(), merged.transcript.cend(),
                                       [&line](const TranscriptSegment &kept) { return isSameLine(kept, line); });
        if (known)
            continue;
        merged.transcript.append(line);
        ++merged.added;
    }
    // A stable sort keeps stored lines ahead of added ones with the same timestamp.
    std::stable_sort(merged.transcript.begin(), merged.transcript.end(),
                     [](const TranscriptSegment &a, const TranscriptSegment &b) { return a.timestamp < b.timestamp; });
    return merged;
}

} // namespace TranscriptMerge
