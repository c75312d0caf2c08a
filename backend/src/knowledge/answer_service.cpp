/*
 * Answers a question by composing quotes from a company-wide search. It also finds nearby
 * questions written in knowledge items, ranked by how many of the question's terms they hold.
 */
#include "knowledge/answer_service.h"

#include "knowledge/answer_composer.h"
#include "knowledge/knowledge_search.h"
#include "language/question_finder.h"
#include "language/search_terms.h"

#include <algorithm>

namespace {

// Passages searched for related questions.
constexpr int kRelatedCandidatePassages = 12;
// How many more meaningful words a question may have and still only restate another.
constexpr qsizetype kRestatementSlack = 2;

// Whether candidate asks what the question asks: the same words, or all of the question's
// meaningful words and hardly more.
bool restates(const QString &candidate, const QString &question, const QStringList &questionTerms)
{
    if (QuestionFinder::sameQuestion(candidate, question))
        return true;
    // With 3 question terms, a candidate holding all 3 restates the question when it has at most 5
    // terms of its own; at 6 it asks something more. A question without terms is restated only by
    // the same words.
    return !questionTerms.isEmpty() && SearchTerms::matchedIn(candidate, questionTerms) == questionTerms.size() &&
        SearchTerms::of(candidate).size() <= questionTerms.size() + kRestatementSlack;
}

} // namespace

AnswerService::AnswerService(const KnowledgeSearch &search)
    : m_search(search)
{
}

QString AnswerService::answer(const QString &companyId, const QString &question) const
{
    return AnswerComposer::compose(m_search.search(companyId, question), SearchTerms::of(question));
}

QStringList AnswerService::relatedQuestions(const QString &companyId, const QString &question) const
{
    KnowledgeSearch::Options options;
    options.limit = kRelatedCandidatePassages;
    options.meetingNotes = false;
    const QStringList terms = SearchTerms::of(question);
    struct Candidate {
        QString text;
        int score;
    };
    QList<Candidate> candidates;
    for (const KnowledgeSearch::Hit &hit : m_search.search(companyId, question, options)) {
        QStringList asked;
        // A section heading that ends with "?" counts as a written question, as do questions found
        // in the passage text that end with one.
        if (hit.section.endsWith(QLatin1Char('?')))
            asked.append(hit.section);
        for (const QString &found : QuestionFinder::questionsIn(hit.text)) {
            if (found.endsWith(QLatin1Char('?')))
                asked.append(found);
        }
        for (const QString &text : std::as_const(asked)) {
            const bool known = std::any_of(candidates.cbegin(), candidates.cend(), [&](const Candidate &candidate) {
                return QuestionFinder::sameQuestion(candidate.text, text);
            });
            // Repeats are checked only against kept candidates, so the first wording found is the
            // one offered.
            if (!known && !restates(text, question, terms))
                candidates.append({text, SearchTerms::matchedIn(text, terms)});
        }
    }
    // The stable sort keeps search order among equal scores.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.score > b.score; });
    QStringList related;
    for (const Candidate &candidate : std::as_const(candidates)) {
        // A score of 0 ends the list, since that question and every one after it share no term
        // with the question asked.
        if (candidate.score == 0 || related.size() == kMaximumRelatedQuestions)
            break;
        related.append(candidate.text);
    }
    return related;
}
