/*
 * Fills buffers from the kernel's getrandom(2), looping until every requested byte is in.
 */
#include "platform/random/secure_random.h"

#include "core/shared_instance.h"

#include <sys/random.h>

#include <cerrno>

SecureRandom *SecureRandom::shared()
{
    return &SharedInstance<SecureRandom>::get();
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
        // A signal interrupted the call, so it is tried again.
        if (got < 0 && errno == EINTR)
            continue;
        // Any other failure, or a read of zero bytes, throws rather than return a short buffer.
        if (got <= 0)
            throw SecureRandomError();
        filled += got;
    }
    return buffer;
}
