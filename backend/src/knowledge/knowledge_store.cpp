/*
 * Maps knowledge items between SQL rows and their JSON wire form. Every query has a company_id
 * condition except pendingAddresses and the version-keyed calls that indexing uses. add writes a
 * pending row, and update raises content_version on new content and resets its status. The indexer
 * reports back through setIndexing and setDiscoveredSubUrls, whose content_version condition makes
 * a report about older content match no row. Small helpers store absent or empty text as NULL,
 * lists as compact JSON and any string actor as platform.
 */
#include "knowledge/knowledge_store.h"

#include "storage/database.h"
#include "wire/wire_format.h"

#include <QJsonDocument>

namespace {

// Stored in place of any string actor; actorFrom turns it back into the same text.
const QString kPlatform = QStringLiteral("platform");

// The columns every item read selects, in the order itemFrom reads them.
const QString kItemColumns = QStringLiteral(
    "SELECT id, company_id, name, description, category_name, type, knowledge_source, created_by, created_at, "
    "last_modified_by, last_modified_at, file_name, base_url, discover_sub_urls, sub_urls, indexing_status, "
    "indexing_note FROM knowledge_items ");

// What indexing needs, then the item's identifier.
const QString kContentColumns = QStringLiteral(
    "SELECT company_id, type, base_url, discover_sub_urls, sub_urls, content_version, id FROM knowledge_items ");

// Indexed by int(Indexing), so the order must match the enum. For example, Cut is 2 and is written
// as cut.
const QStringList kIndexingNames{QStringLiteral("pending"), QStringLiteral("indexed"), QStringLiteral("cut"),
                                 QStringLiteral("refused"), QStringLiteral("failed")};

// A NULL typed as text, bound wherever a column has no value.
QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

// An optional text as stored: absent and empty both become NULL.
QVariant storedText(const std::optional<QString> &text)
{
    // An empty description therefore reads back as absent, and itemFrom leaves its key out.
    return text && !text->isEmpty() ? QVariant(*text) : nullText();
}

// Absent becomes NULL. A present list, even an empty one, becomes compact JSON such as [] or
// ["a","b"].
QVariant storedList(const std::optional<QStringList> &list)
{
    if (!list)
        return nullText();
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(*list)).toJson(QJsonDocument::Compact));
}

// Reads a stored list back. NULL, or anything that is not a JSON array, gives an empty list.
QStringList listFrom(const QVariant &stored)
{
    QStringList list;
    for (const QJsonValue &value : QJsonDocument::fromJson(stored.toString().toUtf8()).array())
        list.append(value.toString());
    return list;
}

// Any string actor is stored as platform, whatever its text; an object is stored as compact JSON.
QString storedActor(const QJsonValue &actor)
{
    if (actor.isString())
        return kPlatform;
    return QString::fromUtf8(QJsonDocument(actor.toObject()).toJson(QJsonDocument::Compact));
}

// Reverses storedActor. Stored text that is neither platform nor a JSON object gives an empty
// object.
QJsonValue actorFrom(const QString &stored)
{
    if (stored == kPlatform)
        return kPlatform;
    return QJsonDocument::fromJson(stored.toUtf8()).object();
}

} // namespace

KnowledgeStore::KnowledgeStore(const Database &database)
    : m_database(database)
{
}

// A new item always starts pending, with no last_modified fields. content_version is not bound
// here, so it takes whatever the table gives a new row.
QString KnowledgeStore::add(const NewItem &item, qint64 nowMs) const
{
    const QString id = WireFormat::newId();
    m_database.run(
        QStringLiteral("INSERT INTO knowledge_items (id, company_id, name, description, category_name, type, "
                       "knowledge_source, created_by, created_at, file_name, base_url, discover_sub_urls, "
                       "sub_urls, indexing_status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'pending')"),
        {id, item.companyId, item.name, storedText(item.description), storedText(item.categoryName), item.type,
         item.knowledgeSource, storedActor(item.createdBy), nowMs, storedText(item.fileName), storedText(item.baseUrl),
         item.discoverSubUrls, storedList(item.subUrls)});
    return id;
}

// rowid DESC breaks ties between items with the same created_at and puts the later insert first.
// limit and offset page through the result.
QJsonArray KnowledgeStore::items(const QString &companyId, qint64 limit, qint64 offset) const
{
    QSqlQuery query = m_database.run(
        kItemColumns + QStringLiteral("WHERE company_id = ? ORDER BY created_at DESC, rowid DESC LIMIT ? OFFSET ?"),
        {companyId, limit, offset});
    QJsonArray items;
    while (query.next())
        items.append(itemFrom(query));
    return items;
}

// Both the id and the company must match, so an item of another company gives none, the same as a
// missing item.
std::optional<QJsonObject> KnowledgeStore::item(const QString &itemId, const QString &companyId) const
{
    QSqlQuery query =
        m_database.run(kItemColumns + QStringLiteral("WHERE id = ? AND company_id = ?"), {itemId, companyId});
    if (!query.next())
        return std::nullopt;
    return itemFrom(query);
}

std::optional<KnowledgeStore::Content> KnowledgeStore::content(const QString &itemId, const QString &companyId) const
{
    QSqlQuery query =
        m_database.run(kContentColumns + QStringLiteral("WHERE id = ? AND company_id = ?"), {itemId, companyId});
    if (!query.next())
        return std::nullopt;
    return contentFrom(query);
}

// Column positions follow kContentColumns. The trailing id at position 6 is left for
// pendingAddresses to read.
KnowledgeStore::Content KnowledgeStore::contentFrom(const QSqlQuery &query)
{
    return Content{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                   query.value(3).toBool(),   listFrom(query.value(4)),  query.value(5).toLongLong()};
}

// Selects across all companies; each Content carries its own companyId.
QList<std::pair<QString, KnowledgeStore::Content>> KnowledgeStore::pendingAddresses() const
{
    QSqlQuery query = m_database.run(kContentColumns
                                     + QStringLiteral("WHERE type = 'url' AND indexing_status = "
                                                      "'pending' AND base_url IS NOT NULL"));
    QList<std::pair<QString, Content>> pending;
    while (query.next())
        pending.append({query.value(6).toString(), contentFrom(query)});
    return pending;
}

// An empty note is stored as NULL. Example: an indexer reads version 3, then an update moves the
// item to 4. The indexer's later report matches no row and is dropped.
void KnowledgeStore::setIndexing(const QString &itemId, qint64 version, Indexing indexing, const QString &note) const
{
    m_database.run(QStringLiteral("UPDATE knowledge_items SET indexing_status = ?, indexing_note = ? "
                                  "WHERE id = ? AND content_version = ?"),
                   {kIndexingNames.at(int(indexing)), storedText(note), itemId, version});
}

// Each optional field binds a flag and then a value, and CASE keeps the old column when the flag
// is false. The bind list must therefore follow the placeholders pair by pair. An absent name
// binds an empty text, which CASE ignores.
void KnowledgeStore::update(const QString &itemId, const QString &companyId, const Change &change, qint64 nowMs) const
{
    // newContent adds 1 to content_version and, through the same flag, sets the status to pending
    // and clears the note. Without newContent, both stay as they are. last_modified_by and
    // last_modified_at are written on every call.
    m_database.run(QStringLiteral("UPDATE knowledge_items SET "
                                  "name = CASE WHEN ? THEN ? ELSE name END, "
                                  "description = CASE WHEN ? THEN ? ELSE description END, "
                                  "category_name = CASE WHEN ? THEN ? ELSE category_name END, "
                                  "base_url = CASE WHEN ? THEN ? ELSE base_url END, "
                                  "discover_sub_urls = CASE WHEN ? THEN ? ELSE discover_sub_urls END, "
                                  "sub_urls = CASE WHEN ? THEN ? ELSE sub_urls END, "
                                  "file_name = CASE WHEN ? THEN ? ELSE file_name END, "
                                  "content_version = content_version + ?, "
                                  "indexing_status = CASE WHEN ? THEN 'pending' ELSE indexing_status END, "
                                  "indexing_note = CASE WHEN ? THEN NULL ELSE indexing_note END, "
                                  "last_modified_by = ?, last_modified_at = ? "
                                  "WHERE id = ? AND company_id = ?"),
                   {change.name.has_value(),
                    change.name.value_or(QString()),
                    change.description.has_value(),
                    storedText(change.description),
                    change.categoryName.has_value(),
                    storedText(change.categoryName),
                    change.baseUrl.has_value(),
                    storedText(change.baseUrl),
                    change.discoverSubUrls.has_value(),
                    change.discoverSubUrls.value_or(false),
                    change.subUrls.has_value(),
                    storedList(change.subUrls),
                    change.fileName.has_value(),
                    storedText(change.fileName),
                    change.newContent ? 1 : 0,
                    change.newContent,
                    change.newContent,
                    storedActor(change.modifiedBy),
                    nowMs,
                    itemId,
                    companyId});
}

// Returns true only when a row of that company was deleted. It returns false for an unknown id or
// for another company's item.
bool KnowledgeStore::remove(const QString &itemId, const QString &companyId) const
{
    QSqlQuery query = m_database.run(QStringLiteral("DELETE FROM knowledge_items WHERE id = ? AND company_id = ?"),
                                     {itemId, companyId});
    return query.numRowsAffected() > 0;
}

// This query has no company condition; the version match alone decides. An item given newer
// content, or deleted, returns none.
std::optional<QString> KnowledgeStore::companyWhileCurrent(const QString &itemId, qint64 version) const
{
    QSqlQuery query =
        m_database.run(QStringLiteral("SELECT company_id FROM knowledge_items WHERE id = ? AND content_version = ?"),
                       {itemId, version});
    if (!query.next())
        return std::nullopt;
    return query.value(0).toString();
}

void KnowledgeStore::setDiscoveredSubUrls(const QString &itemId, qint64 version, const QStringList &subUrls) const
{
    m_database.run(QStringLiteral("UPDATE knowledge_items SET sub_urls = ? WHERE id = ? AND content_version = ?"),
                   {storedList(subUrls), itemId, version});
}

// Builds the wire record from a kItemColumns row. NULL text columns are left out, context_files is
// always an empty array, and the stored file name goes out under the key file_path.
QJsonObject KnowledgeStore::itemFrom(const QSqlQuery &query) const
{
    QJsonObject item{
        {QStringLiteral("id"), query.value(0).toString()},
        {QStringLiteral("company_id"), query.value(1).toString()},
        {QStringLiteral("name"), query.value(2).toString()},
        {QStringLiteral("type"), query.value(5).toString()},
        {QStringLiteral("knowledge_source"), query.value(6).toString()},
        {QStringLiteral("created_by"), actorFrom(query.value(7).toString())},
        {QStringLiteral("created_at"), WireFormat::timestamp(query.value(8).toLongLong())},
        {QStringLiteral("discover_sub_urls"), query.value(13).toBool()},
        {QStringLiteral("context_files"), QJsonArray()},
        {QStringLiteral("indexing_status"), query.value(15).toString()},
    };
    const auto addText = [&](const char *key, int column) {
        if (!query.value(column).isNull())
            item.insert(QLatin1String(key), query.value(column).toString());
    };
    addText("description", 3);
    addText("category_name", 4);
    addText("file_path", 11);
    addText("base_url", 12);
    addText("indexing_note", 16);
    // last_modified_at is reported only together with last_modified_by, which add leaves NULL
    // until the first update.
    if (!query.value(9).isNull()) {
        item.insert(QStringLiteral("last_modified_by"), actorFrom(query.value(9).toString()));
        item.insert(QStringLiteral("last_modified_at"), WireFormat::timestamp(query.value(10).toLongLong()));
    }
    // sub_urls appears only when it was stored. A stored empty list shows as an empty array.
    if (!query.value(14).isNull())
        item.insert(QStringLiteral("sub_urls"), QJsonArray::fromStringList(listFrom(query.value(14))));
    return item;
}
