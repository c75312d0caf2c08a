/*
 * Turns a meeting's customer questions and sentences into knowledge gaps and knowledge items.
 * analyse runs four passes in a fixed order: question outcomes, our hedging sentences, our factual
 * statements, and the customer's remarks about buying. A shared set of used sentence indexes stops
 * the hedge and fact passes from reporting a sentence that is already behind a gap or an answer.
 * Both lists are capped and filled first come, first served, so earlier passes win once the caps
 * are reached. category picks a topic by counting pattern matches, and statement turns a spoken
 * sentence into third-person prose.
 */
#include "notes/knowledge_discovery.h"

#include "language/answering_sentences.h"
#include "language/text_terms.h"
#include "notes/next_steps.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

namespace {

// Item content, after statement has rewritten it, needs this many space-separated words to be
// stored.
constexpr int kMinimumStatementWords = 4;
// The fact and buying passes only look at sentences with at least this many words.
constexpr int kMinimumFactWords = 6;

struct Topic
{
    const char *name;
    const char *words;
};

// In the order that decides a tie.
const Topic kTopics[] = {
    {"Pricing", "\\b(pric\\w*|cost\\w*|fees?|discount\\w*|licen[cs]e\\w*|tiers?|plans?|quotes?|budget\\w*|invoic\\w*|"
                "pay\\w*|seats?|subscription\\w*|credit\\w*)\\b"},
    {"Security", "\\b(security|secure|soc ?2|gdpr|hipaa|iso ?27001|encrypt\\w*|sso|single sign-on|saml|okta|"
                 "complian\\w*|audit\\w*|penetration|privacy|residency)\\b"},
    {"Integrations", "\\b(integrat\\w*|connect\\w*|api|apis|snowflake|salesforce|hubspot|warehouse|export\\w*|"
                     "import\\w*|sync\\w*|webhooks?|crm|erp|tms|ehr|bigquery|redshift)\\b"},
    {"Deployment", "\\b(deploy\\w*|cloud|on-prem\\w*|premises|host\\w*|data residency|install\\w*|private|aws|azure|gcp|"
                   "tenant\\w*)\\b"},
    {"Onboarding", "\\b(onboarding|training|workshops?|kick-?off|success manager|implementation|rollout|set-?up)\\b"},
    {"Support", "\\b(support (team|hours|desk|plan)|sla|uptime|response times?|tickets?|help ?desk|24/7)\\b"},
};

// Needs both a "we" or "our" and a fact verb, anywhere in the text and in either order.
bool statesAFact(const QString &text)
{
    static const QRegularExpression kFirstPerson = TextTerms::phrases("\\b(we|our)\\b");
    static const QRegularExpression kFactVerb = TextTerms::phrases(
        "\\b(support|supports|offer|offers|provide|provides|include|includes|included|integrate|integrates|connect|"
        "connects|run|runs|host|hosts|store|stores|encrypt|encrypts|costs?|priced|charge|charges|comes with|"
        "certified|compliant|available|works with|syncs?)\\b");
    return kFirstPerson.match(text).hasMatch() && kFactVerb.match(text).hasMatch();
}

bool tellsHowTheyBuy(const QString &text)
{
    static const QRegularExpression kBuying = TextTerms::phrases(
        "\\b(budget\\w*|renew|renews|renewal|contract|procurement|approval|approve|sign-off|fiscal|quarter|deadline|"
        "board|legal|security review|rfp|tender)\\b");
    return kBuying.match(text).hasMatch();
}

QString quoted(const QString &text)
{
    return QStringLiteral("\u201C%1\u201D").arg(text);
}

} // namespace

// Gaps go out as a plain string array and each item as an object holding its three fields.
QJsonObject KnowledgeAnalysis::toJson() const
{
    QJsonArray itemList;
    for (const DiscoveredKnowledge &item : items) {
        itemList.append(QJsonObject{{QStringLiteral("supporting_quote"), item.supportingQuote},
                                    {QStringLiteral("category"), item.category},
                                    {QStringLiteral("content"), item.content}});
    }
    return {{QStringLiteral("discovered_knowledge_gaps"), QJsonArray::fromStringList(gaps)},
            {QStringLiteral("discovered_new_knowledge_items"), itemList}};
}

KnowledgeAnalysis KnowledgeDiscovery::analyse(const TranscriptText &transcript,
                                              const QList<CustomerQuestions::Question> &questions,
                                              const QString &companyName, const QString &customerName)
{
    KnowledgeAnalysis analysis;
    // Holds indexes into transcript.sentences(); the hedge and fact passes skip these, while the
    // buying pass does not consult them.
    QSet<int> used; // sentences already behind a gap or an item
    const auto addGap = [&analysis](const QString &gap) {
        // A gap is dropped when its exact text is already listed or when kMaximumGaps gaps are
        // held.
        if (analysis.gaps.size() < kMaximumGaps && !analysis.gaps.contains(gap))
            analysis.gaps.append(gap);
    };
    const auto addItem = [&analysis](const QString &category, const QString &content, const QString &quote) {
        // An item is kept only under the cap, with enough words, and with content unlike every
        // earlier item's; its quote is not compared.
        if (analysis.items.size() >= kMaximumItems || content.split(u' ').size() < kMinimumStatementWords)
            return;
        for (const DiscoveredKnowledge &item : std::as_const(analysis.items)) {
            if (item.content == content)
                return;
        }
        analysis.items.append({category, content, quote});
    };

    for (const CustomerQuestions::Question &question : questions) {
        switch (question.outcome) {
        case CustomerQuestions::Outcome::Unanswered:
            addGap(AnsweringSentences::kNotAnswered + QStringLiteral(": ") + quoted(question.text));
            break;
        case CustomerQuestions::Outcome::Promised:
            addGap(AnsweringSentences::kAnswerPromised + QStringLiteral(": ") + quoted(question.text));
            // The reply that promised an answer is marked used, so the hedge pass does not list it
            // again as an open point.
            used.insert(question.answerSentence);
            break;
        case CustomerQuestions::Outcome::Answered:
            // The category is judged on question and answer together, so a pricing question with a
            // terse answer still files under Pricing; the quote keeps the answer as spoken.
            addItem(category(question.text + u' ' + question.answer), statement(question.answer, companyName),
                    question.answer);
            used.insert(question.answerSentence);
            break;
        }
    }

    const auto &sentences = transcript.sentences();
    for (int index = 0; index < sentences.size(); ++index) {
        const TranscriptText::Sentence &sentence = sentences.at(index);
        // Only our side's hedges that are not already tied to a customer question become open
        // points.
        if (!sentence.ours || used.contains(index) || !CustomerQuestions::isHedge(sentence.text))
            continue;
        addGap(QStringLiteral("Open point: ") + sentence.text);
        used.insert(index);
    }
    for (int index = 0; index < sentences.size(); ++index) {
        const TranscriptText::Sentence &sentence = sentences.at(index);
        // Questions, next-step promises and used sentences are left out; statesAFact then requires
        // a "we" or "our" and a fact verb.
        if (!sentence.ours || used.contains(index) || sentence.words.size() < kMinimumFactWords
            || sentence.text.endsWith(u'?') || NextSteps::isNextStep(sentence.text) || !statesAFact(sentence.text))
            continue;
        addItem(category(sentence.text), statement(sentence.text, companyName), sentence.text);
    }
    for (int index = 0; index < sentences.size(); ++index) {
        const TranscriptText::Sentence &sentence = sentences.at(index);
        // Customer sentences only; their "we" is rewritten with customerName, which may be empty
        // and then leaves "we" in place.
        if (sentence.ours || sentence.words.size() < kMinimumFactWords || CustomerQuestions::isQuestion(sentence)
            || !tellsHowTheyBuy(sentence.text))
            continue;
        addItem(QStringLiteral("Buying process"), statement(sentence.text, customerName), sentence.text);
    }
    return analysis;
}

// Each topic's expression counts its matches, and only a strictly higher count replaces the best,
// so a tie keeps the earlier topic in kTopics and no match at all keeps "Product". Example: "the
// price per seat includes sso" gives Pricing 2 and Security 1, so Pricing.
QString KnowledgeDiscovery::category(const QString &text)
{
    const char *best = "Product";
    int bestCount = 0;
    // Compiled once on the first call and in kTopics order, so an index into kExpressions is also
    // an index into kTopics.
    static const QList<QRegularExpression> kExpressions = [] {
        QList<QRegularExpression> expressions;
        for (const Topic &topic : kTopics)
            expressions.append(TextTerms::phrases(topic.words));
        return expressions;
    }();
    for (qsizetype index = 0; index < kExpressions.size(); ++index) {
        const Topic &topic = kTopics[index];
        const int count = TextTerms::matchCount(kExpressions.at(index), text);
        if (count > bestCount) {
            bestCount = count;
            best = topic.name;
        }
    }
    return QString::fromLatin1(best);
}

QString KnowledgeDiscovery::statement(const QString &sentence, const QString &organisation)
{
    // Strips a run of reply words at the very start, each followed by an optional comma, period or
    // exclamation mark and then whitespace: "Yes, so we do" becomes "we do".
    static const QRegularExpression kReplyWords = TextTerms::phrases(
        "^((yes|yeah|yep|no|nope|sure|absolutely|definitely|of course|good question|great question|correct|exactly|"
        "so|well|okay|ok|right|honestly)[,.!]?\\s+)+");
    QString text = sentence.trimmed();
    text.remove(kReplyWords);
    if (!organisation.isEmpty()) {
        // The first mention names the organisation, later ones refer back to it.
        static const QRegularExpression kFirstPerson = TextTerms::phrases("\\b(we|us|our)\\b(?!['\\x{2019}])");
        // Names ending in s take a bare apostrophe: "Widgets" gives "Widgets’", while "Widget"
        // gives "Widget’s".
        const QString possessive = organisation + (organisation.endsWith(u's') ? QStringLiteral("\u2019")
                                                                                : QStringLiteral("\u2019s"));
        QString rewritten;
        qsizetype copied = 0;
        bool named = false;
        // Rebuilds the text piece by piece, copying the gap before each match and then its
        // replacement. The first pronoun becomes the name or its possessive, and every later one
        // becomes "they", "their" or "them", so "we host our data" with organisation X becomes "X
        // host their data".
        for (auto matches = kFirstPerson.globalMatch(text); matches.hasNext();) {
            const QRegularExpressionMatch match = matches.next();
            const QString word = match.captured(1).toLower();
            rewritten += text.mid(copied, match.capturedStart() - copied);
            if (word == QLatin1String("our"))
                rewritten += named ? QStringLiteral("their") : possessive;
            else if (word == QLatin1String("we"))
                rewritten += named ? QStringLiteral("they") : organisation;
            else
                rewritten += named ? QStringLiteral("them") : organisation;
            named = true;
            copied = match.capturedEnd();
        }
        // Appends what follows the last match; with no match, rewritten is empty and copied is 0,
        // so the text is unchanged.
        text = rewritten + text.mid(copied);
    }
    // A sentence made only of reply words comes out empty and is returned empty, and addItem then
    // rejects it for having too few words.
    if (text.isEmpty())
        return text;
    text[0] = text.at(0).toUpper();
    // Adds a period unless the text already ends in a period, exclamation mark, question mark or
    // ellipsis.
    if (!QStringLiteral(".!?\u2026").contains(text.back()))
        text += u'.';
    return text;
}
