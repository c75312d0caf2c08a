/*
 * Keeps a fixed in-memory list of customer companies and looks up an entry by domain and a contact
 * within an entry by e-mail address. Each entry carries a domain, official name, industry,
 * overview text, deal status, interest keywords and its known contacts. The list is built once on
 * first use and never changes afterwards, so the pointers both lookups return stay valid for the
 * rest of the program. Both lookups scan in list order and compare without regard to letter case.
 * Neither one trims or otherwise normalises its argument, so a subdomain, a trailing dot or
 * surrounding spaces find nothing.
 */
#include "research/customer_directory.h"

namespace {

// The interests of an entry also serve as the knowledge search terms that
// PrepResearch::knowledgeTerms returns for a known domain, so changing them changes which team
// documents a preparation quotes.
const QList<CustomerDirectory::Entry> &entries()
{
    // A function-local static is initialised once, on the first call, even when that call comes
    // from several threads at the same time; reaching it only through entries() means the order in
    // which static objects of different files are set up cannot matter.
    static const QList<CustomerDirectory::Entry> kEntries{
        {QStringLiteral("acme-logistics.example"),
         QStringLiteral("Acme Logistics Ltd."),
         QStringLiteral("Freight and logistics"),
         QStringLiteral("Regional freight carrier with seven distribution regions and about 2,400 employees. "
                        "Delivery performance is reported from its transport management system (TMS); "
                        "its data warehouse runs on Snowflake."),
         QStringLiteral("Pilot agreed, quote pending"),
         {QStringLiteral("on-time delivery"), QStringLiteral("Snowflake"), QStringLiteral("pilot"),
          QStringLiteral("security")},
         {{QStringLiteral("priya.shah@acme-logistics.example"), QStringLiteral("Priya Shah"),
           QStringLiteral("VP Operations")},
          {QStringLiteral("marcus.lee@acme-logistics.example"), QStringLiteral("Marcus Lee"),
           QStringLiteral("IT Director")}}},
        {QStringLiteral("brightwave-health.example"),
         QStringLiteral("Brightwave Health, Inc."),
         QStringLiteral("Healthcare providers"),
         QStringLiteral("Operator of 22 outpatient clinics. Appointment no-shows are tracked per clinic in "
                        "spreadsheets; patient data must stay in Brightwave's own cloud account."),
         QStringLiteral("Discovery, CFO reviewing the business case"),
         {QStringLiteral("no-show"), QStringLiteral("private deployment"), QStringLiteral("ROI")},
         {{QStringLiteral("jordan.kim@brightwave-health.example"), QStringLiteral("Jordan Kim"),
           QStringLiteral("Director of Clinic Operations")},
          {QStringLiteral("elena.vasquez@brightwave-health.example"), QStringLiteral("Elena Vasquez"),
           QStringLiteral("Chief Financial Officer")}}},
        {QStringLiteral("contoso-retail.example"),
         QStringLiteral("Contoso Retail Group"),
         QStringLiteral("Retail"),
         QStringLiteral("Chain of 140 home-and-garden stores. Store managers forecast seasonal stock by hand, "
                        "and merchandising wants store-level dashboards before the spring season."),
         QStringLiteral("New lead, first call booked"),
         {QStringLiteral("forecasting"), QStringLiteral("dashboards"), QStringLiteral("inventory")},
         {{QStringLiteral("ana.souza@contoso-retail.example"), QStringLiteral("Ana Souza"),
           QStringLiteral("Head of Merchandising Analytics")},
          {QStringLiteral("dmitri.ivanov@contoso-retail.example"), QStringLiteral("Dmitri Ivanov"),
           QStringLiteral("Data Platform Lead")}}},
        {QStringLiteral("fabrikam-foods.example"),
         QStringLiteral("Fabrikam Foods plc"),
         QStringLiteral("Food manufacturing"),
         QStringLiteral("Producer of chilled ready meals with four plants. Shift reports are still on paper, "
                        "and the company has a target to cut food waste by a fifth."),
         QStringLiteral("Product demo scheduled"),
         {QStringLiteral("waste"), QStringLiteral("shift reports"), QStringLiteral("plant performance")},
         {{QStringLiteral("lena.fischer@fabrikam-foods.example"), QStringLiteral("Lena Fischer"),
           QStringLiteral("Plant Performance Manager")}}},
        {QStringLiteral("woodgrove-bank.example"),
         QStringLiteral("Woodgrove Bank"),
         QStringLiteral("Financial services"),
         QStringLiteral("Retail bank with 80 branches. Branch performance is compared in monthly slide decks; "
                        "every tool must pass the bank's data-residency review."),
         QStringLiteral("Discovery call booked"),
         {QStringLiteral("branch performance"), QStringLiteral("data residency"), QStringLiteral("compliance")},
         {{QStringLiteral("omar.haddad@woodgrove-bank.example"), QStringLiteral("Omar Haddad"),
           QStringLiteral("Head of Branch Analytics")}}},
        {QStringLiteral("initech.example"),
         QStringLiteral("Initech Corporation"),
         QStringLiteral("Software and services"),
         QStringLiteral("Mid-sized software company with a large finance department and two assembly plants."),
         QStringLiteral("Customer, renewal due in February"),
         {QStringLiteral("renewal"), QStringLiteral("adoption"), QStringLiteral("training")},
         {{QStringLiteral("bill.lumbergh@initech.example"), QStringLiteral("Bill Lumbergh"),
           QStringLiteral("VP Finance")}}},
    };
    return kEntries;
}

} // namespace

// Returns a pointer into the static list, never a copy, so callers may keep it; a differently
// cased domain finds its entry.
const CustomerDirectory::Entry *CustomerDirectory::find(const QString &domain)
{
    for (const Entry &entry : entries()) {
        // Should two entries share a domain, the first one in list order wins.
        if (entry.domain.compare(domain, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

// Searches only the contacts of the given entry; the returned pointer points into that entry and
// lives as long as it does.
const CustomerDirectory::Contact *CustomerDirectory::contact(const Entry &entry, const QString &email)
{
    for (const Contact &contact : entry.contacts) {
        // The first contact with a matching address wins; since every listed contact has a
        // non-empty address, an empty e-mail finds nothing.
        if (contact.email.compare(email, Qt::CaseInsensitive) == 0)
            return &contact;
    }
    return nullptr;
}
