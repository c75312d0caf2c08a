/*
 * Keeps a company's uploaded file bytes within a fixed quota. record() stores each item's file
 * size in knowledge_items.file_bytes, and require() sums those sizes for the company before it
 * accepts another file.
 */
#include "knowledge/upload_quota.h"

#include "storage/database.h"
#include "upload_sizes.h"
#include "wire/http_error.h"

#include <QSqlQuery>

UploadQuota::UploadQuota(const Database &database, qint64 companyBytes)
    : m_database(database)
    , m_companyBytes(companyBytes)
{
}

void UploadQuota::require(const QString &companyId, qint64 bytes, const QString &replacedItemId) const
{
    // IS NOT compares without special treatment of NULL, so the item being replaced is left out of
    // the sum. When the bound id is NULL, every item counts.
    QSqlQuery query = m_database.run(
        QStringLiteral("SELECT COALESCE(SUM(file_bytes), 0) FROM knowledge_items WHERE company_id = ? AND id IS NOT ?"),
        {companyId, replacedItemId});
    const qint64 kept = query.next() ? query.value(0).toLongLong() : 0;
    query.finish();
    // With a 100 MB quota and 90 MB kept, a 10 MB file passes because 100 ≤ 100, and an 11 MB file
    // throws.
    if (kept + bytes <= m_companyBytes)
        return;
    throw HttpError::described(
        HttpError::StatusCode::PayloadTooLarge,
        QStringLiteral("The company's uploaded files would pass its quota of %1: it keeps %2, and this file "
                       "is %3. Delete items it no longer needs to make room.")
            .arg(UploadSizes::megabytes(m_companyBytes), UploadSizes::megabytes(kept), UploadSizes::megabytes(bytes)),
        QStringLiteral("quota_exceeded"));
}

void UploadQuota::record(const QString &itemId, qint64 bytes) const
{
    m_database.run(QStringLiteral("UPDATE knowledge_items SET file_bytes = ? WHERE id = ?"), {bytes, itemId});
}
