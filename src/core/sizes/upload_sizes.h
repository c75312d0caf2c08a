#pragma once

#include <QString>
#include <QtGlobal>

// Sizes of uploads as the user reads them, the same in the app and in the local backend: one
// unit, the megabyte of 1,000,000 bytes, written with at most one decimal ("25 MB", "23.8 MB"),
// and the one limit of a knowledge file that both check.
namespace UploadSizes {

inline constexpr qint64 kMegabyte = 1'000'000;
// The most a knowledge item's file may hold: a file of exactly this size is taken.
inline constexpr qint64 kMaximumKnowledgeFileBytes = 25 * kMegabyte;

// "25 MB", "23.8 MB", "0.1 MB": tenths of a megabyte, rounded, without a trailing ".0".
inline QString megabytes(qint64 bytes)
{
    const qint64 tenths = (bytes + kMegabyte / 20) / (kMegabyte / 10);
    const QString whole = QString::number(tenths / 10);
    return (tenths % 10 == 0 ? whole : whole + QLatin1Char('.') + QString::number(tenths % 10)) + QStringLiteral(" MB");
}

// Why a file over the limit was not taken, said the same by the app (before reading it) and by
// the backend (should one reach it).
inline QString knowledgeFileTooLarge()
{
    return QStringLiteral("The file is larger than %1, the most the knowledge base takes in one upload")
        .arg(megabytes(kMaximumKnowledgeFileBytes));
}

} // namespace UploadSizes
