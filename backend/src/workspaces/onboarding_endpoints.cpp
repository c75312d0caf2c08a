/*
 * Serves the onboarding routes. Each handler authenticates first, then validates the JSON body and
 * raises every collected field error at once, then checks the caller's company state, and only
 * then writes through OnboardingStore. The two routes that create an organization share
 * companyForm and requireUnregistered, so a taken domain is a 409 before anything is written. The
 * ping route needs no sign-in: it spends a rate-limit turn before the body is even measured or
 * parsed.
 */
#include "workspaces/onboarding_endpoints.h"

#include "accounts/authenticator.h"
#include "accounts/company_domains.h"
#include "accounts/user_directory.h"
#include "http/router.h"
#include "wire/http_error.h"
#include "wire/json_body.h"
#include "workspaces/onboarding_store.h"

#include <QHttpServerRequest>

namespace {

using Echo = JsonBody::Echo;

// The only values accepted for "feature"; anything else is a 422 of type "enum".
const QStringList kFeatures{
    QStringLiteral("desktop_app_installed"),
    QStringLiteral("login_option_selected"),
    QStringLiteral("sandbox_registration_selected"),
    QStringLiteral("user_registration"),
    QStringLiteral("company_registration"),
    QStringLiteral("demo_sandbox_creation"),
    QStringLiteral("login"),
    QStringLiteral("logout"),
    QStringLiteral("meeting_prep_opened"),
    QStringLiteral("meeting_start_detected"),
    QStringLiteral("instant_answer_fetched"),
    QStringLiteral("meeting_ended"),
    QStringLiteral("meeting_note_opened"),
    QStringLiteral("knowledge_base_list_opened"),
    QStringLiteral("knowledge_base_item_added"),
    QStringLiteral("knowledge_base_item_updated"),
    QStringLiteral("knowledge_base_item_deleted"),
};

// Company types whose users may still move to a company of their own.
const QStringList kDemoTypes{QStringLiteral("demo_sandbox"), QStringLiteral("demo")};

// A 409 with the code "already_in_company", raised when the caller's company rules out the
// request.
HttpError alreadyInACompany()
{
    return HttpError(HttpError::StatusCode::Conflict, QStringLiteral("You already belong to a company"),
                     QStringLiteral("already_in_company"));
}

// The validated company fields; name is already trimmed, and domain is reduced to its host, or
// none.
struct CompanyForm
{
    QString name;
    std::optional<QString> domain;
};

// "company_name" (trimmed, not blank) and the optional "company_domain", a domain or web
// address reduced to its host; a domain of blanks counts as none.
std::optional<CompanyForm> companyForm(JsonBody &body, ValidationErrors &errors)
{
    // Both fields are read before anything is returned, so errors in both are reported in the same
    // reply.
    const auto name = body.text(QStringLiteral("company_name"), Echo::Value);
    const auto domainText = body.optionalText(QStringLiteral("company_domain"), Echo::Value);
    // A missing name is already reported by body.text; this adds the error for a name that is only
    // blanks, echoing the text as sent.
    if (name && name->trimmed().isEmpty()) {
        errors.add(QStringLiteral("string_too_short"), {QStringLiteral("body"), QStringLiteral("company_name")},
                   QStringLiteral("String should have at least 1 character that is not white space"), *name);
    }
    std::optional<QString> domain;
    if (domainText && !domainText->trimmed().isEmpty()) {
        domain = CompanyDomains::normalised(*domainText);
        // A domain that cannot be normalised is rejected, but the form is still returned; the
        // recorded error makes the caller's throwIfAny throw.
        if (!domain)
            body.reject(QStringLiteral("company_domain"),
                        QStringLiteral("Input should be a domain name or web address"), Echo::Value);
    }
    // None only when the name is absent; callers dereference the form only after throwIfAny, which
    // has thrown in that case.
    if (!name)
        return std::nullopt;
    return CompanyForm{name->trimmed(), domain};
}

} // namespace

// m_pings is built with the clock and the ping rate and burst from the header, and it is shared by
// every ping request this object serves.
OnboardingEndpoints::OnboardingEndpoints(const OnboardingStore &onboarding, const UserDirectory &users,
                                         const CompanyDomains &domains, const Authenticator &authenticator,
                                         const Clock &clock)
    : m_onboarding(onboarding)
    , m_users(users)
    , m_domains(domains)
    , m_authenticator(authenticator)
    , m_pings(clock, kPingsPerSecond, kPingBurst)
{
}

// Each route ignores the captured path arguments; the handlers see only the request.
void OnboardingEndpoints::addRoutes(Router &router) const
{
    router.add(Router::Method::Post, QStringLiteral("/onboarding/register-company"),
               [this](const QHttpServerRequest &request, const QStringList &) { return registerCompany(request); });
    router.add(Router::Method::Post, QStringLiteral("/onboarding/create-demo-sandbox"),
               [this](const QHttpServerRequest &request, const QStringList &) { return createDemoSandbox(request); });
    router.add(Router::Method::Post, QStringLiteral("/onboarding/create-company-and-connect-user"),
               [this](const QHttpServerRequest &request, const QStringList &) {
                   return createCompanyAndConnectUser(request);
               });
    router.add(Router::Method::Post, QStringLiteral("/onboarding/feature-usage-ping"),
               [this](const QHttpServerRequest &request, const QStringList &) { return featureUsagePing(request); });
}

// Order of refusals: 401 from require, 422 for the body, 409 when already in a company, 409 for a
// taken domain. The new organization is on the "trial" plan with the caller as its admin, and the
// reply is the company's record read back.
QHttpServerResponse OnboardingEndpoints::registerCompany(const QHttpServerRequest &request) const
{
    const Authenticator::Caller caller = m_authenticator.require(request);
    ValidationErrors errors;
    JsonBody body(request, errors);
    const auto form = companyForm(body, errors);
    errors.throwIfAny();
    if (!caller.companyId().isEmpty())
        throw alreadyInACompany();
    requireUnregistered(form->domain);

    const QString companyId = m_onboarding.createCompanyFor(
        caller.userId(), {form->name, QStringLiteral("organization"), QStringLiteral("trial"), form->domain});
    return *m_users.company(companyId);
}

QHttpServerResponse OnboardingEndpoints::createDemoSandbox(const QHttpServerRequest &request) const
{
    const Authenticator::Caller caller = m_authenticator.require(request);
    ValidationErrors errors;
    // The body is parsed and its errors are raised, although none of its fields is read.
    JsonBody body(request, errors);
    errors.throwIfAny();
    if (!caller.companyId().isEmpty())
        throw alreadyInACompany();

    const QString companyId = m_onboarding.createCompanyFor(
        caller.userId(),
        {QStringLiteral("Demo Workspace"), QStringLiteral("demo_sandbox"), QStringLiteral("free"), {}});
    return *m_users.company(companyId);
}

// Like registerCompany, except that a caller in a demo company may leave it, the body must name
// the caller, and the reply is the caller's account, not the company.
QHttpServerResponse OnboardingEndpoints::createCompanyAndConnectUser(const QHttpServerRequest &request) const
{
    const Authenticator::Caller caller = m_authenticator.require(request);
    ValidationErrors errors;
    JsonBody body(request, errors);
    // Read before throwIfAny, so a missing or malformed user_id is reported together with the
    // company fields.
    const auto userId = body.id(QStringLiteral("user_id"));
    const auto form = companyForm(body, errors);
    errors.throwIfAny();
    // The signed-in user is the one connected: naming anyone else is refused.
    if (*userId != caller.userId())
        throw HttpError::forbidden(QStringLiteral("You can only connect your own account to a new company"));
    // A company whose record is not found gives an empty type, which is not a demo type, so that
    // caller gets the 409 too.
    if (!caller.companyId().isEmpty()) {
        const QString type =
            m_users.company(caller.companyId()).value_or(QJsonObject()).value(QLatin1String("type")).toString();
        if (!kDemoTypes.contains(type))
            throw alreadyInACompany();
    }
    requireUnregistered(form->domain);

    m_onboarding.createCompanyFor(caller.userId(),
                                  {form->name, QStringLiteral("organization"), QStringLiteral("trial"), form->domain});
    return m_users.account(caller.userId());
}

QHttpServerResponse OnboardingEndpoints::featureUsagePing(const QHttpServerRequest &request) const
{
    // A signed-in user's pings draw on an allowance of their own: every process of this machine
    // is one client by its address, and another's flood must not use up the user's turns.
    const auto caller = m_authenticator.callerOf(request);
    // The "user " prefix keeps user keys apart from address keys in the same limiter.
    const QString client =
        caller ? QStringLiteral("user ") + caller->userId() : RateLimiter::clientAt(request.remoteAddress());
    // The turn is spent before the size and content checks, so oversized or invalid pings also
    // count against the client.
    if (!m_pings.take(client)) {
        throw HttpError(HttpError::StatusCode::TooManyRequests,
                        QStringLiteral("Too many feature-usage pings; try again later"),
                        QStringLiteral("rate_limited"));
    }
    // Measured on the raw bytes before parsing, so a large body is refused without being parsed.
    if (request.body().size() > kMaximumPingBytes) {
        throw HttpError(HttpError::StatusCode::PayloadTooLarge,
                        QStringLiteral("A feature-usage ping may have at most %1 bytes").arg(kMaximumPingBytes),
                        QStringLiteral("payload_too_large"));
    }
    ValidationErrors errors;
    JsonBody body(request, errors);
    const auto feature = body.text(QStringLiteral("feature"), Echo::Value);
    const auto additionalData = body.optionalObject(QStringLiteral("additional_data"));
    if (feature && !kFeatures.contains(*feature)) {
        errors.add(QStringLiteral("enum"), {QStringLiteral("body"), QStringLiteral("feature")},
                   QStringLiteral("Input should be one of the feature-usage events"), *feature);
    }
    // Too many entries is one error for the whole dictionary, and each entry is still checked, so
    // one reply can list both kinds of error.
    if (additionalData) {
        const QJsonArray here{QStringLiteral("body"), QStringLiteral("additional_data")};
        if (additionalData->size() > kMaximumPingEntries) {
            errors.add(QStringLiteral("too_long"), here,
                       QStringLiteral("Dictionary should have at most %1 items").arg(kMaximumPingEntries));
        }
        for (auto entry = additionalData->constBegin(); entry != additionalData->constEnd(); ++entry) {
            const QJsonArray at{here.at(0), here.at(1), entry.key()};
            // Non-string values are reported with the value. Lengths count QString units: a key or
            // value of 257 characters gets "string_too_long" at body, additional_data, key.
            if (!entry.value().isString())
                errors.add(QStringLiteral("string_type"), at, QStringLiteral("Input should be a valid string"),
                           entry.value());
            else if (entry.key().size() > kMaximumPingTextLength
                     || entry.value().toString().size() > kMaximumPingTextLength)
                errors.add(
                    QStringLiteral("string_too_long"), at,
                    QStringLiteral("Keys and values should have at most %1 characters").arg(kMaximumPingTextLength));
        }
    }
    errors.throwIfAny();
    // feature is set here because throwIfAny has thrown for a missing one.
    m_onboarding.recordPing(*feature, additionalData);
    return QHttpServerResponse(QHttpServerResponse::StatusCode::NoContent);
}

void OnboardingEndpoints::requireUnregistered(const std::optional<QString> &domain) const
{
    // With no domain, there is nothing to check and the call passes.
    if (domain && m_domains.isRegistered(*domain)) {
        throw HttpError(HttpError::StatusCode::Conflict,
                        QStringLiteral("A company with the domain %1 is already registered").arg(*domain),
                        QStringLiteral("domain_taken"));
    }
}
