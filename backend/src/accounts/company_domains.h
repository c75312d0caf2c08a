#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class Database;

// A company's web domains: the ones it registered (each registered by one company only), the
// ones a demo workspace plays, and the domains of its users' e-mail addresses. An address at
// one of them, or at a subdomain of one, is internal; every other address is external.
class CompanyDomains
{
public:
    explicit CompanyDomains(const Database &database);

    // The host name that a typed domain or web address names, in lower case and without a
    // leading "www." label ("https://WWW.Acme.example:8443/about" gives "acme.example"); none
    // when it names no valid host name with at least two labels.
    static std::optional<QString> normalised(const QString &text);
    // The lower-case domain of an e-mail address; empty when the text is no address.
    static QString ofEmail(const QString &email);
    // Whether a domain is one of the given domains or a subdomain of one.
    static bool isWithin(const QString &domain, const QStringList &domains);

    // The company's own domains, sorted.
    QStringList of(const QString &companyId) const;
    bool isRegistered(const QString &domain) const;
    // Adds a domain to the company; registered domains are unique among all companies.
    void add(const QString &companyId, const QString &domain, bool registered) const;

private:
    const Database &m_database;
};
