#pragma once

#include "knowledge/knowledge_item_type.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The input of creating a knowledge item; the client sends it as multipart form data. A field
// that is none is not sent; the file goes only with both its path and its name.
struct CreateKnowledgeItemRequest
{
    QString name;
    KnowledgeItemType type = KnowledgeItemType::file;
    std::optional<QString> description;
    std::optional<QString> categoryName;
    std::optional<QString> baseUrl;
    bool discoverSubUrls = false;
    // The file to send, read while it is sent, and the name it goes by.
    std::optional<QString> filePath;
    std::optional<QString> fileName;
};
