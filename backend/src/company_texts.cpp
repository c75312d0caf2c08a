/*
 * Collects a company's own text: meeting notes newest first, then the visible passages of
 * knowledge items that still exist, newest item first and in position order, until the characters
 * gathered reach the limit. fromFile returns a function that opens its own read-only connection on
 * each call.
 */
#include "company_texts.h"

#include "database.h"

QStringList CompanyTexts::read(const Database &database, const QString &companyId, qsizetype maxCharacters)
{
    QStringList texts;
    qsizetype characters = 0;
    for (const QString &sql :
         {QStringLiteral("SELECT notes FROM meetings WHERE company_id = ? ORDER BY id DESC"),
          QStringLiteral("SELECT body FROM search_passages p WHERE company_id = ? AND knowledge_item_id IS NOT NULL"
                         " AND hidden = 0 AND EXISTS (SELECT 1 FROM knowledge_items k WHERE k.id = p.knowledge_item_id)"
                         " ORDER BY knowledge_item_id DESC, position")}) {
        QSqlQuery query = database.run(sql, {companyId});
        while (query.next()) {
            texts.append(query.value(0).toString());
            characters += texts.constLast().size();
            // The row that reaches the limit is kept whole, so the total can exceed maxCharacters
            // by up to one row; a limit of 0 or less still returns the first row.
            if (characters >= maxCharacters)
                return texts;
        }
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
