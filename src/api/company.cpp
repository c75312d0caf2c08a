/*
 * Gives the two company enums their backend texts and their full case lists, and reads and writes
 * a Company record. The switch texts match the rawValues tables in the header, and allCases lists
 * the cases in declaration order, so adding a case means updating all three places together.
 * Decoding reads every key of the record with the required accessor.
 */
#include "api/company.h"

#include "api/json_writer.h"

QString rawValue(CompanyType type)
{
    switch (type) {
    case CompanyType::internalControlCompany:
        return QStringLiteral("internal_control_company");
    case CompanyType::sandboxBase:
        return QStringLiteral("sandbox_base");
    case CompanyType::demo:
        return QStringLiteral("demo");
    case CompanyType::organization:
        return QStringLiteral("organization");
    case CompanyType::singleUser:
        return QStringLiteral("single_user");
    case CompanyType::demoSandbox:
        return QStringLiteral("demo_sandbox");
    }
    // Reached only for a value outside the enum, such as one made by a cast; the empty text
    // matches no backend value.
    return QString();
}

template<>
QList<CompanyType> allCases<CompanyType>()
{
    return {CompanyType::internalControlCompany, CompanyType::sandboxBase, CompanyType::demo,
            CompanyType::organization,           CompanyType::singleUser,  CompanyType::demoSandbox};
}

QString rawValue(CompanyFeature feature)
{
    switch (feature) {
    case CompanyFeature::multipleProducts:
        return QStringLiteral("multiple_products");
    case CompanyFeature::disableDesktopKnowledgeView:
        return QStringLiteral("disable_desktop_knowledge_view");
    }
    return QString();
}

template<>
QList<CompanyFeature> allCases<CompanyFeature>()
{
    return {CompanyFeature::multipleProducts, CompanyFeature::disableDesktopKnowledgeView};
}

Company Company::fromJson(const JsonReader &json)
{
    const JsonObjectReader object = json.object();
    Company company;
    company.id = object.get<QUuid>(QStringLiteral("id"));
    company.name = object.get<QString>(QStringLiteral("name"));
    company.type = object.get<CompanyType>(QStringLiteral("type"));
    // Any plan text is accepted here, since PricingPlan keeps the raw string instead of checking
    // it against a list.
    company.pricingPlan = object.get<PricingPlan>(QStringLiteral("pricing_plan"));
    company.enabledFeatures = object.get<QList<CompanyFeature>>(QStringLiteral("enabled_features"));
    return company;
}

QJsonObject Company::toJson() const
{
    JsonObjectWriter object;
    object.set(QStringLiteral("id"), id);
    object.set(QStringLiteral("name"), name);
    object.set(QStringLiteral("type"), type);
    object.set(QStringLiteral("pricing_plan"), pricingPlan);
    // Features are written as a list in their stored order, the same order that equality compares.
    object.set(QStringLiteral("enabled_features"), enabledFeatures);
    return object.object();
}
