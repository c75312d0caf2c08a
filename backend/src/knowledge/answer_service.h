#pragma once

#include <QString>
#include <QStringList>

class KnowledgeSearch;

// Answers questions from a company's knowledge items and meeting notes, and finds the
// questions its knowledge items answer that come close to one asked.
class AnswerService {
public:
    static constexpr int kMaximumRelatedQuestions = 3;

    explicit AnswerService(const KnowledgeSearch &search);

    // A short Markdown answer naming its sources, or a plain "nothing found".
    QString answer(const QString &companyId, const QString &question) const;

    // Questions written in the company's knowledge items (FAQ entries, headings that ask)
    // about the same things as the question, closest first; never the question itself.
    QStringList relatedQuestions(const QString &companyId, const QString &question) const;

private:
    const KnowledgeSearch &m_search;
};
