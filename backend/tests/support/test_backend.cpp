/*
 * Starts a Backend in this process on a port the system picks, keeping the data directory and fake
 * clock for the whole life of the TestBackend so that a restart finds the same database and the
 * same time. start builds the options, lets the stored configure function change them, then
 * creates the backend, an HTTP client for its address and a sign-in driver over that client.
 */
#include "support/test_backend.h"

#include "support/test_paths.h"

// The fake clock begins at the real current UTC time, and the backend starts at once.
TestBackend::TestBackend(std::function<void(BackendOptions &)> configure)
    : m_clock(QDateTime::currentDateTimeUtc())
    , m_configure(std::move(configure))
{
    start();
}

TestBackend::TestBackend(const ConnectionLimits &limits)
    : TestBackend([limits](BackendOptions &options) { options.limits = limits; })
{
}

void TestBackend::restart()
{
    // Torn down in reverse order of creation: the sign-in driver was built over the HTTP client,
    // which talks to the backend.
    m_signIn.reset();
    m_http.reset();
    m_backend.reset();
    start();
}

void TestBackend::start()
{
    BackendOptions options;
    // Port 0 lets the system choose a free port; port() reads the chosen one back from address().
    options.port = 0;
    options.dataDirectory = m_directory.path();
    options.documentReading.program = TestPaths::backendExecutable();
    options.allowPrivateFetchTargets = true; // the tests' page server listens on loopback
    if (m_configure)
        m_configure(options);
    m_backend = std::make_unique<Backend>(options, m_clock);
    m_http = std::make_unique<HttpClient>(m_backend->address());
    m_signIn = std::make_unique<SignInDriver>(*m_http);
}

QString TestBackend::databaseFile() const
{
    // Lives in the temporary directory, so it is removed together with this TestBackend.
    return m_directory.filePath(QStringLiteral("verbalo-backend.sqlite"));
}

void TestBackend::letTimePass(qint64 milliseconds)
{
    // The clock moves first so that the expiry check sees the new time.
    m_clock.advance(milliseconds);
    m_backend->closeExpiredConnections();
}
