/*
 * Normalises typed domains, takes domains from e-mail addresses and tests subdomain membership
 * with static helpers that need no database. The instance methods read and write a company's
 * domain rows. The list from of merges stored domains with the e-mail domains of the company's
 * users, in lower case, ready for isWithin.
 */
#include "accounts/company_domains.h"

#include "storage/database.h"

#include <QRegularExpression>
#include <QUrl>

CompanyDomains::CompanyDomains(const Database &database)
    : m_database(database)
{
}

std::optional<QString> CompanyDomains::normalised(const QString &text)
{
    // At most 253 characters in all, labels of 1 to 63 characters starting and ending with a
    // letter or digit, and at least one dot, so a single label such as "localhost" fails.
    static const QRegularExpression kHostName(QStringLiteral(
        "^(?=.{1,253}$)[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?(?:\\.[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?)+$"));
    static const QRegularExpression kScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    const QString trimmed = text.trimmed();
    const QString address = kScheme.match(trimmed).hasMatch() ? trimmed : QStringLiteral("https://") + trimmed;
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.startsWith(QLatin1String("www.")))
        host = host.mid(4);
    if (!kHostName.match(host).hasMatch())
        return std::nullopt;
    return host;
}

QString CompanyDomains::ofEmail(const QString &email)
{
    const qsizetype at = email.lastIndexOf(QLatin1Char('@'));
    if (at <= 0 || at == email.size() - 1)
        return {};
    return email.mid(at + 1).trimmed().toLower();
}

bool CompanyDomains::isWithin(const QString &domain, const QStringList &domains)
{
    const QString lower = domain.toLower();
    for (const QString &own : domains) {
        // The listed domains are compared as given: "mail.acme.example" is within "acme.example",
        // but "notacme.example" is not, because the dot is required.
        if (lower == own || lower.endsWith(QLatin1Char('.') + own))
            return true;
    }
    return false;
}

QStringList CompanyDomains::of(const QString &companyId) const
{
    // UNION drops duplicates between the two sources, and ORDER BY 1 sorts on the lower-cased
    // domain.
    QSqlQuery query = m_database.run(
        QStringLiteral("SELECT lower(domain) FROM company_domains WHERE company_id = ? "
                       "UNION SELECT lower(substr(email, instr(email, '@') + 1)) FROM users "
                       "WHERE company_id = ? AND instr(email, '@') > 0 ORDER BY 1"),
        {companyId, companyId});
    QStringList domains;
    while (query.next())
        domains.append(query.value(0).toString());
    return domains;
}

bool CompanyDomains::isRegistered(const QString &domain) const
{
    // Only rows marked registered count; an unregistered row for the same domain does not.
    return m_database
        .run(QStringLiteral("SELECT 1 FROM company_domains WHERE domain = ? AND registered = 1"), {domain})
        .next();
}

void CompanyDomains::add(const QString &companyId, const QString &domain, bool registered) const
{
    m_database.run(QStringLiteral("INSERT INTO company_domains (company_id, domain, registered) VALUES (?, ?, ?)"),
                   {companyId, domain, registered ? 1 : 0});
}
