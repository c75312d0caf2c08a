#pragma once

#include "knowledge_content.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <span>

class Database;

// Uploaded files whose text is not indexed yet, kept until it is: a stop (or a crash) before
// the end of indexing loses nothing, the next start reads them again.
class PendingUploads
{
public:
    struct Upload
    {
        QString itemId;
        qint64 version = 0;
        KnowledgeContent::Kind kind = KnowledgeContent::Kind::PlainText;
        QByteArray bytes;
    };

    explicit PendingUploads(const Database &database);

    // Its table and the items' indexing state: one upgrade step of the database's schema.
    static std::span<const char *const> schema();

    // Replaces what the item had waiting.
    void keep(const Upload &upload) const;
    // Forgets the upload of that version (and older ones).
    void drop(const QString &itemId, qint64 version) const;
    QList<Upload> all() const;

private:
    const Database &m_database;
};
