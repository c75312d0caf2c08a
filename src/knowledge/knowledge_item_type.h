#pragma once

#include "api/raw_value_enum.h"

// How a knowledge item's content is given: a web address or an uploaded file.
enum class KnowledgeItemType { url, file };

constexpr auto rawValues(KnowledgeItemType)
{
    return rawValueTable<KnowledgeItemType>({
        {KnowledgeItemType::url, "url"},
        {KnowledgeItemType::file, "file"},
    });
}
