#pragma once

#include <QHostAddress>

// Which addresses the backend's page fetches may reach. A web item's page is fetched by this
// machine, so a page that leads to this machine or its network (by its name, a redirect or a
// name that resolves there) would let a user read what only this machine may: only public
// addresses are reached, unless the backend is told to allow every address (its tests' page
// server listens on loopback).
class FetchTargets
{
public:
    explicit FetchTargets(bool allowPrivate = false)
        : m_allowPrivate(allowPrivate)
    {
    }

    bool allows(const QHostAddress &address) const { return m_allowPrivate || isPublic(address); }

    // Not loopback, link-local, private, shared, multicast, reserved or unspecified (IPv4 and
    // IPv6, IPv4 inside IPv6 included).
    static bool isPublic(const QHostAddress &address);

private:
    bool m_allowPrivate;
};
