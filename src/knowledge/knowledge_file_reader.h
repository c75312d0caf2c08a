#pragma once

#include "core/sizes/upload_sizes.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <variant>

// Reads the file chosen for a knowledge item, off the GUI thread, after checking its size
// against what the backend takes in one upload: a larger file is refused before a byte of it is
// read, with a message that names the limit.
class KnowledgeFileReader
{
public:
    // The most the backend takes of a knowledge file.
    static constexpr qint64 kMaximumFileBytes = UploadSizes::kMaximumKnowledgeFileBytes;

    // The file's bytes, or the text saying why they were not read.
    static QCoro::Task<std::variant<QByteArray, QString>> read(QString path);
};
