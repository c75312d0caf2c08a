#pragma once

#include <QString>

#include <functional>
#include <vector>

// The one place where every kind of demo data is plugged in for a new demo workspace: each
// area registers a seeder (calendar, meetings, knowledge items, ...), and seeding a new demo
// company runs them all, in the order they were added.
class DemoCompanySeeders
{
public:
    struct Company
    {
        QString companyId;
        QString userId; // the workspace's first user, its admin
    };
    using Seeder = std::function<void(const Company &company)>;

    void add(Seeder seeder);
    void seed(const Company &company) const;

private:
    std::vector<Seeder> m_seeders;
};
