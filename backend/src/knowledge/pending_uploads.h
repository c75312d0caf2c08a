#pragma once

#include "documents/knowledge_content.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>

class Database;

// Uploaded files whose text is not indexed yet, each kept as a file of its own in the folder
// "uploads" beside the database until it is: nothing of them is held in memory while they wait
// (a child reader reads the file itself), and a stop (or a crash) before the end of indexing
// loses nothing, the next start reads them again.
class PendingUploads
{
public:
    struct Upload
    {
        QString itemId;
        qint64 version = 0;
        KnowledgeContent::Kind kind = KnowledgeContent::Kind::PlainText;
    };

    // Free space an upload's file must leave on the disk of the data directory.
    static constexpr qint64 kDefaultFreeDiskBytes = 64LL * 1024 * 1024;

    explicit PendingUploads(const Database &database, qint64 freeDiskBytes = kDefaultFreeDiskBytes);

    // Writes the file and records it (in the caller's transaction) in place of what the item
    // had waiting; once that is committed, the files it had waiting are removed and `kept` runs,
    // and if it is rolled back, the new file goes instead. Throws Database::StorageFull when the
    // disk has no room for it, std::runtime_error when it cannot be written otherwise.
    void keep(const Upload &upload, QByteArrayView bytes, std::function<void()> kept = {}) const;
    // Forgets the upload of that version (a newer one waits on); its file goes with discard().
    void drop(const QString &itemId, qint64 version) const;
    // Removes the file of the upload of that version.
    void discard(const QString &itemId, qint64 version) const;
    // Once the item's removal (the caller's transaction) is committed, removes every file of it
    // and runs `removed`; nothing happens if it is rolled back.
    void discardAll(const QString &itemId, std::function<void()> removed) const;
    // The uploads waiting, oldest first.
    QList<Upload> all() const;
    // The file of the upload of that version.
    QString fileOf(const QString &itemId, qint64 version) const;
    // First thing at start: removes the files no waiting upload names (a stop between writing
    // one and recording it, a file read whose removal a stop cut short), which a full disk may
    // need to make room for the start's own writes.
    void removeOrphans() const;
    // At start: moves what an older build kept inside the database to files, one upload at a
    // time.
    void tidy() const;

private:
    void removeFilesOf(const QString &itemId, qint64 keptVersion) const;

    const Database &m_database;
    QString m_folder;
    qint64 m_freeDiskBytes;
};
