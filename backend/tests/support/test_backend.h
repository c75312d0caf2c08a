#pragma once

#include "support/http_client.h"
#include "support/sign_in_driver.h"

#include "backend.h"
#include "clock.h"

#include <QTemporaryDir>

#include <memory>

// The backend in this process on a free loopback port, with a fresh seeded database in a
// temporary directory and a fake clock that the test moves.
class TestBackend
{
public:
    static constexpr auto kAdmin = "alex.morgan@northwind-analytics.example";
    static constexpr auto kPlainUser = "sam.taylor@northwind-analytics.example";
    static constexpr auto kEnterpriseAdmin = "dana.reed@globex-industrial.example";

    explicit TestBackend(const StreamOptions &stream = {});

    Backend &backend() { return *m_backend; }
    FakeClock &clock() { return m_clock; }
    HttpClient &http() { return *m_http; }
    SignInDriver &signIn() { return *m_signIn; }

private:
    QTemporaryDir m_directory;
    FakeClock m_clock;
    std::unique_ptr<Backend> m_backend;
    std::unique_ptr<HttpClient> m_http;
    std::unique_ptr<SignInDriver> m_signIn;
};
