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

// The socket file the running instance listens on.
std::string socketPath(std::string_view runtimeDirectory);
// The addresses as one message; none when it would be longer than kMaxMessageBytes.
std::optional<std::string> message(const std::vector<std::string> &urls);

} // namespace HandOver
