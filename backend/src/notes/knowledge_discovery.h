#pragma once

#include "notes/customer_questions.h"

#include <QJsonObject>

// A knowledge item that a meeting brought to light, with the sentence that supports it.
struct DiscoveredKnowledge
{
    QString category;
    QString content;
    QString supportingQuote;
};

// What a meeting showed about the company's knowledge, in the form of the meeting record's
// knowledge analysis.
struct KnowledgeAnalysis
{
    QStringList gaps;
    QList<DiscoveredKnowledge> items;

    // {"discovered_knowledge_gaps": [...], "discovered_new_knowledge_items": [...]}
    QJsonObject toJson() const;
};

// Finds knowledge gaps (customer questions left unanswered or put off, and other points the
// user's side could not settle) and new knowledge items (answers the user's side gave,
// statements about the product, and facts about how the customer buys).
class KnowledgeDiscovery
{
public:
    static constexpr int kMaximumGaps = 8;
    static constexpr int kMaximumItems = 8;

    // companyName stands in for "we" in statements of the user's side, customerName for "we"
    // in the customer's; either may be empty.
    static KnowledgeAnalysis analyse(const TranscriptText &transcript,
                                     const QList<CustomerQuestions::Question> &questions, const QString &companyName,
                                     const QString &customerName);

    // The topic of a text: "Pricing", "Security", "Integrations", "Deployment", "Onboarding",
    // "Support", or "Product" when none fits.
    static QString category(const QString &text);

    // A spoken sentence made into a statement: reply words at its start ("No,", "Sure,")
    // removed, "we"/"our"/"us" replaced by the organisation's name where one is given, an
    // initial capital and closing punctuation.
    static QString statement(const QString &sentence, const QString &organisation);
};
