#pragma once

#include "http/rate_limiter.h"

#include <QHttpServerResponse>

class Authenticator;
class Clock;
class CompanyDomains;
class OnboardingStore;
class Router;
class UserDirectory;

// Onboarding: a company of the user's own, a demo workspace, moving a demo user to a company
// of their own, and feature-usage pings (the one endpoint that needs no sign-in, so each client
// may send only so many: kPingsPerSecond, kPingBurst at once, 429 beyond; a ping with a valid
// access token counts against its user, any other against its address).
class OnboardingEndpoints
{
public:
    // The largest ping body accepted: it comes without sign-in, so it is kept small.
    static constexpr qsizetype kMaximumPingBytes = 4096;
    static constexpr qsizetype kMaximumPingEntries = 20;
    static constexpr qsizetype kMaximumPingTextLength = 256;
    static constexpr double kPingsPerSecond = 2;
    static constexpr int kPingBurst = 20;

    OnboardingEndpoints(const OnboardingStore &onboarding, const UserDirectory &users, const CompanyDomains &domains,
                        const Authenticator &authenticator, const Clock &clock);

    void addRoutes(Router &router) const;

private:
    QHttpServerResponse registerCompany(const QHttpServerRequest &request) const;
    QHttpServerResponse createDemoSandbox(const QHttpServerRequest &request) const;
    QHttpServerResponse createCompanyAndConnectUser(const QHttpServerRequest &request) const;
    QHttpServerResponse featureUsagePing(const QHttpServerRequest &request) const;

    // 409 unless the domain is free for a new company to register.
    void requireUnregistered(const std::optional<QString> &domain) const;

    const OnboardingStore &m_onboarding;
    const UserDirectory &m_users;
    const CompanyDomains &m_domains;
    const Authenticator &m_authenticator;
    mutable RateLimiter m_pings;
};
