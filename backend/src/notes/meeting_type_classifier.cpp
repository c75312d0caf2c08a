/*
 * Labels a transcript with one meeting kind by counting how often each kind's expression in kKinds
 * matches the whole transcript, joined into one text, and keeping the highest count. The
 * expressions are built once, on the first call, and then shared by later calls. They are kept in
 * kKinds order, so one index picks both a kind and its expression. A kind needs at least
 * kMinimumScore to win; otherwise the result stays "sales_call". The checks for an empty
 * transcript and for no customer speakers come first and skip scoring.
 */
#include "notes/meeting_type_classifier.h"

#include "language/text_terms.h"

#include <QRegularExpression>

namespace {

// A kind must reach this score to replace "sales_call": bestScore starts one below it and only a
// strictly higher score wins.
constexpr int kMinimumScore = 2;

struct Kind
{
    const char *name;
    const char *phrases;
};

// In the order that decides a tie.
const Kind kKinds[] = {
    {"discovery", "\\b(currently|at the moment|right now|today|process\\w*|challenge\\w*|pain|tell me( more)? about|"
                  "how do you|how does your|walk me through|spreadsheets?|manual\\w*|by hand|exports?|weekly|monthly|"
                  "every (week|month|monday)|each (week|month))\\b"},
    {"demo", "\\b(demo|show you|walk you through|my screen|let me show|here you can see|on the screen)\\b"},
    {"security_review", "\\b(security review|security questionnaire|soc ?2|gdpr|hipaa|iso ?27001|penetration test|"
                        "pen test|compliance|sso|single sign-on|saml|encrypt\\w*)\\b"},
    {"pricing", "\\b(pric\\w*|quote|discount|licen[cs]e\\w*|procurement|invoice|per seat|fee|tier)\\b"},
    {"renewal", "\\b(renew\\w*|contract end|expir\\w*|adoption|usage)\\b"},
    {"onboarding", "\\b(onboarding|kick-?off|training|rollout|roll-out|implementation|go-live|go live)\\b"},
    {"follow_up", "\\b(last time|as discussed|follow[- ]up|recap|since we (last )?spoke|as promised)\\b"},
};

} // namespace

QString MeetingTypeClassifier::classify(const TranscriptText &transcript)
{
    if (transcript.sentences().isEmpty())
        return QStringLiteral("");
    if (transcript.customerSpeakers().isEmpty())
        return QStringLiteral("internal");
    QString text;
    int ourQuestions = 0;
    for (const auto &sentence : transcript.sentences()) {
        // Joining with a newline rather than a space keeps phrases written with spaces, such as
        // "my screen", from matching across the end of one sentence and the start of the next.
        text += sentence.text + u'\n';
        // Questions from the user's side are counted once here and later added to the discovery
        // score only.
        if (sentence.ours && sentence.text.endsWith(u'?'))
            ++ourQuestions;
    }
    const char *best = "sales_call";
    int bestScore = kMinimumScore - 1;
    // A function-local static, so it is compiled once, in kKinds order, and initialised safely
    // even if two threads call at once.
    static const QList<QRegularExpression> kExpressions = [] {
        QList<QRegularExpression> expressions;
        for (const Kind &kind : kKinds)
            expressions.append(TextTerms::phrases(kind.phrases));
        return expressions;
    }();
    for (qsizetype index = 0; index < kExpressions.size(); ++index) {
        const Kind &kind = kKinds[index];
        int score = TextTerms::matchCount(kExpressions.at(index), text);
        if (qstrcmp(kind.name, "discovery") == 0)
            score += ourQuestions; // the user asking about the customer's situation
        // Strictly greater, so on equal scores the kind earlier in kKinds keeps the lead: demo 3
        // and pricing 3 give "demo".
        if (score > bestScore) {
            bestScore = score;
            best = kind.name;
        }
    }
    return QString::fromLatin1(best);
}
