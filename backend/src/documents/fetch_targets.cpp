#include "documents/fetch_targets.h"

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

quint32 ipv4At(const Q_IPV6ADDR &bytes, int offset)
{
    return quint32(bytes.c[offset]) << 24 | quint32(bytes.c[offset + 1]) << 16 | quint32(bytes.c[offset + 2]) << 8
        | bytes.c[offset + 3];
}

bool zeroes(const Q_IPV6ADDR &bytes, int from, int to)
{
    return std::all_of(bytes.c + from, bytes.c + to, [](quint8 byte) { return byte == 0; });
}

// Whether the address is in a range of IPv6 that is not the public internet (besides those that
// carry an IPv4 address).
bool isSpecialIPv6(const Q_IPV6ADDR &bytes)
{
    // The range's first bytes (those beyond the prefix length are zero) and prefix length.
    struct Range
    {
        std::array<quint8, 8> network;
        int prefix;
    };
    static constexpr std::array<Range, 8> kSpecial{{
        {{0x00, 0x64, 0xff, 0x9b, 0x00, 0x01}, 48}, // NAT64 of a local network: its own translation
        {{0x01, 0x00}, 64},                         // discard-only
        {{0x20, 0x01, 0x0d, 0xb8}, 32},             // documentation
        {{0x3f, 0xff}, 20},                         // documentation
        {{0xfc}, 7},                                // unique local
        {{0xfe, 0x80}, 10},                         // link-local
        {{0xfe, 0xc0}, 10},                         // site-local
        {{0xff}, 8},                                // multicast
    }};
    return std::any_of(kSpecial.begin(), kSpecial.end(), [&bytes](const Range &range) {
        for (int bit = 0; bit < range.prefix; bit += 8) {
            const int bits = std::min(8, range.prefix - bit);
            const auto mask = quint8(0xff << (8 - bits));
            if ((bytes.c[bit / 8] & mask) != range.network[std::size_t(bit / 8)])
                return false;
        }
        return true;
    });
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
    // ::/96 (unspecified, loopback and the IPv4-compatible addresses, which nothing routes any more).
    if (zeroes(bytes, 0, 12))
        return false;
    // Addresses that carry an IPv4 address are judged by it: ::ffff:0:a.b.c.d (translated),
    // 2002:a.b.c.d::/48 (6to4) and 64:ff9b::a.b.c.d (NAT64).
    const bool translated = zeroes(bytes, 0, 8) && bytes.c[8] == 0xff && bytes.c[9] == 0xff && zeroes(bytes, 10, 12);
    const bool nat64 =
        bytes.c[0] == 0x00 && bytes.c[1] == 0x64 && bytes.c[2] == 0xff && bytes.c[3] == 0x9b && zeroes(bytes, 4, 12);
    if (translated || nat64)
        return isPublicIPv4(ipv4At(bytes, 12));
    if (bytes.c[0] == 0x20 && bytes.c[1] == 0x02)
        return isPublicIPv4(ipv4At(bytes, 2));
    return !isSpecialIPv6(bytes);
}
