#pragma once

#include <QByteArray>
#include <QString>

// Random credentials and the one-way transforms that let the backend keep none of them in clear.
class Secrets
{
public:
    // 32 random bytes from the system's secure generator, base64url without padding.
    static QString randomToken();
    // The SHA-256 of the text's UTF-8 bytes, in lower-case hexadecimal: how tokens and codes are stored.
    static QString hash(const QString &text);
    // The PKCE S256 challenge of a code verifier: base64url (no padding) of SHA-256 of its bytes.
    static QString s256Challenge(const QString &verifier);
};
