#pragma once

#include "api/json_record.h"
#include "knowledge/context_file_item.h"
#include "knowledge/knowledge_item_type.h"
#include "knowledge/knowledge_source.h"
#include "knowledge/user_or_platform.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

// One item of the company's knowledge base as the backend reports it: an uploaded file or a web
// address with its description. Identified by `id` alone; no equality.
struct KnowledgeItem
{
    QUuid id;
    QUuid companyId;
    QString name;
    std::optional<QString> description;
    std::optional<QString> categoryName;
    KnowledgeItemType type = KnowledgeItemType::file;
    KnowledgeSource knowledgeSource = KnowledgeSource::userUploaded;
    UserOrPlatform createdBy = UserOrPlatform::platform();
    QDateTime createdAt;
    std::optional<UserOrPlatform> lastModifiedBy;
    std::optional<QDateTime> lastModifiedAt;
    std::optional<QString> filePath;
    std::optional<QString> baseUrl;
    bool discoverSubUrls = false;
    std::optional<QList<QString>> subUrls;
    QList<ContextFileItem> contextFiles;
    // What became of the item's text on the local backend: "pending", "indexed", "cut",
    // "refused" or "failed", with a note saying why for the last three. Read as plain text, so a
    // value this app does not know shows nothing rather than failing the reply.
    std::optional<QString> indexingStatus;
    std::optional<QString> indexingNote;

    // Whether the backend is still reading the item's content.
    bool isBeingRead() const { return indexingStatus == QLatin1String("pending"); }
    // Whether only the first part of the item's text was kept (it passed a cap of the backend).
    bool textWasCut() const { return indexingStatus == QLatin1String("cut"); }
    // Whether reading the item's content failed: it held no text, could not be read within its
    // budget, or its page could not be fetched.
    bool readingFailed() const
    {
        return indexingStatus == QLatin1String("failed") || indexingStatus == QLatin1String("refused");
    }

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("id", &KnowledgeItem::id),
            jsonField("company_id", &KnowledgeItem::companyId),
            jsonField("name", &KnowledgeItem::name),
            jsonField("description", &KnowledgeItem::description),
            jsonField("category_name", &KnowledgeItem::categoryName),
            jsonField("type", &KnowledgeItem::type),
            jsonField("knowledge_source", &KnowledgeItem::knowledgeSource),
            jsonField("created_by", &KnowledgeItem::createdBy),
            jsonField("created_at", &KnowledgeItem::createdAt),
            jsonField("last_modified_by", &KnowledgeItem::lastModifiedBy),
            jsonField("last_modified_at", &KnowledgeItem::lastModifiedAt),
            jsonField("file_path", &KnowledgeItem::filePath),
            jsonField("base_url", &KnowledgeItem::baseUrl),
            jsonField("discover_sub_urls", &KnowledgeItem::discoverSubUrls),
            jsonField("sub_urls", &KnowledgeItem::subUrls),
            jsonField("context_files", &KnowledgeItem::contextFiles),
            jsonField("indexing_status", &KnowledgeItem::indexingStatus),
            jsonField("indexing_note", &KnowledgeItem::indexingNote),
        };
    }
};

Q_DECLARE_METATYPE(KnowledgeItem)
