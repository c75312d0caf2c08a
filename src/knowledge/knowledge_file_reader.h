#pragma once

#include "core/sizes/upload_sizes.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// Checks the file chosen for a knowledge item off the GUI thread, before it is sent: that it can
// be read and is no larger than the backend takes in one upload (a larger file is refused with a
// message that names the limit). Nothing of the file is read here; it is read while it is sent.
class KnowledgeFileReader
{
public:
    // The most the backend takes of a knowledge file.
    static constexpr qint64 kMaximumFileBytes = UploadSizes::kMaximumKnowledgeFileBytes;

    // None when the file can be sent, else the text saying why not.
    static QCoro::Task<std::optional<QString>> check(QString path);
};
