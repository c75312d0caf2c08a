#include "pending_uploads.h"

#include "database.h"

#include <QSqlQuery>

namespace {

const char *const kSchema[] = {
    // What became of an item's text: "pending" until indexed, "indexed", "cut" when caps left
    // text out, "refused" when it could not be read within its budget, "failed" when it held no
    // text (indexing_note says why).
    "ALTER TABLE knowledge_items ADD COLUMN indexing_status TEXT NOT NULL DEFAULT 'indexed'",
    "ALTER TABLE knowledge_items ADD COLUMN indexing_note TEXT",
    "CREATE TABLE knowledge_uploads ("
    " item_id TEXT PRIMARY KEY REFERENCES knowledge_items(id) ON DELETE CASCADE,"
    " content_version INTEGER NOT NULL,"
    " kind INTEGER NOT NULL,"
    " bytes BLOB NOT NULL)",
};

} // namespace

PendingUploads::PendingUploads(const Database &database)
    : m_database(database)
{
}

std::span<const char *const> PendingUploads::schema()
{
    return kSchema;
}

void PendingUploads::keep(const Upload &upload) const
{
    m_database.run(QStringLiteral("INSERT OR REPLACE INTO knowledge_uploads (item_id, content_version, kind, bytes) "
                                  "VALUES (?, ?, ?, ?)"),
                   {upload.itemId, upload.version, int(upload.kind), upload.bytes});
}

void PendingUploads::drop(const QString &itemId, qint64 version) const
{
    m_database.run(QStringLiteral("DELETE FROM knowledge_uploads WHERE item_id = ? AND content_version <= ?"),
                   {itemId, version});
}

QList<PendingUploads::Upload> PendingUploads::all() const
{
    QSqlQuery query = m_database.run(
        QStringLiteral("SELECT item_id, content_version, kind, bytes FROM knowledge_uploads ORDER BY rowid"));
    QList<Upload> uploads;
    while (query.next()) {
        uploads.append({query.value(0).toString(), query.value(1).toLongLong(),
                        KnowledgeContent::Kind(query.value(2).toInt()), query.value(3).toByteArray()});
    }
    return uploads;
}
