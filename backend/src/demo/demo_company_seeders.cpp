/*
 * Keeps the added seeders in order and runs each on the company being seeded.
 */
#include "demo/demo_company_seeders.h"

void DemoCompanySeeders::add(Seeder seeder)
{
    m_seeders.push_back(std::move(seeder));
}

void DemoCompanySeeders::seed(const Company &company) const
{
    for (const Seeder &seeder : m_seeders)
        seeder(company);
}
