/*
 * Checks a Host header value: splits off a bracketed IPv6 literal or a trailing port, refuses a
 * bad port or any space or control byte, then accepts "localhost" in any case, or a loopback
 * address (any address when so configured).
 */
#include "http/host_policy.h"

#include <QHostAddress>

#include <algorithm>

namespace {

bool isPort(QByteArrayView text)
{
    return !text.isEmpty() && text.size() <= 5 && std::all_of(text.begin(), text.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
}

} // namespace

HostPolicy::HostPolicy(bool acceptsAnyAddress)
    : m_acceptsAnyAddress(acceptsAnyAddress)
{
}

bool HostPolicy::accepts(QByteArrayView host) const
{
    QByteArrayView name = host;
    QByteArrayView port;
    if (host.startsWith('[')) {
        const qsizetype end = host.indexOf(']');
        if (end < 0)
            return false;
        name = host.sliced(1, end - 1);
        port = host.sliced(end + 1);
    } else if (const qsizetype colon = host.lastIndexOf(':'); colon >= 0) {
        name = host.first(colon);
        port = host.sliced(colon);
    }
    if (!port.isEmpty() && !(port.startsWith(':') && isPort(port.sliced(1))))
        return false;
    if (std::any_of(name.begin(), name.end(), [](char c) { return c <= ' ' || c == 0x7f; }))
        return false;
    if (QByteArray(name.data(), name.size()).compare("localhost", Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    if (name.isEmpty() || !address.setAddress(QString::fromLatin1(name)))
        return false;
    return m_acceptsAnyAddress || address.isLoopback();
}
