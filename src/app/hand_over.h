#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How a later start hands its addresses (the browser's sign-in callback) to the running Verbalo:
// each on a line of its own, over the local socket in the user's runtime directory. Plain C++:
// the small program that starts Verbalo uses it before any library of the app is loaded.
namespace HandOver {

// The longest message a later start may send.
inline constexpr std::size_t kMaxMessageBytes = 64 * 1024;

// The folder that holds the instance's lock and socket: the user's runtime directory
// (XDG_RUNTIME_DIR) or, where the session sets none (a console login without a session manager,
// su, cron), a folder of this user's alone in the temporary directory, made when missing. None
// when that folder cannot be made or is not this user's alone.
std::optional<std::string> runtimeDirectory();
// The socket file the running instance listens on.
std::string socketPath(std::string_view runtimeDirectory);
// The addresses as one message; none when it would be longer than kMaxMessageBytes.
std::optional<std::string> message(const std::vector<std::string> &urls);

} // namespace HandOver
