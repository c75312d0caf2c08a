#pragma once

#include <QJsonValue>
#include <QString>

class Clock;
class KnowledgeIndexer;
class KnowledgeStore;
class UserDirectory;

// The demo companies' knowledge items, with real text so that instant answers and meeting
// preparation have something to draw on: Northwind Analytics sells the analytics platform
// Northwind Pulse (pricing sheet, security FAQ, product overview, implementation guide), Globex
// Industrial sells FloorView shop-floor dashboards (pricing and renewal guide, product overview).
class KnowledgeSeed {
public:
    // Adds the items of the demo companies that exist (found through their demo admins).
    static void populate(const UserDirectory &users, const KnowledgeStore &store, KnowledgeIndexer &indexer,
                         const Clock &clock);

    // Northwind Pulse's items for one company, such as a new demo workspace; uploader is the
    // user record shown as the creator of the items a user would have uploaded.
    static void addNorthwindItems(const KnowledgeStore &store, KnowledgeIndexer &indexer, const QString &companyId,
                                  const QJsonValue &uploader, qint64 nowMs);
};
