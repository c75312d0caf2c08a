/*
 * Wraps Qt's system random generator and SHA-256 to make tokens, stored hashes and PKCE
 * challenges. Tokens and challenges use base64url without padding, so they sit in URLs unchanged.
 */
#include "accounts/secrets.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <array>

namespace {

constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray sha256(const QString &text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
}

} // namespace

QString Secrets::randomToken()
{
    // Eight 32-bit words are 32 bytes, which encode to 43 characters.
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char *>(words.data()), sizeof(words));
    return QString::fromLatin1(bytes.toBase64(kBase64Url));
}

QString Secrets::hash(const QString &text)
{
    return QString::fromLatin1(sha256(text).toHex());
}

QString Secrets::s256Challenge(const QString &verifier)
{
    return QString::fromLatin1(sha256(verifier).toBase64(kBase64Url));
}
