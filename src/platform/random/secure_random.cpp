#include "platform/random/secure_random.h"

#include <sys/random.h>

#include <cerrno>

namespace {
SecureRandom *g_sharedSource = nullptr;
}

SecureRandom *SecureRandom::shared()
{
    if (!g_sharedSource) {
        static SystemSecureRandom systemSource;
        g_sharedSource = &systemSource;
    }
    return g_sharedSource;
}

void SecureRandom::setShared(SecureRandom *source)
{
    g_sharedSource = source;
}

QString SecureRandomError::description() const
{
    return QStringLiteral("The system's secure random source is not available");
}

QByteArray SystemSecureRandom::bytes(int count)
{
    QByteArray buffer(count, '\0');
    qsizetype filled = 0;
    while (filled < count) {
        const ssize_t got = getrandom(buffer.data() + filled, size_t(count - filled), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            throw SecureRandomError();
        filled += got;
    }
    return buffer;
}
