/*
 * Keeps each upload that waits to be read as a file named "<item id>.<version>" in the uploads
 * folder beside the database, with a row in knowledge_upload_files naming the file that counts.
 * keep() writes the file through QSaveFile, then records the row in the caller's transaction;
 * after commit it removes the item's other files, and after rollback it removes the new one.
 * tidy() moves rows still held in knowledge_uploads out to files through keep(), and
 * removeOrphans() deletes every file that no row names.
 */
#include "knowledge/pending_uploads.h"

#include "storage/database.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>
#include <QStorageInfo>

#include <stdexcept>

namespace {

// Item "a1" at version 3 gives "a1.3"; removeFilesOf and removeOrphans match folder entries
// against exactly this name.
QString fileName(const QString &itemId, qint64 version)
{
    return itemId + QLatin1Char('.') + QString::number(version);
}

} // namespace

// The folder follows the database: for a database at /data/app.db it is /data/uploads.
PendingUploads::PendingUploads(const Database &database, qint64 freeDiskBytes)
    : m_database(database)
    , m_folder(QFileInfo(database.filePath()).absolutePath() + QStringLiteral("/uploads"))
    , m_freeDiskBytes(freeDiskBytes)
{
}

QString PendingUploads::fileOf(const QString &itemId, qint64 version) const
{
    return m_folder + QLatin1Char('/') + fileName(itemId, version);
}

void PendingUploads::keep(const Upload &upload, QByteArrayView bytes, std::function<void()> kept) const
{
    // mkpath also succeeds when the folder already exists, so every call checks it again.
    if (!QDir().mkpath(m_folder))
        throw std::runtime_error(("Cannot create " + m_folder).toStdString());
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const qint64 available = QStorageInfo(m_folder).bytesAvailable();
    // bytesAvailable() is negative when the free space cannot be learned, and the check is then
    // skipped. With 100 MB free, a 40 MB file and the default 64 MB floor, 100 − 40 = 60 < 64 and
    // the upload is refused.
    if (available >= 0 && available - bytes.size() < m_freeDiskBytes)
        throw Database::StorageFull(("No room for an upload in " + m_folder).toStdString());
    QSaveFile file(fileOf(upload.itemId, upload.version));
    // QSaveFile writes to a temporary file and gives it the final name only on commit(), so a
    // failed write never leaves a partial file under the upload's name. A ResourceError, such as a
    // full disk, becomes StorageFull.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), bytes.size()) != bytes.size() || !file.commit()) {
        const std::string problem = ("Cannot keep an upload in " + m_folder + ": " + file.errorString()).toStdString();
        if (file.error() == QFileDevice::ResourceError)
            throw Database::StorageFull(problem);
        throw std::runtime_error(problem);
    }
    // Until the row is committed, the file it names is the only one that may go.
    const QString written = file.fileName();
    auto forget = [written] { QFile::remove(written); };
    // The guard deletes the new file if recording the row throws. It is dismissed only once the
    // row is in.
    auto removeWhenFailed = qScopeGuard(forget);
    m_database.run(QStringLiteral("INSERT OR REPLACE INTO knowledge_upload_files (item_id, content_version, kind) "
                                  "VALUES (?, ?, ?)"),
                   {upload.itemId, upload.version, int(upload.kind)});
    removeWhenFailed.dismiss();
    // What the item had waiting is stale once this is committed: its file goes then, and is never read.
    m_database.whenDone(
        [this, upload, kept = std::move(kept)] {
            // Passing the new version keeps only the file just written, and every other version of
            // the item goes.
            removeFilesOf(upload.itemId, upload.version);
            if (kept)
                kept();
        },
        forget);
}

void PendingUploads::drop(const QString &itemId, qint64 version) const
{
    // Removes only the row. The file stays until discard() is called.
    m_database.run(QStringLiteral("DELETE FROM knowledge_upload_files WHERE item_id = ? AND content_version = ?"),
                   {itemId, version});
}

void PendingUploads::discard(const QString &itemId, qint64 version) const
{
    QFile::remove(fileOf(itemId, version));
}

void PendingUploads::discardAll(const QString &itemId, std::function<void()> removed) const
{
    m_database.whenDone([this, itemId, removed = std::move(removed)] {
        // A kept version of -1 matches no file that keep() writes, so every file of the item goes.
        removeFilesOf(itemId, -1);
        if (removed)
            removed();
    });
}

void PendingUploads::removeFilesOf(const QString &itemId, qint64 keptVersion) const
{
    const QDir folder(m_folder);
    // QDir::Hidden makes names that begin with a dot count as well.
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
    // The ids are read completely before the loop, so the loop's own deletes do not run under an
    // open read of the same table.
    QSqlQuery ids = m_database.run(QStringLiteral("SELECT item_id FROM knowledge_uploads ORDER BY rowid"));
    while (ids.next())
        older.append(ids.value(0).toString());
    for (const QString &itemId : std::as_const(older)) {
        // One transaction per item means a stop loses at most the item being moved, and keep()'s
        // removal of older files runs as each commit lands.
        Database::Transaction transaction(m_database);
        QSqlQuery row = m_database.run(
            QStringLiteral("SELECT content_version, kind, bytes FROM knowledge_uploads WHERE item_id = ?"), {itemId});
        if (row.next()) {
            const Upload upload{itemId, row.value(0).toLongLong(), KnowledgeContent::Kind(row.value(1).toInt())};
            keep(upload, row.value(2).toByteArray());
        }
        // Releases the SELECT before the DELETE in the same transaction.
        row.finish();
        // The row is deleted even when the SELECT found nothing.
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
    // Every file is removed unless some recorded row names it, including files of a recorded item
    // at versions other than the recorded one.
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden)) {
        if (!waiting.contains(name))
            QFile::remove(folder.filePath(name));
    }
}
