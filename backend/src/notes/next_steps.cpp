/*
 * Picks out the sentences of a transcript that commit someone to a later action, in transcript
 * order and up to kMaximum, each with its speaker and any due phrase. isNextStep tries four tests
 * in turn. The first is a promise or proposal lead followed somewhere later by an action verb. The
 * second is a request lead followed by a request verb. The last two are a sentence starting with
 * an imperative verb, or one naming next steps or action items. Sentences with the same normalised
 * words are kept only the first time. Every expression is a function-local static, compiled once
 * on first use.
 */
#include "notes/next_steps.h"

#include "language/text_terms.h"

#include <QRegularExpression>
#include <QSet>

#include <optional>

namespace {

// Verbs of things one side does for the other after a meeting.
const char *const kActions =
    "\\b(send|share|forward|e-?mail|mail|call|ring|schedule|book|set up|setup|arrange|organi[sz]e|prepare|draft|"
    "write up|put together|review|check|confirm|follow up|get back|circle back|come back|loop in|introduce|invite|"
    "update|deliver|provide|sign|reach out|talk to|speak to|speak with|talk with|ask|look into|find out|plan|align|"
    "propose|include|finali[sz]e|submit|approve|touch base|sync|pencil|block|reserve|"
    "kick off|send over)\\b";

// Verbs of a request to the other side ("could you send ...").
const char *const kRequests =
    "\\b(send|share|forward|e-?mail|book|schedule|set up|arrange|introduce|loop in|include|confirm|prepare|invite|"
    "put together|check|follow up|get back|send over)\\b";

// True when any action verb appears anywhere in the text; it is applied to the part of a sentence
// after a promise or proposal lead.
bool hasAction(const QString &text)
{
    static const QRegularExpression kAction = TextTerms::phrases(kActions);
    return kAction.match(text).hasMatch();
}

// The text after the first match of a pattern, or none.
std::optional<QString> after(const QRegularExpression &expression, const QString &text)
{
    const QRegularExpressionMatch match = expression.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return text.mid(match.capturedEnd());
}

QString normalised(const QString &text)
{
    // The key for spotting repeats: the sentence's words as TextTerms::words splits them, joined
    // by single spaces.
    return TextTerms::words(text).join(u' ');
}

} // namespace

QList<NextSteps::Step> NextSteps::find(const TranscriptText &transcript)
{
    QList<Step> steps;
    QSet<QString> seen;
    const auto &sentences = transcript.sentences();
    // Scanning stops once kMaximum steps are found, so later sentences are never examined.
    for (int index = 0; index < sentences.size() && steps.size() < kMaximum; ++index) {
        const TranscriptText::Sentence &sentence = sentences.at(index);
        if (!isNextStep(sentence.text))
            continue;
        const QString key = normalised(sentence.text);
        // A repeated sentence keeps its first occurrence, with that occurrence's index and
        // speaker.
        if (seen.contains(key))
            continue;
        seen.insert(key);
        // The index into sentences() is stored so the step can be located in the transcript again.
        steps.append({index, sentence.text, sentence.speaker, duePhrase(sentence.text)});
    }
    return steps;
}

bool NextSteps::isNextStep(const QString &sentence)
{
    static const QRegularExpression kPromise = TextTerms::phrases(
        "\\b(i|we)(\\s*['\\x{2019}]ll| will| shall| am going to|\\s*['\\x{2019}]m going to| are going to|"
        "\\s*['\\x{2019}]re going to)\\b");
    static const QRegularExpression kProposal =
        TextTerms::phrases("\\b(let['\\x{2019}]?s|let us|shall we|why don['\\x{2019}]t we|we should)\\b");
    static const QRegularExpression kRequest = TextTerms::phrases("\\b(can|could|would|will) you\\b|\\bplease\\b");
    static const QRegularExpression kRequestVerb = TextTerms::phrases(kRequests);
    static const QRegularExpression kImperative = TextTerms::phrases(
        "^(please\\s+)?(send|share|forward|e-?mail|book|schedule|loop|set up|include|invite|confirm|prepare)\\b");
    static const QRegularExpression kActionItem = TextTerms::phrases("\\b(next steps?|action items?)\\b");

    for (const QRegularExpression *lead : {&kPromise, &kProposal}) {
        if (const auto rest = after(*lead, sentence); rest && hasAction(*rest))
            return true;
    }
    // Only the text after the first request lead is searched: "could you send the report" passes
    // because "send" follows "could you".
    if (const auto rest = after(kRequest, sentence); rest && kRequestVerb.match(*rest).hasMatch())
        return true;
    return kImperative.match(sentence).hasMatch() || kActionItem.match(sentence).hasMatch();
}

QString NextSteps::duePhrase(const QString &sentence)
{
    // At each position the alternatives are tried left to right, and the earliest position in the
    // sentence that matches wins; "by friday" is caught at "by", before the bare day name.
    static const QRegularExpression kDue = TextTerms::phrases(
        "\\b(today|tonight|tomorrow|(this|next) (week|month|quarter|year)|end of (the )?(day|week|month|quarter)|"
        "(by|on|next|this|before) (monday|tuesday|wednesday|thursday|friday|saturday|sunday|eod|eow)|"
        "monday|tuesday|wednesday|thursday|friday|"
        "(in|by|before|early|mid|late) (january|february|march|april|may|june|july|august|september|october|"
        "november|december)|in (a|one|two|three|\\d+) (days?|weeks?|months?))\\b");
    const QRegularExpressionMatch match = kDue.match(sentence);
    // Empty when nothing matches; otherwise the matched text is taken from the sentence as it
    // stands.
    return match.hasMatch() ? match.captured(0) : QString();
}
