/*
 * Delivers one message over a Unix socket to a listener of the same user, within a deadline.
 * sendToLocalSocket makes the path fit a socket address through ReachableSocketPath. It tries to
 * connect every 50 ms until something listens, checks the peer's user id, and then writes the
 * whole message with non-blocking sends.
 */
#include "app/local_socket_client.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// How long a sender waits before it tries a socket again that nobody listened on.
constexpr std::chrono::milliseconds kConnectRetryPause{50};

// This is poll's timeout. It is clamped to zero once the deadline has passed, because poll treats
// a negative timeout as waiting forever.
int remainingMilliseconds(Clock::time_point deadline)
{
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return int(std::max<std::chrono::milliseconds::rep>(0, remaining.count()));
}

// Whether the process at the other end of the connection runs as this user.
bool isOfThisUser(int connection)
{
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    return getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == getuid();
}

// Connects a non-blocking socket to the listener at `address`; -1 when nobody takes it.
int connectTo(const sockaddr_un &address)
{
    const int connection = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (connection >= 0 && ::connect(connection, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0)
        return connection;
    if (connection >= 0)
        ::close(connection);
    return -1;
}

bool writeAll(int connection, std::string_view message, Clock::time_point deadline)
{
    std::size_t written = 0;
    while (written < message.size()) {
        // MSG_NOSIGNAL turns a peer that has closed into an EPIPE error, instead of a SIGPIPE that
        // would end the process.
        const ssize_t sent = ::send(connection, message.data() + written, message.size() - written, MSG_NOSIGNAL);
        if (sent > 0) {
            written += std::size_t(sent);
            continue;
        }
        // When nothing was sent, or on EAGAIN or EINTR, the loop waits until the socket is
        // writable or the deadline passes.
        if (sent < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd writable{connection, POLLOUT, 0};
        if (Clock::now() >= deadline || ::poll(&writable, 1, remainingMilliseconds(deadline)) < 0)
            return false;
    }
    return true;
}

} // namespace

ReachableSocketPath::ReachableSocketPath(const std::string &path)
{
    if (path.size() < kSocketAddressCapacity) {
        m_path = path;
        return;
    }
    const std::size_t slash = path.rfind('/');
    // The directory part keeps at least one character, so "/name" opens "/". A path with no slash
    // opens ".", and because npos + 1 wraps to 0, the whole path is kept as the file name.
    const std::string directory = slash == std::string::npos ? std::string(".") : path.substr(0, std::max<std::size_t>(slash, 1));
    m_directory = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // The /proc entry of the open descriptor stands for the directory, so the path stays short
    // whatever the directory's length.
    if (m_directory >= 0)
        m_path = "/proc/self/fd/" + std::to_string(m_directory) + '/' + path.substr(slash + 1);
}

ReachableSocketPath::~ReachableSocketPath()
{
    if (m_directory >= 0)
        ::close(m_directory);
}

sockaddr_un ReachableSocketPath::address() const
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zero-initialised address supplies the terminating byte, since at most capacity - 1 bytes
    // are copied.
    std::memcpy(address.sun_path, m_path.data(), std::min(m_path.size(), kSocketAddressCapacity - 1));
    return address;
}

bool sendToLocalSocket(const std::string &path, std::string_view message, Clock::time_point deadline)
{
    const ReachableSocketPath reachable(path);
    if (reachable.path().empty() || reachable.path().size() >= kSocketAddressCapacity)
        return false;
    const sockaddr_un address = reachable.address();
    int connection = connectTo(address);
    while (connection < 0) {
        // Between attempts, poll with no descriptors acts as a sleep of 50 ms or of the time left,
        // whichever is shorter.
        if (Clock::now() >= deadline)
            return false;
        ::poll(nullptr, 0, std::min(int(kConnectRetryPause.count()), remainingMilliseconds(deadline)));
        connection = connectTo(address);
    }
    const bool sent = isOfThisUser(connection) && writeAll(connection, message, deadline);
    ::close(connection);
    return sent;
}
