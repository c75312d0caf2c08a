#include "fetch_targets.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

bool isPublicIPv4(quint32 address)
{
    // Network and prefix length of the ranges that are not the public internet.
    static constexpr std::array<std::pair<quint32, int>, 14> kSpecial{{
        {0x00000000, 8},  // "this network"
        {0x0a000000, 8},  // private
        {0x64400000, 10}, // shared (carrier-grade NAT)
        {0x7f000000, 8},  // loopback
        {0xa9fe0000, 16}, // link-local
        {0xac100000, 12}, // private
        {0xc0000000, 24}, // protocol assignments
        {0xc0000200, 24}, // documentation
        {0xc0a80000, 16}, // private
        {0xc6120000, 15}, // benchmarking
        {0xc6336400, 24}, // documentation
        {0xcb007100, 24}, // documentation
        {0xe0000000, 4},  // multicast
        {0xf0000000, 4},  // reserved, broadcast
    }};
    for (const auto &[network, prefix] : kSpecial) {
        const quint32 mask = ~quint32(0) << (32 - prefix);
        if ((address & mask) == network)
            return false;
    }
    return true;
}

} // namespace

bool FetchTargets::isPublic(const QHostAddress &address)
{
    bool mapped = false;
    const quint32 ipv4 = address.toIPv4Address(&mapped); // also an IPv4 address inside IPv6
    if (mapped)
        return isPublicIPv4(ipv4);
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return false;
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    const bool unspecifiedOrLoopback =
        std::all_of(bytes.c, bytes.c + 15, [](quint8 byte) { return byte == 0; }) && bytes.c[15] <= 1;
    const bool uniqueLocal = (bytes.c[0] & 0xfe) == 0xfc;                     // fc00::/7
    const bool linkLocal = bytes.c[0] == 0xfe && (bytes.c[1] & 0xc0) == 0x80; // fe80::/10
    const bool siteLocal = bytes.c[0] == 0xfe && (bytes.c[1] & 0xc0) == 0xc0; // fec0::/10
    const bool multicast = bytes.c[0] == 0xff;
    // 64:ff9b::/96 translates to IPv4 addresses: judged by the address it carries.
    const bool translated = bytes.c[0] == 0x00 && bytes.c[1] == 0x64 && bytes.c[2] == 0xff && bytes.c[3] == 0x9b
        && std::all_of(bytes.c + 4, bytes.c + 12, [](quint8 byte) { return byte == 0; });
    if (translated)
        return isPublicIPv4(quint32(bytes.c[12]) << 24 | quint32(bytes.c[13]) << 16 | quint32(bytes.c[14]) << 8
                            | bytes.c[15]);
    return !(unspecifiedOrLoopback || uniqueLocal || linkLocal || siteLocal || multicast);
}
