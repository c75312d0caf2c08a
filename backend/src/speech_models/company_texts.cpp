#include "speech_models/company_texts.h"

#include "storage/database.h"

namespace {

// Appends the first column of the query's rows until maxCharacters are held; whether there is
// room for more.
bool appendRows(QSqlQuery query, QStringList &texts, qsizetype &characters, qsizetype maxCharacters)
{
    while (query.next()) {
        texts.append(query.value(0).toString());
        characters += texts.constLast().size();
        if (characters >= maxCharacters)
            return false;
    }
    return true;
}

} // namespace

QStringList CompanyTexts::read(const Database &database, const QString &companyId, qsizetype maxCharacters)
{
    QStringList texts;
    qsizetype characters = 0;
    // Identifiers are random: the order of writing is the times and the row numbers.
    if (!appendRows(database.run(QStringLiteral("SELECT notes FROM meetings WHERE company_id = ?"
                                                " ORDER BY start_at DESC, rowid DESC"),
                                 {companyId}),
                    texts, characters, maxCharacters))
        return texts;
    // Items whose content was written last first, each item's passages in their order. The
    // items are listed first, so that only the passages read are sorted.
    QSqlQuery items = database.run(QStringLiteral("SELECT id FROM knowledge_items WHERE company_id = ?"
                                                  " ORDER BY COALESCE(last_modified_at, created_at) DESC, rowid DESC"),
                                   {companyId});
    QStringList itemIds;
    while (items.next())
        itemIds.append(items.value(0).toString());
    for (const QString &itemId : std::as_const(itemIds)) {
        if (!appendRows(database.run(QStringLiteral("SELECT body FROM search_passages"
                                                    " WHERE knowledge_item_id = ? AND hidden = 0 ORDER BY position"),
                                     {itemId}),
                        texts, characters, maxCharacters))
            return texts;
    }
    return texts;
}

std::function<QStringList(const QString &companyId)> CompanyTexts::fromFile(QString databaseFile,
                                                                            qsizetype maxCharacters)
{
    return [databaseFile = std::move(databaseFile), maxCharacters](const QString &companyId) {
        const Database database(databaseFile, Database::Access::ReadOnly);
        return read(database, companyId, maxCharacters);
    };
}
