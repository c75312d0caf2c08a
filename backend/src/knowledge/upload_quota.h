#pragma once

#include "upload_sizes.h"

#include <QString>

class Database;

// How much a company may keep of uploaded files: the size of each file item's file counts, read
// or still waiting to be read, until the item is deleted or given another file.
class UploadQuota
{
public:
    static constexpr qint64 kDefaultCompanyBytes = 100 * UploadSizes::kMegabyte;

    UploadQuota(const Database &database, qint64 companyBytes);

    // Throws HttpError 413, naming the quota, when the company's files together with one of
    // that many bytes would pass it; the file of replacedItemId (when given) no longer counts.
    void require(const QString &companyId, qint64 bytes, const QString &replacedItemId = {}) const;
    // Records the size of the item's file.
    void record(const QString &itemId, qint64 bytes) const;

private:
    const Database &m_database;
    qint64 m_companyBytes;
};
