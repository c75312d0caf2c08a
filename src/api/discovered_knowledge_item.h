#pragma once

#include "api/json_reader.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

// A new knowledge item that the backend's analysis found in a meeting (Part 2.107).
struct DiscoveredKnowledgeItem
{
    QUuid id = QUuid::createUuid(); // in memory only
    QString supportingQuote;        // "supporting_quote", required
    QString category;               // "category", required
    QString content;                // "content", required

    static DiscoveredKnowledgeItem fromJson(const JsonReader &json);
    QJsonObject toJson() const;
};
