#pragma once

#include "core/error.h"

#include <QByteArray>

// The system's cryptographically secure random source.
class SecureRandom
{
public:
    virtual ~SecureRandom() = default;

    // `count` random bytes; throws SecureRandomError when the source fails.
    virtual QByteArray bytes(int count) = 0;

    // The registered source: the kernel's in the app.
    static SecureRandom *shared();
};

class SecureRandomError final : public Error
{
public:
    QString description() const override;
};

// getrandom(2): blocks only until the kernel's pool is first seeded.
class SystemSecureRandom final : public SecureRandom
{
public:
    QByteArray bytes(int count) override;
};
