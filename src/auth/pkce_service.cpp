/*
 * Builds the PKCE values of a sign-in. The verifier is secure random bytes and the challenge is
 * the SHA-256 of the verifier's UTF-8 text, both written as unpadded base64url. generateParameters
 * pairs the two with the method name.
 */
#include "auth/pkce_service.h"

#include "platform/random/secure_random.h"

#include <QCryptographicHash>

namespace {

QString base64Url(const QByteArray &bytes)
{
    // URL-safe base64 without '=' padding keeps the text usable in a query string; 32 bytes come
    // out as 43 characters, since 256 bits / 6 rounds up to 43.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

QString PKCEService::generateCodeVerifier()
{
    return base64Url(SecureRandom::shared()->bytes(kVerifierBytes));
}

QString PKCEService::generateCodeChallenge(const QString &verifier)
{
    return base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

PKCEParameters PKCEService::generateParameters()
{
    QString verifier = generateCodeVerifier();
    // The challenge has to be derived from this very verifier, so it is hashed from it here rather
    // than made apart.
    QString challenge = generateCodeChallenge(verifier);
    return PKCEParameters{std::move(verifier), std::move(challenge), QStringLiteral("S256")};
}
