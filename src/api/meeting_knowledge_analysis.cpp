/*
 * Reads and writes the two knowledge lists by hand under the same keys as the field table. Both
 * keys are required: a missing or null key fails through get, and each element must decode as its
 * list type.
 */
#include "api/meeting_knowledge_analysis.h"

#include "api/json_writer.h"

MeetingKnowledgeAnalysis MeetingKnowledgeAnalysis::fromJson(const JsonReader &json)
{
    const JsonObjectReader object = json.object();
    MeetingKnowledgeAnalysis analysis;
    // Each gap must be a JSON string; a non-string element fails with its "[index]" path.
    analysis.discoveredKnowledgeGaps = object.get<QList<QString>>(QStringLiteral("discovered_knowledge_gaps"));
    analysis.discoveredNewKnowledgeItems =
        object.get<QList<DiscoveredKnowledgeItem>>(QStringLiteral("discovered_new_knowledge_items"));
    return analysis;
}

QJsonObject MeetingKnowledgeAnalysis::toJson() const
{
    // The lists are set in the same order as the field table.
    JsonObjectWriter object;
    object.set(QStringLiteral("discovered_knowledge_gaps"), discoveredKnowledgeGaps);
    object.set(QStringLiteral("discovered_new_knowledge_items"), discoveredNewKnowledgeItems);
    return object.object();
}
