#pragma once

#include "api/json_record.h"

#include <QString>
#include <QUuid>

// A new knowledge item that the backend's analysis found in a meeting.
struct DiscoveredKnowledgeItem
{
    QUuid id = QUuid::createUuid(); // in memory only
    QString supportingQuote;
    QString category;
    QString content;

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("supporting_quote", &DiscoveredKnowledgeItem::supportingQuote),
            jsonField("category", &DiscoveredKnowledgeItem::category),
            jsonField("content", &DiscoveredKnowledgeItem::content),
        };
    }
};
