/*
 * Finds the customer's questions in a transcript and decides, from the user's side's next few
 * lines, whether each one was answered, put off or left open. find walks the sentences and filters
 * them with isQuestion. It then scans the lines after each question, looking only at our side's
 * lines, and tests each one in turn with isHedge, answers, and a next-step check that applies only
 * to the first reply. answerText then chooses which reply sentence becomes the recorded answer.
 * The helpers here are phrase tests built with TextTerms::phrases and compiled once as function
 * statics.
 */
#include "notes/customer_questions.h"

#include "language/text_terms.h"
#include "notes/next_steps.h"
#include "question_start.h"

#include <QRegularExpression>
#include <QSet>

namespace {

constexpr int kAnswerWindow = 3; // lines after the question in which an answer may come

bool isSmallTalk(const QString &text)
{
    static const QRegularExpression kSmallTalk = TextTerms::phrases(
        "\\b(how are you|how's it going|how is it going|how was your (weekend|week|holiday|trip|day)|can you hear me|"
        "hear me (ok|okay|alright|well)|see my screen|see the screen|share my screen|are you there|still there|"
        "on mute|you're muted|you are muted|does that make sense|sound good|sounds good)\\b");
    return kSmallTalk.match(text).hasMatch();
}

// Closing quotes and brackets are chopped first, so a question quoted in speech still counts; the
// text is taken by value so the caller's copy is not changed.
bool endsWithQuestionMark(QString text)
{
    while (!text.isEmpty() && (text.back() == u'"' || text.back() == u')' || text.back() == u'\u201D'))
        text.chop(1);
    return text.endsWith(u'?');
}

// Used only with givesAQuantity: a how-much or when question counts as answered by a reply naming
// any number or time word, even with no shared terms.
bool asksForAQuantity(const QString &text)
{
    static const QRegularExpression kQuantity =
        TextTerms::phrases("\\b(how (many|much|long|often|soon|fast|big)|when|what time|what date|which (day|month|quarter))\\b");
    return kQuantity.match(text).hasMatch();
}

// Any digit matches, so "3" counts, and time words such as "week" or "friday" count as well as
// number words.
bool givesAQuantity(const QString &text)
{
    static const QRegularExpression kNumber = TextTerms::phrases(
        "\\d|\\b(one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|twenty|thirty|forty|fifty|hundred|"
        "thousand|million|dozen|half|quarter|week|weeks|month|months|day|days|year|years|monday|tuesday|wednesday|"
        "thursday|friday|january|february|march|april|may|june|july|august|september|october|november|december)\\b");
    return kNumber.match(text).hasMatch();
}

// Only the first word is tested, so "not really" and "of course" match through "not" and "of"; an
// empty word list gives false.
bool startsWithYesOrNo(const QStringList &words)
{
    static const QSet<QString> kReplies{
        QStringLiteral("yes"),      QStringLiteral("yeah"),      QStringLiteral("yep"),     QStringLiteral("no"),
        QStringLiteral("nope"),     QStringLiteral("sure"),      QStringLiteral("absolutely"), QStringLiteral("correct"),
        QStringLiteral("exactly"),  QStringLiteral("definitely"), QStringLiteral("certainly"), QStringLiteral("not"),
        QStringLiteral("indeed"),   QStringLiteral("of"), // "of course"
    };
    return !words.isEmpty() && kReplies.contains(words.first());
}

QSet<QString> termSet(const QStringList &terms)
{
    return QSet<QString>(terms.begin(), terms.end());
}

} // namespace

// Each customer question yields one Question, in sentence order, starting as Unanswered, and the
// inner loop stops at the first reply line that settles it. The order of checks matters: a hedge
// such as "not sure, let me check that price" may share terms with the question and would pass
// answers, so it is tested first.
QList<CustomerQuestions::Question> CustomerQuestions::find(const TranscriptText &transcript)
{
    QList<Question> questions;
    const auto &sentences = transcript.sentences();
    for (int index = 0; index < sentences.size(); ++index) {
        const TranscriptText::Sentence &sentence = sentences.at(index);
        // Questions from our own side are skipped; only the customer's are tracked.
        if (sentence.ours || !isQuestion(sentence))
            continue;
        Question question{index, sentence.text, sentence.speaker};
        // The window counts transcript lines, not sentences, and is clipped so every line index
        // stays valid.
        const int last = qMin(int(transcript.lines().size()) - 1, sentence.line + kAnswerWindow);
        bool firstReply = true;
        for (int line = sentence.line + 1; line <= last; ++line) {
            // Customer lines inside the window are not replies, but they still use up the window.
            if (!transcript.isOurs(line))
                continue;
            const QList<int> reply = transcript.sentencesOfLine(line);
            if (reply.isEmpty())
                continue;
            QString replyText;
            for (int replySentence : reply)
                replyText += sentences.at(replySentence).text + u' ';
            if (isHedge(replyText)) {
                question.outcome = Outcome::Promised;
                question.answerSentence = reply.first();
                break;
            }
            if (answers(transcript, sentence, line)) {
                question.outcome = Outcome::Answered;
                question.answer = answerText(transcript, sentence, line, &question.answerSentence);
                break;
            }
            if (firstReply && NextSteps::isNextStep(replyText)) { // "I'll send you a quote"
                question.outcome = Outcome::Promised;
                question.answerSentence = reply.first();
                break;
            }
            firstReply = false;
        }
        questions.append(question);
    }
    return questions;
}

bool CustomerQuestions::isQuestion(const TranscriptText::Sentence &sentence)
{
    // A question mark is enough on its own; a question-opening first word is accepted only in a
    // sentence from an unpunctuated line, where no mark could appear.
    const bool asked = endsWithQuestionMark(sentence.text)
                       || (sentence.unpunctuatedLine && QuestionStart::opens(sentence.words));
    // Also needs at least three words and at least one term, so a short "you know?" fails.
    return asked && sentence.words.size() >= 3 && !sentence.terms.isEmpty() && !isSmallTalk(sentence.text);
}

bool CustomerQuestions::isHedge(const QString &text)
{
    static const QRegularExpression kHedge = TextTerms::phrases(
        "\\b(not sure|not certain|don't know|do not know|no idea|have to check|need to check|i'll check|i will check|"
        "let me check|get back to you|come back to you|find out|look into (it|that|this)|double[- ]check|"
        "check with|confirm with|ask (our|my|the) \\w+ team)\\b");
    return kHedge.match(text).hasMatch();
}

// A reply line answers when any of its sentences shares a term with the question, when its first
// sentence opens with a yes or no word, or when a quantity question meets a reply naming a number.
// The term check returns early, so replyText is read only when no sentence matched, and it then
// holds the whole line.
bool CustomerQuestions::answers(const TranscriptText &transcript, const TranscriptText::Sentence &question, int line)
{
    const QSet<QString> asked = termSet(question.terms);
    QString replyText;
    for (int index : transcript.sentencesOfLine(line)) {
        const TranscriptText::Sentence &reply = transcript.sentences().at(index);
        if (termSet(reply.terms).intersects(asked))
            return true;
        replyText += reply.text + u' ';
    }
    // find only calls this for lines with at least one sentence, so first() has an element to
    // return.
    const auto &first = transcript.sentences().at(transcript.sentencesOfLine(line).first());
    if (startsWithYesOrNo(first.words))
        return true;
    return asksForAQuantity(question.text) && givesAQuantity(replyText);
}

// The answer starts at the first reply sentence sharing a term with the question, or at the line's
// first sentence when none does, since answers may have accepted the line through a yes or no or a
// number. The chosen index is written through sentence. Example: for the reply "No. We host
// everything ourselves." with no shared term, "No." is chosen and, being under four words, gets
// the next sentence appended.
QString CustomerQuestions::answerText(const TranscriptText &transcript, const TranscriptText::Sentence &question,
                                      int line, int *sentence)
{
    const QList<int> reply = transcript.sentencesOfLine(line);
    const QSet<QString> asked = termSet(question.terms);
    int chosen = 0;
    for (int position = 0; position < reply.size(); ++position) {
        if (termSet(transcript.sentences().at(reply.at(position)).terms).intersects(asked)) {
            chosen = position;
            break;
        }
    }
    *sentence = reply.at(chosen);
    QString text = transcript.sentences().at(reply.at(chosen)).text;
    // "No." or "Good question." alone says little: take the sentence after it as well.
    if (transcript.sentences().at(reply.at(chosen)).words.size() < 4 && chosen + 1 < reply.size())
        text += u' ' + transcript.sentences().at(reply.at(chosen + 1)).text;
    return text;
}
