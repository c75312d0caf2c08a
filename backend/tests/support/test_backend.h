#pragma once

#include "support/http_client.h"
#include "support/sign_in_driver.h"

#include "backend.h"
#include "clock.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

// The backend in this process on a free loopback port, with a fresh seeded database in a
// temporary directory and a fake clock that the test moves.
class TestBackend
{
public:
    static constexpr auto kAdmin = "alex.morgan@northwind-analytics.example";
    static constexpr auto kPlainUser = "sam.taylor@northwind-analytics.example";
    static constexpr auto kEnterpriseAdmin = "dana.reed@globex-industrial.example";

    // configure may change the options beyond the port and the data directory.
    explicit TestBackend(std::function<void(BackendOptions &)> configure = {});
    // A backend with these connection limits.
    explicit TestBackend(const ConnectionLimits &limits);

    Backend &backend() { return *m_backend; }
    FakeClock &clock() { return m_clock; }
    HttpClient &http() { return *m_http; }
    SignInDriver &signIn() { return *m_signIn; }
    // The directory of the database file.
    QString dataDirectory() const { return m_directory.path(); }

    // Stops the backend and starts it again on the same data, on a new port, as a new run of
    // the program would (tokens issued before stay valid).
    void restart();

    quint16 port() const { return quint16(m_backend->address().port()); }
    // The SQLite file, for a second connection of the test's own.
    QString databaseFile() const;
    // Moves the clock on, then does what the backend's timer does every second: closes the
    // connections whose time is up.
    void letTimePass(qint64 milliseconds);

private:
    void start();

    QTemporaryDir m_directory;
    FakeClock m_clock;
    std::function<void(BackendOptions &)> m_configure;
    std::unique_ptr<Backend> m_backend;
    std::unique_ptr<HttpClient> m_http;
    std::unique_ptr<SignInDriver> m_signIn;
};
