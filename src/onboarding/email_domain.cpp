/*
 * Gets an address's domain and checks it against a fixed set of free-mail domains.
 */
#include "onboarding/email_domain.h"

#include <QStringList>

std::optional<QString> emailDomain(const QString &address)
{
    // "a@@b.com" gives "a" and "b.com" because empty pieces are dropped, so the domain is "b.com";
    // "a@b@c" gives three pieces and no domain.
    const QStringList pieces = address.split(QLatin1Char('@'), Qt::SkipEmptyParts);
    if (pieces.size() != 2)
        return std::nullopt;
    return pieces.at(1);
}

const QSet<QString> &personalEmailDomains()
{
    // Built once, on the first call.
    static const QSet<QString> domains{
        QStringLiteral("gmail.com"),   QStringLiteral("googlemail.com"), QStringLiteral("yahoo.com"),
        QStringLiteral("outlook.com"), QStringLiteral("hotmail.com"),    QStringLiteral("live.com"),
        QStringLiteral("msn.com"),     QStringLiteral("icloud.com"),     QStringLiteral("me.com"),
        QStringLiteral("aol.com"),     QStringLiteral("proton.me"),      QStringLiteral("protonmail.com"),
        QStringLiteral("gmx.com"),     QStringLiteral("mail.com"),
    };
    return domains;
}

bool isWorkEmailAddress(const QString &address)
{
    const std::optional<QString> domain = emailDomain(address);
    return domain && !personalEmailDomains().contains(domain->toLower());
}
