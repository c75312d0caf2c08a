/*
 * Picks the sentences that sum up a meeting. pick keeps the sentences that qualify, scores each
 * with score, takes the best quarter and returns them in transcript order. A score is a
 * term-frequency part plus fixed bonuses from phrase tests that are compiled once as function
 * statics.
 */
#include "notes/key_sentences.h"

#include "language/text_terms.h"
#include "notes/customer_questions.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMinimumWords = 6;
constexpr double kFigureBonus = 0.5;
constexpr double kCueBonus = 0.5;
constexpr double kEdgeBonus = 0.3;
constexpr double kCustomerBonus = 0.2;
// A sentence whose relative position is at most 0.15 or at least 0.85 gains kEdgeBonus.
constexpr double kEdgeShare = 0.15; // the opening and closing share of the sentences

bool isPleasantry(const QString &text)
{
    static const QRegularExpression kPleasantry = TextTerms::phrases(
        "\\b(thanks for|thank you for|nice to (meet|see)|good to (meet|see)|great to (meet|see)|have a (good|great|nice)|"
        "talk (to you )?soon|bye|good morning|good afternoon|good evening|how are you)\\b");
    return kPleasantry.match(text).hasMatch();
}

bool hasFigure(const QString &text)
{
    static const QRegularExpression kFigure = TextTerms::phrases(
        "\\d|%|\\b(two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|twenty|thirty|forty|fifty|hundred|"
        "thousand|million|percent)\\b");
    return kFigure.match(text).hasMatch();
}

bool hasCue(const QString &text)
{
    static const QRegularExpression kCue = TextTerms::phrases(
        "\\b(agree|decid|decision|budget|pric|cost|timeline|deadline|problem|issue|challenge|risk|goal|priorit|"
        "requir|must|important|critical|pilot|contract|renew|launch|migrat|integrat|manual|slow|expensive|block|"
        "spreadsheet|export|by hand|argu|frustrat|waste|delay|outdated)\\w*");
    return kCue.match(text).hasMatch();
}

} // namespace

QList<int> KeySentences::pick(const TranscriptText &transcript)
{
    QList<int> candidates;
    for (int index = 0; index < transcript.sentences().size(); ++index) {
        if (qualifies(transcript.sentences().at(index)))
            candidates.append(index);
    }
    if (candidates.isEmpty())
        return {};
    // (n + 3) / 4 rounds a quarter up: 1 to 4 candidates give 1, 5 give 2, and 30 give 8, which
    // the clamp cuts to kMaximum.
    const int wanted = std::clamp(int((candidates.size() + 3) / 4), 1, kMaximum);
    QList<std::pair<double, int>> ranked;
    for (int index : candidates)
        ranked.append({score(transcript, index), index});
    // Highest score first; the earlier sentence wins a tie.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<int> chosen;
    for (int position = 0; position < wanted; ++position)
        chosen.append(ranked.at(position).second);
    // Sentences are chosen by score but returned in index order.
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

bool KeySentences::qualifies(const TranscriptText::Sentence &sentence)
{
    // The extra question-mark test also rejects small-talk questions and questions without terms,
    // which isQuestion does not count but which still end in a question mark.
    return sentence.words.size() >= kMinimumWords && !CustomerQuestions::isQuestion(sentence)
           && !sentence.text.endsWith(u'?') && !isPleasantry(sentence.text);
}

double KeySentences::score(const TranscriptText &transcript, int sentence)
{
    const TranscriptText::Sentence &candidate = transcript.sentences().at(sentence);
    const QSet<QString> terms(candidate.terms.begin(), candidate.terms.end());
    double value = 0.0;
    // Each distinct term adds its transcript frequency divided by the highest frequency. The sum
    // is divided by the square root of the term count, so long sentences gain less than in
    // proportion. Example: two terms at 4 and 2 with a maximum of 8 give (0.5 + 0.25) / 1.414 ≈
    // 0.53.
    if (!terms.isEmpty() && transcript.maxTermFrequency() > 0) {
        double sum = 0.0;
        for (const QString &term : terms)
            sum += double(transcript.termFrequency(term)) / transcript.maxTermFrequency();
        value = sum / std::sqrt(double(terms.size()));
    }
    if (hasFigure(candidate.text))
        value += kFigureBonus;
    if (hasCue(candidate.text))
        value += kCueBonus;
    // Position runs from 0 at the first sentence to 1 at the last; qMax keeps a one-sentence
    // transcript from dividing by zero and gives it position 0.
    const double position = double(sentence) / qMax(1, int(transcript.sentences().size()) - 1);
    if (position <= kEdgeShare || position >= 1.0 - kEdgeShare)
        value += kEdgeBonus;
    if (!candidate.ours)
        value += kCustomerBonus;
    return value;
}
