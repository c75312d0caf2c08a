#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Database;

// The text a company has written itself, for its speech model: the notes of its meetings and the
// passages of its knowledge items, the newest first (the meetings held last, the items whose
// content was written last), in a fixed order so that unchanged text reads the same; reading
// stops once maxCharacters have been read.
class CompanyTexts
{
public:
    static QStringList read(const Database &database, const QString &companyId, qsizetype maxCharacters);
    // A reader of the database file that opens a read-only connection of its own on each call,
    // so that any thread may call it.
    static std::function<QStringList(const QString &companyId)> fromFile(QString databaseFile, qsizetype maxCharacters);
};
