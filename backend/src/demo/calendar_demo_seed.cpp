/*
 * Gives the listed demo accounts their calendar setup in one transaction. Each user found by email
 * who has a company gets the account's domain registered for that company when no one has it yet,
 * then either a demo calendar or a denial of calendar access. Accounts whose user is unknown or
 * has no company are skipped.
 */
#include "demo/calendar_demo_seed.h"

#include "accounts/company_domains.h"
#include "accounts/user_directory.h"
#include "calendar/calendar_store.h"
#include "demo/demo_calendars.h"
#include "storage/database.h"

namespace {

struct DemoAccount
{
    const char *email;
    const char *companyDomain;
    bool hasDemoCalendar;
};

const DemoAccount kAccounts[] = {
    {"alex.morgan@northwind-analytics.example", "northwind-analytics.example", true},
    {"sam.taylor@northwind-analytics.example", "northwind-analytics.example", true},
    {"dana.reed@globex-industrial.example", "globex-industrial.example", false},
};

} // namespace

void CalendarDemoSeed::populate(const Database &database, const UserDirectory &users,
                                const CompanyDomains &domains, const CalendarStore &calendars,
                                const DemoCalendars &demoCalendars)
{
    Database::Transaction transaction(database);
    for (const DemoAccount &account : kAccounts) {
        const auto userId = users.userIdForEmail(QString::fromLatin1(account.email));
        // A missing user record or a missing company_id field yields an empty id, which the next
        // check skips.
        const QString companyId =
            userId ? users.user(*userId).value_or(QJsonObject()).value(QLatin1String("company_id")).toString() : QString();
        if (companyId.isEmpty())
            continue;
        const QString domain = QString::fromLatin1(account.companyDomain);
        if (!domains.isRegistered(domain))
            domains.add(companyId, domain, true);
        if (account.hasDemoCalendar)
            demoCalendars.give(*userId, companyId);
        else
            calendars.denyAccess(*userId);
    }
    transaction.commit();
}
