#pragma once

#include "api/raw_value_enum.h"

// Where a knowledge item came from: a user's upload, or the platform.
enum class KnowledgeSource { userUploaded, platformGenerated, initialSalesPlaybook };

constexpr auto rawValues(KnowledgeSource)
{
    return rawValueTable<KnowledgeSource>({
        {KnowledgeSource::userUploaded, "user_uploaded"},
        {KnowledgeSource::platformGenerated, "platform_generated"},
        {KnowledgeSource::initialSalesPlaybook, "initial_sales_playbook"},
    });
}
