#pragma once

#include <QString>
#include <QtGlobal>

// The paths a test needs, from the environment that CTest gives every test
// (VERBALO_TEST_ENVIRONMENT in cmake/VerbaloTests.cmake). Without it (a test run by hand outside
// CTest) the test ends at once, naming the missing variable.
namespace TestPaths {

inline QString fromEnvironment(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        qFatal("%s is not set: run the test through ctest (bash scripts/test.sh)", name);
    return value;
}

// The source tree.
inline QString sourceDir()
{
    return fromEnvironment("VERBALO_SOURCE_DIR");
}

// tests/fixtures of the source tree.
inline QString fixturesDir()
{
    return fromEnvironment("VERBALO_FIXTURES_DIR");
}

inline QString backendExecutable()
{
    return fromEnvironment("VERBALO_BACKEND_EXECUTABLE");
}

inline QString appExecutable()
{
    return fromEnvironment("VERBALO_APP_EXECUTABLE");
}

// The tool that writes the app's icons into a hicolor theme.
inline QString appIconsExecutable()
{
    return fromEnvironment("VERBALO_APP_ICONS_EXECUTABLE");
}

// The helper client of the window tests, which opens windows of any class and title.
inline QString x11TestClient()
{
    return fromEnvironment("VERBALO_X11_TEST_CLIENT");
}

} // namespace TestPaths
