#include "support/test_backend.h"

TestBackend::TestBackend(const ConnectionLimits &limits)
    : m_clock(QDateTime::currentDateTimeUtc())
{
    BackendOptions options;
    options.port = 0;
    options.dataDirectory = m_directory.path();
    options.limits = limits;
    m_backend = std::make_unique<Backend>(options, m_clock);
    m_http = std::make_unique<HttpClient>(m_backend->address());
    m_signIn = std::make_unique<SignInDriver>(*m_http);
}

QString TestBackend::databaseFile() const
{
    return m_directory.filePath(QStringLiteral("verbalo-backend.sqlite"));
}

void TestBackend::letTimePass(qint64 milliseconds)
{
    m_clock.advance(milliseconds);
    m_backend->closeExpiredConnections();
}
