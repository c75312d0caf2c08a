#include "knowledge/waiting_checks.h"

#include "wire/http_error.h"

WaitingChecks::Place::Place(std::weak_ptr<Companies> companies, QString companyId, qint64 bytes)
    : m_companies(std::move(companies))
    , m_companyId(std::move(companyId))
    , m_bytes(bytes)
{
}

void WaitingChecks::Place::leave()
{
    if (m_left)
        return;
    m_left = true;
    const auto companies = m_companies.lock();
    if (!companies)
        return;
    const auto company = companies->find(m_companyId);
    if (company == companies->end())
        return;
    company->bytes -= m_bytes;
    if (--company->count == 0)
        companies->erase(company);
}

std::shared_ptr<WaitingChecks::Place> WaitingChecks::enter(const QString &companyId, qint64 bytes) const
{
    Company &company = (*m_companies)[companyId];
    if (company.count >= kPerCompany) {
        throw HttpError::described(HttpError::StatusCode::ServiceUnavailable,
                                   QStringLiteral("%1 of the company's PDF files are being checked already; try "
                                                  "again once they are stored")
                                       .arg(kPerCompany),
                                   QStringLiteral("busy"));
    }
    ++company.count;
    company.bytes += bytes;
    return std::make_shared<Place>(m_companies, companyId, bytes);
}

qint64 WaitingChecks::bytesOf(const QString &companyId) const
{
    return m_companies->value(companyId).bytes;
}
