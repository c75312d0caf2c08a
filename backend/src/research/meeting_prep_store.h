#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>

#include <optional>

class Database;

// Meeting preparations: one per user and calendar event, first without research (being
// created), then with the research that completes it.
class MeetingPrepStore
{
public:
    struct Prep
    {
        QString id;
        QString userId;
        QString companyId;
        QString calendarEventId;
        std::optional<QJsonArray> research; // none while it is being created
    };

    explicit MeetingPrepStore(const Database &database);

    std::optional<Prep> find(const QString &userId, const QString &calendarEventId) const;
    std::optional<Prep> byId(const QString &prepId) const;
    Prep create(const QString &userId, const QString &companyId, const QString &calendarEventId) const;
    // Gives the preparation its research, unless it has one already.
    void complete(const QString &prepId, const QJsonArray &research) const;
    // The preparations still being created, oldest first.
    QList<Prep> unfinished() const;

private:
    std::optional<Prep> first(const QString &condition, const QVariantList &values) const;
    QList<Prep> all(const QString &condition, const QVariantList &values) const;

    const Database &m_database;
};
