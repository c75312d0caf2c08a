#pragma once

#include "http/body_budget.h"

#include <QHash>
#include <QString>

#include <memory>

// The PDF uploads of each company that wait for their check, held in memory meanwhile: how many
// (a company may have only kPerCompany waiting) and their bytes, which count against the
// company's quota before they are stored, and against the bodies the backend holds (as they did
// while they were received).
class WaitingChecks
{
    struct Company
    {
        int count = 0;
        qint64 bytes = 0;
    };
    using Companies = QHash<QString, Company>;

public:
    static constexpr int kPerCompany = 4;

    // A file's place among its company's waiting checks: taken until leave(), or until it goes.
    class Place
    {
    public:
        Place(std::weak_ptr<Companies> companies, std::shared_ptr<BodyBudget> bodies, QString companyId,
              qint64 bytes);
        ~Place() { leave(); }
        Place(const Place &) = delete;
        Place &operator=(const Place &) = delete;

        void leave();

    private:
        std::weak_ptr<Companies> m_companies;
        std::shared_ptr<BodyBudget> m_bodies;
        QString m_companyId;
        qint64 m_bytes;
        bool m_left = false;
    };

    explicit WaitingChecks(std::shared_ptr<BodyBudget> bodies);

    // Takes a place among the company's waiting checks for a file of that size; throws
    // HttpError (503) when the company has kPerCompany waiting already, or the bodies held have
    // no room for it.
    std::shared_ptr<Place> enter(const QString &companyId, qint64 bytes) const;
    // The bytes of the company's files waiting for their check.
    qint64 bytesOf(const QString &companyId) const;

private:
    std::shared_ptr<Companies> m_companies = std::make_shared<Companies>();
    std::shared_ptr<BodyBudget> m_bodies;
};
