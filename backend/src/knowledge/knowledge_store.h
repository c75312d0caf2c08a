#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <optional>
#include <utility>

class Database;
class QSqlQuery;

// Knowledge items in the wire form of the knowledge-item record. Every read and write is
// confined to one company: another company's item is as absent as one that does not exist.
// What the item's content says is indexed by KnowledgeSearch; here is only the record, with a
// content version that rises with every new file or address so late indexing can tell it is
// out of date.
class KnowledgeStore {
public:
    struct NewItem {
        QString companyId;
        QString name;
        std::optional<QString> description;
        std::optional<QString> categoryName;
        QString type; // "url" or "file"
        QString knowledgeSource; // "user_uploaded", "platform_generated" or "initial_sales_playbook"
        QJsonValue createdBy; // the user record, or the text "platform"
        std::optional<QString> fileName;
        std::optional<QString> baseUrl;
        bool discoverSubUrls = false;
        std::optional<QStringList> subUrls;
    };

    // A change: absent fields stay as they are; an empty text clears its field.
    struct Change {
        std::optional<QString> name;
        std::optional<QString> description;
        std::optional<QString> categoryName;
        std::optional<QString> baseUrl;
        std::optional<bool> discoverSubUrls;
        std::optional<QStringList> subUrls;
        std::optional<QString> fileName;
        bool newContent = false; // a new file or address: the content version rises
        QJsonValue modifiedBy;
    };

    // What became of an item's text, shown as "indexing_status" (with "indexing_note" saying
    // why when it was cut, refused or failed: the document held no text).
    enum class Indexing { Pending, Indexed, Cut, Refused, Failed };

    // What indexing an item needs to know.
    struct Content {
        QString companyId;
        QString type;
        QString baseUrl;
        bool discoverSubUrls = false;
        QStringList subUrls;
        qint64 version = 0;
    };

    explicit KnowledgeStore(const Database &database);

    // A new item, its text pending.
    QString add(const NewItem &item, qint64 nowMs) const;
    // The company's items, newest first.
    QJsonArray items(const QString &companyId, qint64 limit, qint64 offset) const;
    std::optional<QJsonObject> item(const QString &itemId, const QString &companyId) const;
    std::optional<Content> content(const QString &itemId, const QString &companyId) const;
    // Changes the company's item (new content makes its text pending); nothing for an item of
    // another company.
    void update(const QString &itemId, const QString &companyId, const Change &change, qint64 nowMs) const;
    bool remove(const QString &itemId, const QString &companyId) const;

    // The item's company while its content is still the one of that version; none once the
    // item was deleted or given newer content.
    std::optional<QString> companyWhileCurrent(const QString &itemId, qint64 version) const;
    // The linked pages found for the content of that version (ignored when it is no longer current).
    void setDiscoveredSubUrls(const QString &itemId, qint64 version, const QStringList &subUrls) const;
    // What became of the text of that version (ignored when it is no longer current).
    void setIndexing(const QString &itemId, qint64 version, Indexing indexing, const QString &note = {}) const;
    // The web items whose pages are still to be indexed, with their identifiers.
    QList<std::pair<QString, Content>> pendingAddresses() const;

private:
    QJsonObject itemFrom(const QSqlQuery &query) const;
    // The columns of kContentColumns, in order.
    static Content contentFrom(const QSqlQuery &query);

    const Database &m_database;
};
