#include "knowledge/pending_uploads.h"

#include "storage/database.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QSqlQuery>
#include <QStorageInfo>

#include <stdexcept>

namespace {

const char *const kSchema[] = {
    // What became of an item's text: "pending" until indexed, "indexed", "cut" when caps left
    // text out, "refused" when it could not be read within its budget, "failed" when it held no
    // text (indexing_note says why).
    "ALTER TABLE knowledge_items ADD COLUMN indexing_status TEXT NOT NULL DEFAULT 'indexed'",
    "ALTER TABLE knowledge_items ADD COLUMN indexing_note TEXT",
    // Uploads kept inside the database by older builds; tidy() moves them to files.
    "CREATE TABLE knowledge_uploads ("
    " item_id TEXT PRIMARY KEY REFERENCES knowledge_items(id) ON DELETE CASCADE,"
    " content_version INTEGER NOT NULL,"
    " kind INTEGER NOT NULL,"
    " bytes BLOB NOT NULL)",
};

const char *const kFileSchema[] = {
    "CREATE TABLE knowledge_upload_files ("
    " item_id TEXT PRIMARY KEY REFERENCES knowledge_items(id) ON DELETE CASCADE,"
    " content_version INTEGER NOT NULL,"
    " kind INTEGER NOT NULL)",
    // The size of a file item's file, read or waiting: what counts against the company's quota.
    // Files read before it was recorded count nothing.
    "ALTER TABLE knowledge_items ADD COLUMN file_bytes INTEGER NOT NULL DEFAULT 0",
    "UPDATE knowledge_items SET file_bytes = (SELECT length(bytes) FROM knowledge_uploads"
    " WHERE item_id = knowledge_items.id) WHERE id IN (SELECT item_id FROM knowledge_uploads)",
};

QString fileName(const QString &itemId, qint64 version)
{
    return itemId + QLatin1Char('.') + QString::number(version);
}

} // namespace

PendingUploads::PendingUploads(const Database &database, qint64 freeDiskBytes)
    : m_database(database)
    , m_folder(QFileInfo(database.filePath()).absolutePath() + QStringLiteral("/uploads"))
    , m_freeDiskBytes(freeDiskBytes)
{
}

std::span<const char *const> PendingUploads::schema()
{
    return kSchema;
}

std::span<const char *const> PendingUploads::fileSchema()
{
    return kFileSchema;
}

QString PendingUploads::fileOf(const QString &itemId, qint64 version) const
{
    return m_folder + QLatin1Char('/') + fileName(itemId, version);
}

void PendingUploads::keep(const Upload &upload, QByteArrayView bytes) const
{
    if (!QDir().mkpath(m_folder))
        throw std::runtime_error(("Cannot create " + m_folder).toStdString());
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const qint64 available = QStorageInfo(m_folder).bytesAvailable();
    if (available >= 0 && available - bytes.size() < m_freeDiskBytes)
        throw Database::StorageFull(("No room for an upload in " + m_folder).toStdString());
    QSaveFile file(fileOf(upload.itemId, upload.version));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), bytes.size()) != bytes.size() || !file.commit()) {
        const std::string problem = ("Cannot keep an upload in " + m_folder + ": " + file.errorString()).toStdString();
        if (file.error() == QFileDevice::ResourceError)
            throw Database::StorageFull(problem);
        throw std::runtime_error(problem);
    }
    m_database.run(QStringLiteral("INSERT OR REPLACE INTO knowledge_upload_files (item_id, content_version, kind) "
                                  "VALUES (?, ?, ?)"),
                   {upload.itemId, upload.version, int(upload.kind)});
    // What the item had waiting is stale: its file goes now, and is never read.
    removeFilesOf(upload.itemId, upload.version);
}

void PendingUploads::drop(const QString &itemId, qint64 version) const
{
    m_database.run(QStringLiteral("DELETE FROM knowledge_upload_files WHERE item_id = ? AND content_version <= ?"),
                   {itemId, version});
}

void PendingUploads::discard(const QString &itemId, qint64 version) const
{
    QFile::remove(fileOf(itemId, version));
}

void PendingUploads::discardAll(const QString &itemId) const
{
    removeFilesOf(itemId, -1);
}

void PendingUploads::removeFilesOf(const QString &itemId, qint64 keptVersion) const
{
    const QDir folder(m_folder);
    for (const QString &name : folder.entryList({itemId + QStringLiteral(".*")}, QDir::Files | QDir::Hidden)) {
        if (name != fileName(itemId, keptVersion))
            QFile::remove(folder.filePath(name));
    }
}

QList<PendingUploads::Upload> PendingUploads::all() const
{
    QSqlQuery query = m_database.run(
        QStringLiteral("SELECT item_id, content_version, kind FROM knowledge_upload_files ORDER BY rowid"));
    QList<Upload> uploads;
    while (query.next()) {
        uploads.append(
            {query.value(0).toString(), query.value(1).toLongLong(), KnowledgeContent::Kind(query.value(2).toInt())});
    }
    return uploads;
}

void PendingUploads::tidy() const
{
    QStringList older;
    QSqlQuery ids = m_database.run(QStringLiteral("SELECT item_id FROM knowledge_uploads ORDER BY rowid"));
    while (ids.next())
        older.append(ids.value(0).toString());
    for (const QString &itemId : std::as_const(older)) {
        Database::Transaction transaction(m_database);
        QSqlQuery row = m_database.run(
            QStringLiteral("SELECT content_version, kind, bytes FROM knowledge_uploads WHERE item_id = ?"), {itemId});
        if (row.next()) {
            const Upload upload{itemId, row.value(0).toLongLong(), KnowledgeContent::Kind(row.value(1).toInt())};
            keep(upload, row.value(2).toByteArray());
        }
        row.finish();
        m_database.run(QStringLiteral("DELETE FROM knowledge_uploads WHERE item_id = ?"), {itemId});
        transaction.commit();
    }
}

void PendingUploads::removeOrphans() const
{
    QSet<QString> waiting;
    for (const Upload &upload : all())
        waiting.insert(fileName(upload.itemId, upload.version));
    const QDir folder(m_folder);
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden)) {
        if (!waiting.contains(name))
            QFile::remove(folder.filePath(name));
    }
}
