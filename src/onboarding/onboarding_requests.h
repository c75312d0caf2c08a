/*
 * Describes the JSON bodies the onboarding calls send and the reply type used where the body is
 * ignored. Each request lists its fields in jsonFields as pairs of a wire name and a member
 * pointer, which the JSON layer walks to write the body.
 */
#pragma once

#include "api/empty_api_response.h"
#include "api/json_record.h"
#include "onboarding/feature_type.h"

#include <QMap>
#include <QString>

#include <optional>

// The bodies and the empty reply of the onboarding calls. Absent optionals are left out.

struct RegisterCompanyRequest
{
    QString companyName;
    // Stays empty when the typed website yields no domain, so the field is left out rather than
    // sent as an empty string.
    std::optional<QString> companyDomain;

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("company_name", &RegisterCompanyRequest::companyName),
            jsonField("company_domain", &RegisterCompanyRequest::companyDomain),
        };
    }
};

// The body "{}".
struct EmptyRequest
{
    static constexpr auto jsonFields() { return std::tuple{}; }
};

struct CreateCompanyAndConnectUserRequest
{
    QString userId;
    QString companyName;
    std::optional<QString> companyDomain;

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("user_id", &CreateCompanyAndConnectUserRequest::userId),
            jsonField("company_name", &CreateCompanyAndConnectUserRequest::companyName),
            jsonField("company_domain", &CreateCompanyAndConnectUserRequest::companyDomain),
        };
    }
};

struct FeatureUsagePingRequest
{
    // Defaults to login, so a default-constructed ping still names a feature.
    FeatureType feature = FeatureType::login;
    std::optional<QMap<QString, QString>> additionalData;

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("feature", &FeatureUsagePingRequest::feature),
            jsonField("additional_data", &FeatureUsagePingRequest::additionalData),
        };
    }
};

// A reply whose content does not matter: an empty body or any JSON value.
struct EmptyResponse : EmptyAPIResponseRepresentable
{
    // The reader is never consulted, so the content of the reply cannot make parsing fail.
    static EmptyResponse fromJson(const JsonReader &) { return {}; }
};
