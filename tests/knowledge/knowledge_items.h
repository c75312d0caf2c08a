/*
 * Test data for knowledge items: the list decoded from the shared API fixture, single items built
 * to order, and the names of a list. Every helper is inline and keeps no state, so each call
 * returns new values.
 */
#pragma once

#include "knowledge/knowledge_item.h"
#include "support/api_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

// Knowledge items for the tests: the fixture's four (two uploaded by users, two of the
// platform) and items made to measure.
namespace KnowledgeItems {

inline QList<KnowledgeItem> fixture()
{
    return JsonReader::parse(apiFixture(QStringLiteral("knowledge_items.json"))).decode<QList<KnowledgeItem>>();
}

// Only the id differs between calls with equal arguments. A url item gets a base address and any
// other type gets a file path, both made from the name lowercased with spaces turned to hyphens;
// for example, a file named "Price List" gets "price-list.pdf".
inline KnowledgeItem make(const QString &name, KnowledgeItemType type = KnowledgeItemType::file,
                          KnowledgeSource source = KnowledgeSource::userUploaded)
{
    KnowledgeItem item;
    item.id = QUuid::createUuid();
    item.companyId = QUuid(QStringLiteral("0b7e4c2a-5d1f-4a8e-9c3b-6f2e8d1a7b90"));
    item.name = name;
    item.type = type;
    item.knowledgeSource = source;
    item.createdAt = QDateTime(QDate(2026, 3, 5), QTime(12, 0), QTimeZone::utc());
    if (type == KnowledgeItemType::url)
        item.baseUrl = QStringLiteral("https://docs.example.com/") + name.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
    else
        item.filePath = name.toLower().replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral(".pdf");
    return item;
}

// Keeps the list's order, so tests can compare the order of items by their names.
inline QStringList names(const QList<KnowledgeItem> &items)
{
    QStringList list;
    for (const KnowledgeItem &item : items)
        list.append(item.name);
    return list;
}

} // namespace KnowledgeItems
