#include "support/test_backend.h"

TestBackend::TestBackend(const StreamOptions &stream)
    : m_clock(QDateTime::currentDateTimeUtc())
{
    BackendOptions options;
    options.port = 0;
    options.stream = stream;
    options.dataDirectory = m_directory.path();
    m_backend = std::make_unique<Backend>(options, m_clock);
    m_http = std::make_unique<HttpClient>(m_backend->address());
    m_signIn = std::make_unique<SignInDriver>(*m_http);
}
