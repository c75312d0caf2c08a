#pragma once

#include "api/json_record.h"
#include "api/raw_value_enum.h"

#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>

// The kind of workspace. `demoSandbox`: the home banner and the demo tutorial slides.
enum class CompanyType { internalControlCompany, sandboxBase, demo, organization, singleUser, demoSandbox };

constexpr auto rawValues(CompanyType)
{
    return rawValueTable<CompanyType>({
        {CompanyType::internalControlCompany, "internal_control_company"},
        {CompanyType::sandboxBase, "sandbox_base"},
        {CompanyType::demo, "demo"},
        {CompanyType::organization, "organization"},
        {CompanyType::singleUser, "single_user"},
        {CompanyType::demoSandbox, "demo_sandbox"},
    });
}

// A switch that the backend turns on for a company. `disableDesktopKnowledgeView`: the main
// layout hides the knowledge base.
enum class CompanyFeature { multipleProducts, disableDesktopKnowledgeView };

constexpr auto rawValues(CompanyFeature)
{
    return rawValueTable<CompanyFeature>({
        {CompanyFeature::multipleProducts, "multiple_products"},
        {CompanyFeature::disableDesktopKnowledgeView, "disable_desktop_knowledge_view"},
    });
}

// The company's plan as the backend names it. Every text the backend sends is accepted and kept;
// only "enterprise" has behaviour (an account managed by an enterprise team).
class PricingPlan
{
public:
    PricingPlan() = default;
    explicit PricingPlan(QString rawValue)
        : m_rawValue(std::move(rawValue))
    {
    }
    static PricingPlan enterprise() { return PricingPlan(QStringLiteral("enterprise")); }

    const QString &rawValue() const { return m_rawValue; }
    bool isEnterprise() const { return m_rawValue == QLatin1String("enterprise"); }
    bool operator==(const PricingPlan &other) const = default;

    static PricingPlan fromJson(const JsonReader &json) { return PricingPlan(json.string()); }
    QJsonValue toJson() const { return m_rawValue; }

private:
    QString m_rawValue;
};

// The company (workspace) the user belongs to. Identified by `id`; equal when
// every field is equal (the feature list element by element, so order matters).
struct Company
{
    QUuid id;
    QString name;
    CompanyType type = CompanyType::organization;
    PricingPlan pricingPlan;
    QList<CompanyFeature> enabledFeatures; // required (may be empty)

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("id", &Company::id),
            jsonField("name", &Company::name),
            jsonField("type", &Company::type),
            jsonField("pricing_plan", &Company::pricingPlan),
            jsonField("enabled_features", &Company::enabledFeatures),
        };
    }

    bool operator==(const Company &other) const = default;

    bool hasFeature(CompanyFeature feature) const { return enabledFeatures.contains(feature); }
};

Q_DECLARE_METATYPE(Company)
