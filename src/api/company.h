#pragma once

#include "api/json_reader.h"
#include "api/raw_value_enum.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>

// The kind of workspace (Part 2.105).
enum class CompanyType {
    internalControlCompany, // "internal_control_company"
    sandboxBase,            // "sandbox_base"
    demo,                   // "demo"
    organization,           // "organization"
    singleUser,             // "single_user"
    demoSandbox,            // "demo_sandbox": the home banner and the demo tutorial slides
};

QString rawValue(CompanyType type);
template<>
QList<CompanyType> allCases<CompanyType>();

// A switch that the backend turns on for a company (Part 2.105).
enum class CompanyFeature {
    multipleProducts,            // "multiple_products"
    disableDesktopKnowledgeView, // "disable_desktop_knowledge_view": the main layout hides the knowledge base
};

QString rawValue(CompanyFeature feature);
template<>
QList<CompanyFeature> allCases<CompanyFeature>();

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

// The company (workspace) the user belongs to (Part 2.105). Identified by `id`; equal when
// every field is equal (the feature list element by element, so order matters).
struct Company
{
    QUuid id;                             // "id"
    QString name;                         // "name"
    CompanyType type = CompanyType::organization; // "type"
    PricingPlan pricingPlan;              // "pricing_plan"
    QList<CompanyFeature> enabledFeatures; // "enabled_features", required (may be empty)

    static Company fromJson(const JsonReader &json);
    QJsonObject toJson() const;

    bool operator==(const Company &other) const = default;

    bool hasFeature(CompanyFeature feature) const { return enabledFeatures.contains(feature); }
};

Q_DECLARE_METATYPE(Company)
