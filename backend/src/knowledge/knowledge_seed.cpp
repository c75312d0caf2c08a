/*
 * Creates the demo companies' knowledge items from markdown texts held in this file and indexes
 * each one straight away. populate reads the clock once and looks up each demo company's admin by
 * e-mail. It seeds a company only when that admin exists, taking the company from the admin
 * record's company_id. Every item goes through add, which builds a KnowledgeStore::NewItem,
 * inserts it backdated by its daysAgo, and hands the parsed markdown to the indexer with the
 * version the store reports for the new row. addNorthwindItems can also be called on its own to
 * give one company the first set of items.
 */
#include "knowledge/knowledge_seed.h"

#include "accounts/user_directory.h"
#include "clock.h"
#include "documents/markdown_reader.h"
#include "knowledge/knowledge_indexer.h"
#include "knowledge/knowledge_store.h"

namespace {

// Milliseconds in a day, 86,400,000. add multiplies it by an item's daysAgo to backdate
// created_at, so 60 days becomes 5,184,000,000 ms before now.
constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;

// Pricing text of the first demo company. It is seeded under Pricing as an upload, 12 days back,
// and MarkdownReader::read parses it before it reaches the indexer.
const char kPulsePricing[] = R"(# Northwind Pulse – Pricing Sheet 2025

All prices in US dollars, excluding taxes. Valid for quotes issued until 31 December 2025.

## Plans

| Plan | Price | Dashboard users | Data sources | Refresh |
|---|---|---|---|---|
| Starter | $490 per month, billed monthly or annually | up to 10 | 2 | daily |
| Business | $1,450 per month, billed annually | up to 50 | unlimited | every 15 minutes |
| Enterprise | custom quote, from $4,900 per month | unlimited | unlimited | every 5 minutes |

Additional dashboard users above a plan's allowance cost $25 per user per month. Viewers who only receive scheduled reports by e-mail are free on every plan.

## Pilots

A 90-day pilot covers up to two regions or teams for a flat fee of $4,500. The pilot fee is credited in full against the first annual licence when the contract is signed within 30 days of the pilot's end. Pilots run on the Business plan with its 15-minute refresh.

## Discounts

- Two-year contracts: 10 % off the annual licence.
- Three-year contracts: 15 % off the annual licence.
- Non-profit organisations and schools: 20 % off any plan.
- Discounts above 20 % need approval by the VP Sales.

## Onboarding and support

The Business plan includes three onboarding workshops and a named customer success manager. Enterprise adds a solution architect for the first 90 days and quarterly business reviews. Support on every plan is by e-mail and chat on business days; Enterprise adds 24/7 phone support for severity-1 incidents.

## Payment terms

Annual licences are invoiced upfront with payment terms of net 30 days. Monthly billing by credit card is available on the Starter plan only.
)";

// Security FAQ text with one heading per question. It is seeded in the Security category as
// platform_generated and not uploaded, so its creator is stored as the text platform.
const char kPulseSecurity[] = R"(# Security and compliance FAQ

## Is customer data encrypted at rest and in transit?
Yes. All customer data is encrypted at rest with AES-256 and in transit with TLS 1.2 or later. Encryption keys are managed in AWS KMS and rotated every year. Enterprise customers can bring their own keys.

## Do you have a SOC 2 report?
Yes. Northwind Pulse has a SOC 2 Type II report, renewed every year by an independent auditor. The latest report is shared under NDA through our trust portal. Northwind Analytics is also ISO 27001 certified since 2023.

## Where is our data hosted?
Customer data is hosted on AWS in Frankfurt (eu-central-1) or in North Virginia (us-east-1); the region is chosen at onboarding and never changes without the customer's consent. On the Enterprise plan Northwind Pulse can also run as a private deployment inside the customer's own AWS, Azure or Google Cloud account, so the data never leaves it.

## Does Northwind Pulse write to our data warehouse?
No. Northwind Pulse connects read-only through a service account that the customer creates. Queries are pushed down to the warehouse, and only aggregated results are cached, for at most 24 hours.

## Is single sign-on supported?
Yes. SAML 2.0 and OpenID Connect single sign-on work with Okta, Microsoft Entra ID and Google Workspace on the Business and Enterprise plans. SCIM user provisioning is available on Enterprise.

## Are you GDPR compliant?
Yes. We sign a data processing agreement with every customer, keep EU customers' data in the EU, publish our list of sub-processors and delete customer data within 30 days after a contract ends.

## How often do you run penetration tests?
An independent firm tests the platform every year; the summary of the latest test is available under NDA. We also run a public bug bounty programme.

## What uptime do you commit to?
The Enterprise plan comes with a 99.9 % uptime commitment backed by service credits. Current and past availability is published on our status page.
)";

// Product overview text. It is seeded with no category as initial_sales_playbook, 60 days back,
// which makes it the oldest item of its set.
const char kPulseOverview[] = R"(# Northwind Pulse product overview

## What it is
Northwind Pulse is an operations analytics platform. It puts one shared metric layer on top of the data warehouse a company already runs, so every team works from the same definitions, such as on-time delivery, no-show rate or order cycle time, and sees them refreshed every 15 minutes instead of in weekly spreadsheet exports.

## Key capabilities
- A governed metric layer: each metric is defined once, with its owner and its history of changes.
- Dashboards that refresh every 15 minutes on the Business plan and every 5 minutes on Enterprise.
- Alerts to Slack, Microsoft Teams or e-mail when a metric crosses a threshold.
- Scheduled PDF reports for people who never log in.
- Embedded dashboards for customer portals (Enterprise).

## Integrations
Northwind Pulse reads from Snowflake, Google BigQuery, Amazon Redshift, Databricks, PostgreSQL and Microsoft SQL Server. Ready-made connectors bring in Salesforce and HubSpot, and transport management systems such as Oracle Transportation Management, MercuryGate and Blue Yonder. It does not need a new data warehouse.

## Typical results
Customers replace a weekly, manual reporting cycle with live dashboards: a logistics customer cut the time its analysts spent on delivery reports from four days a week to half a day, and a clinic network reduced appointment no-shows by 12 % within six months by alerting clinic managers the day before.

## Who it is for
Operations leaders in logistics, healthcare networks and manufacturing with 50 to 5,000 employees, who already store their data in a cloud warehouse and are tired of arguing about whose numbers are right.
)";

// Implementation guide text. Its seed item has a base URL and no file name, so add stores it with
// type url; it is the only url item seeded here.
const char kPulseImplementation[] = R"(# Implementation guide

## Timeline
A typical rollout takes six to eight weeks. The first dashboards are live within two weeks of the kick-off.

## Week 1 – connect
The customer's data team creates a read-only service account in the warehouse. Our solution engineer connects it and checks the tables together with the customer.

## Weeks 2 to 4 – define the metrics
In two workshops the customer's metric owners agree on the definitions of their key metrics. We build the first dashboards from them.

## Weeks 5 to 8 – roll out
Dashboards and alerts go to the wider team, with a training session for every region or department. The success manager reviews adoption after 30 and 60 days.

## What the customer provides
A project owner, a data engineer for about four hours a week during the first month, and the metric owners for the two definition workshops.
)";

// Pricing and renewal text of the second demo company. It is seeded 30 days back under Pricing, as
// an upload by that company's admin.
const char kFloorViewPricing[] = R"(# FloorView pricing and renewal guide

## Licences
FloorView is licensed per plant at $2,800 per month, billed annually. A plant licence includes up to 200 connected sensors and unlimited dashboard users on the shop floor. Additional sensor packs of 50 sensors cost $400 per month.

## Renewals
Renewal prices rise by at most 5 % a year for customers on a multi-year agreement. Customers who renew three months before the end of their term keep their current price for one more year.

## Training
Every plant licence includes one on-site training day per year for plant managers and shift leads. Additional on-site sessions cost $1,500 per day.
)";

// Overview text of the second demo company. It is seeded 90 days back with no category, with
// platform as its creator.
const char kFloorViewOverview[] = R"(# FloorView product overview

FloorView shows machine status, output and downtime on large screens on the shop floor and on the plant manager's laptop. It reads from PLCs and vibration sensors and predicts failing bearings and motors up to two weeks ahead.

## Integrations
FloorView connects to Siemens, Rockwell and Beckhoff controllers through OPC UA, and sends maintenance orders to SAP Plant Maintenance and IBM Maximo.

## Deployment
An edge gateway runs in each plant; dashboards and predictions run in the Globex cloud in Frankfurt or Chicago.
)";

// One seed item as static data. A null category, fileName or baseUrl leaves that field unset, and
// a non-null baseUrl makes the item a url item instead of a file. uploaded picks the given user
// record as creator instead of platform; daysAgo backdates created_at; text is markdown.
struct SeedItem {
    const char *name;
    const char *description;
    const char *category;
    const char *knowledgeSource;
    bool uploaded;
    const char *fileName;
    const char *baseUrl;
    const char *text;
    int daysAgo;
};

// Inserts one seed item and indexes its text at once. The version handed to indexNow is read back
// through content right after the insert, so indexing is tied to the version the store holds for
// the new row.
void add(const KnowledgeStore &store, KnowledgeIndexer &indexer, const QString &companyId, const QJsonValue &uploader,
         qint64 nowMs, const SeedItem &seed)
{
    KnowledgeStore::NewItem item;
    item.companyId = companyId;
    item.name = QString::fromUtf8(seed.name);
    item.description = QString::fromUtf8(seed.description);
    if (seed.category)
        item.categoryName = QString::fromUtf8(seed.category);
    item.type = seed.baseUrl ? QStringLiteral("url") : QStringLiteral("file");
    item.knowledgeSource = QString::fromLatin1(seed.knowledgeSource);
    // A non-uploaded item gets the text platform as its creator, which the store keeps as platform
    // rather than as a user record.
    item.createdBy = seed.uploaded ? uploader : QJsonValue(QStringLiteral("platform"));
    if (seed.fileName)
        item.fileName = QString::fromUtf8(seed.fileName);
    if (seed.baseUrl)
        item.baseUrl = QString::fromUtf8(seed.baseUrl);
    // The item is backdated. With daysAgo 12 its created_at is nowMs minus 1,036,800,000, so
    // items() lists it ahead of an item seeded 60 days back.
    const QString id = store.add(item, nowMs - seed.daysAgo * kDayMs);
    // content is queried with the same companyId that was just inserted, so it finds the new row.
    indexer.indexNow(id, store.content(id, companyId)->version, MarkdownReader::read(QString::fromUtf8(seed.text)));
}

// Returns the user record for an e-mail, or none when no user has that address or the record
// lookup gives none. populate uses this to skip a demo company that is absent from the directory.
std::optional<QJsonObject> demoUser(const UserDirectory &users, const char *email)
{
    const auto id = users.userIdForEmail(QString::fromLatin1(email));
    return id ? users.user(*id) : std::nullopt;
}

} // namespace

// All four items are stamped relative to nowMs, so a new workspace gets the same spread of ages as
// the seeded database: 60, 45, 20 and 12 days.
void KnowledgeSeed::addNorthwindItems(const KnowledgeStore &store, KnowledgeIndexer &indexer, const QString &companyId,
                                      const QJsonValue &uploader, qint64 nowMs)
{
    // The two uploaded items name uploader as creator and the other two name platform. Because of
    // the ages, items() lists this set with the pricing sheet first and the product overview last.
    const SeedItem items[] = {
        {"Northwind Pulse product overview", "What the product does, integrations and typical results", nullptr,
         "initial_sales_playbook", false, "product-overview.md", nullptr, kPulseOverview, 60},
        {"Security and compliance FAQ", "Encryption, SOC 2, hosting, SSO, GDPR and uptime", "Security",
         "platform_generated", false, "security-faq.md", nullptr, kPulseSecurity, 45},
        {"Implementation guide", "Rollout timeline and what the customer provides", nullptr, "user_uploaded", true,
         nullptr, "https://docs.northwind-analytics.example/implementation", kPulseImplementation, 20},
        {"Pricing sheet 2025", "Plans, pilots, discounts and payment terms", "Pricing", "user_uploaded", true,
         "northwind-pulse-pricing-2025.md", nullptr, kPulsePricing, 12},
    };
    // Items are added in array order. Each one has its own created_at, so insertion order does not
    // decide how they are listed.
    for (const SeedItem &item : items)
        add(store, indexer, companyId, uploader, nowMs, item);
}

void KnowledgeSeed::populate(const UserDirectory &users, const KnowledgeStore &store, KnowledgeIndexer &indexer,
                             const Clock &clock)
{
    // The clock is read once, so both companies' items are backdated from the same instant.
    const qint64 now = clock.now().toMSecsSinceEpoch();
    // The company comes from the admin record's company_id, and the whole record becomes the
    // creator of the uploaded items.
    if (const auto alex = demoUser(users, "alex.morgan@northwind-analytics.example"))
        addNorthwindItems(store, indexer, alex->value(QStringLiteral("company_id")).toString(), *alex, now);
    // The second demo company is seeded only when its admin exists; its two items are 90 and 30
    // days old.
    if (const auto dana = demoUser(users, "dana.reed@globex-industrial.example")) {
        const SeedItem items[] = {
            {"FloorView product overview", "Shop-floor dashboards and predictive maintenance", nullptr,
             "initial_sales_playbook", false, "floorview-overview.md", nullptr, kFloorViewOverview, 90},
            {"FloorView pricing and renewal guide", "Plant licences, renewals and training days", "Pricing",
             "user_uploaded", true, "floorview-pricing.md", nullptr, kFloorViewPricing, 30},
        };
        // company_id is read from the same record for each item, so both items land in the same
        // company.
        for (const SeedItem &item : items)
            add(store, indexer, dana->value(QStringLiteral("company_id")).toString(), *dana, now, item);
    }
}
