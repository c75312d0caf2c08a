#pragma once

#include <QByteArrayView>

// Which values of the Host header a request may carry. A page of another site whose name was
// pointed at this machine (DNS rebinding) sends its own name there, so names other than
// "localhost" are refused. Addresses are accepted when they are loopback ones, or any address
// when the backend was told to listen beyond loopback. An optional ":port" may follow.
class HostPolicy
{
public:
    explicit HostPolicy(bool acceptsAnyAddress = false);

    bool accepts(QByteArrayView host) const;

private:
    bool m_acceptsAnyAddress;
};
