#pragma once

#include "api/discovered_knowledge_item.h"
#include "api/json_reader.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// The knowledge gaps and new knowledge items found in a meeting (Part 2.107).
struct MeetingKnowledgeAnalysis
{
    QList<QString> discoveredKnowledgeGaps;                   // "discovered_knowledge_gaps", required
    QList<DiscoveredKnowledgeItem> discoveredNewKnowledgeItems; // "discovered_new_knowledge_items", required

    static MeetingKnowledgeAnalysis fromJson(const JsonReader &json);
    QJsonObject toJson() const;
};
