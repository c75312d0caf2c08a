#include "app/hand_over.h"

#include "core/bundle_identifier.h"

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
