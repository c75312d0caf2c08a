#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include <sys/un.h>

// The sending side of a Unix socket file, in plain C++ and system calls: it runs in the small
// program that starts Verbalo, before any library of the app is loaded.

inline constexpr std::size_t kSocketAddressCapacity = sizeof(sockaddr_un::sun_path);

// A path to a socket file that fits in a socket address (107 bytes): the path itself when it is
// short enough, otherwise the same file reached through a descriptor of its directory, which
// this object holds open for as long as it lives.
class ReachableSocketPath
{
public:
    explicit ReachableSocketPath(const std::string &path);
    ~ReachableSocketPath();
    ReachableSocketPath(const ReachableSocketPath &) = delete;
    ReachableSocketPath &operator=(const ReachableSocketPath &) = delete;

    // Empty when the directory cannot be opened.
    const std::string &path() const { return m_path; }
    // The address of path(); call only when path() is not empty.
    sockaddr_un address() const;

private:
    int m_directory = -1;
    std::string m_path;
};

// Sends `message` to whatever process of this user listens on the socket file at `path` and
// closes the connection (a listener of another user gets nothing). Tries again while nothing
// listens there yet, until the deadline; a deadline already past tries once.
bool sendToLocalSocket(const std::string &path, std::string_view message,
                       std::chrono::steady_clock::time_point deadline);
