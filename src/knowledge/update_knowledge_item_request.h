#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// The input of changing a knowledge item. A field that is none is not sent, so the backend keeps
// it; an empty text is sent and clears it. The type of an item never changes.
struct UpdateKnowledgeItemRequest
{
    QUuid itemId;
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<QString> categoryName;
    std::optional<QString> baseUrl;
    std::optional<bool> discoverSubUrls;
    std::optional<QList<QString>> subUrls;
    // The file to send, read while it is sent, and the name it goes by.
    std::optional<QString> filePath;
    std::optional<QString> fileName;
};
