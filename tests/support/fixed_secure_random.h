#pragma once

#include "platform/random/secure_random.h"

// A random source for tests: repeats a fixed byte pattern, or fails when told to.
class FixedSecureRandom final : public SecureRandom
{
public:
    explicit FixedSecureRandom(QByteArray pattern) : m_pattern(std::move(pattern)) {}

    QByteArray bytes(int count) override
    {
        if (m_failing)
            throw SecureRandomError();
        QByteArray result;
        while (result.size() < count)
            result.append(m_pattern);
        return result.left(count);
    }
    void setFailing(bool failing) { m_failing = failing; }

private:
    QByteArray m_pattern;
    bool m_failing = false;
};
