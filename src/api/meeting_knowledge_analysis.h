/*
 * Holds a meeting's knowledge gaps and newly found items, each under a required key whose value
 * may be an empty array.
 */
#pragma once

#include "api/discovered_knowledge_item.h"
#include "api/json_record.h"

#include <QList>
#include <QString>

// The knowledge gaps and new knowledge items found in a meeting.
struct MeetingKnowledgeAnalysis
{
    QList<QString> discoveredKnowledgeGaps;
    // Each item is decoded by its own type's rules.
    QList<DiscoveredKnowledgeItem> discoveredNewKnowledgeItems;

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("discovered_knowledge_gaps", &MeetingKnowledgeAnalysis::discoveredKnowledgeGaps),
            jsonField("discovered_new_knowledge_items", &MeetingKnowledgeAnalysis::discoveredNewKnowledgeItems),
        };
    }
};
