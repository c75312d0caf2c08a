/*
 * Reads and writes a knowledge item found by the backend; all three keys are required on both
 * paths, and the in-memory id is made afresh on decoding and never written.
 */
#include "api/discovered_knowledge_item.h"

#include "api/json_writer.h"

DiscoveredKnowledgeItem DiscoveredKnowledgeItem::fromJson(const JsonReader &json)
{
    const JsonObjectReader object = json.object();
    DiscoveredKnowledgeItem item;
    item.supportingQuote = object.get<QString>(QStringLiteral("supporting_quote"));
    item.category = object.get<QString>(QStringLiteral("category"));
    item.content = object.get<QString>(QStringLiteral("content"));
    return item;
}

QJsonObject DiscoveredKnowledgeItem::toJson() const
{
    JsonObjectWriter object;
    object.set(QStringLiteral("supporting_quote"), supportingQuote);
    object.set(QStringLiteral("category"), category);
    object.set(QStringLiteral("content"), content);
    return object.object();
}
