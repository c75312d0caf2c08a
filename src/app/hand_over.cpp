#include "app/hand_over.h"

#include "core/bundle_identifier.h"

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

std::optional<std::string> HandOver::runtimeDirectory()
{
    const char *session = std::getenv("XDG_RUNTIME_DIR");
    if (session != nullptr && session[0] == '/')
        return std::string(session);
    const char *temporary = std::getenv("TMPDIR");
    const std::string folder = std::string(temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp")
        + "/verbalo-runtime-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    // Another user may have made it first, or a link in its place: only a folder that nobody
    // else can open holds the socket, as the session's runtime directory does.
    struct stat info
    {
    };
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()
        || (info.st_mode & 077) != 0)
        return std::nullopt;
    return folder;
}

std::string HandOver::socketPath(std::string_view runtimeDirectory)
{
    return std::string(runtimeDirectory) + '/' + AppIdentity::kBundleIdentifier + ".socket";
}

std::optional<std::string> HandOver::message(const std::vector<std::string> &urls)
{
    std::string message;
    for (const std::string &url : urls) {
        message += url;
        message += '\n';
        if (message.size() > kMaxMessageBytes)
            return std::nullopt;
    }
    return message;
}
