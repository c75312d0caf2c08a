// The program a user and the desktop start as "verbalo". When Verbalo already runs, a start is
// almost always the browser handing over a sign-in callback: this hands the addresses to the
// running instance and ends before any library of the app is loaded. Otherwise it becomes the
// app itself (verbalo-app, which decides again, with its lock, whether it is the instance).
#include "app/hand_over.h"
#include "app/local_socket_client.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Where the app lies from this program's folder: beside it in the build, in libexec once installed.
const char *const kAppPaths[] = {"verbalo-app", VERBALO_LIBEXEC_FROM_BIN "/verbalo-app"};

// The addresses given on the command line: everything after the first "--".
std::vector<std::string> urlsFromArguments(int argc, char **argv)
{
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "--") == 0)
            return {argv + index + 1, argv + argc};
    }
    return {};
}

// Hands the addresses to an instance that listens already; false when none does (yet).
bool handedOverToRunningInstance(const std::vector<std::string> &urls)
{
    const auto runtimeDirectory = HandOver::runtimeDirectory();
    if (!runtimeDirectory)
        return false;
    const auto message = HandOver::message(urls);
    return message && sendToLocalSocket(HandOver::socketPath(*runtimeDirectory), *message, {});
}

std::string ownFolder()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return ".";
    const std::string self(path, std::size_t(length));
    return self.substr(0, self.rfind('/'));
}

} // namespace

int main(int argc, char *argv[])
{
    if (handedOverToRunningInstance(urlsFromArguments(argc, argv)))
        return 0;
    const std::string folder = ownFolder();
    int error = ENOENT;
    for (const char *relative : kAppPaths) {
        const std::string app = folder + '/' + relative;
        ::execv(app.c_str(), argv);
        if (errno != ENOENT)
            error = errno;
    }
    std::fprintf(stderr, "verbalo: cannot start verbalo-app from %s: %s\n", folder.c_str(), std::strerror(error));
    return 127;
}
