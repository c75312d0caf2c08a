#pragma once

#include <QHttpServerResponse>

class Authenticator;
class Clock;
class KnowledgeIndexer;
class KnowledgeStore;
class Router;
class SearchUpkeep;

// The company's knowledge base: items listed page by page, added and changed as multipart
// uploads (a file or a web address), deleted. Answers at once; the text of a new file or
// address is indexed in the background, and the passages of a deleted item are removed there.
// Errors of an upload carry their reason as the text "detail", which the app shows.
class KnowledgeEndpoints {
public:
    static constexpr qint64 kDefaultLimit = 100;
    static constexpr qint64 kMaximumLimit = 500;
    static constexpr qsizetype kMaximumNameLength = 200;
    static constexpr qsizetype kMaximumDescriptionLength = 10'000;

    KnowledgeEndpoints(const KnowledgeStore &store, KnowledgeIndexer &indexer, SearchUpkeep &searchUpkeep,
                       const Authenticator &authenticator, const Clock &clock);

    void addRoutes(Router &router) const;

private:
    QHttpServerResponse list(const QHttpServerRequest &request) const;
    QHttpServerResponse create(const QHttpServerRequest &request) const;
    QHttpServerResponse update(const QHttpServerRequest &request, const QString &itemId) const;
    QHttpServerResponse remove(const QHttpServerRequest &request, const QString &itemId) const;

    const KnowledgeStore &m_store;
    KnowledgeIndexer &m_indexer;
    SearchUpkeep &m_searchUpkeep;
    const Authenticator &m_authenticator;
    const Clock &m_clock;
};
