#pragma once

#include "api/json_record.h"

#include <QString>
#include <QUuid>

#include <optional>

// A file that the backend attached to a knowledge item. Identified by `id`.
struct ContextFileItem
{
    QUuid id;
    QString name;
    std::optional<QString> description;
    QString filePath;

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("id", &ContextFileItem::id),
            jsonField("name", &ContextFileItem::name),
            jsonField("description", &ContextFileItem::description),
            jsonField("file_path", &ContextFileItem::filePath),
        };
    }
};
