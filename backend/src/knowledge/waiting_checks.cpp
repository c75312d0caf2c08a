/*
 * Counts each company's PDF uploads that wait for their check, and their bytes, in a hash that
 * Places reach through a weak pointer. enter() reserves the bytes in the shared BodyBudget and
 * adds to the count, or throws and changes nothing. Place::leave(), or the Place's destructor,
 * undoes both once.
 */
#include "knowledge/waiting_checks.h"

#include "accounts/authenticator.h"
#include "wire/http_error.h"

WaitingChecks::Place::Place(std::weak_ptr<Companies> companies, std::shared_ptr<BodyBudget> bodies,
                            QString companyId, qint64 bytes)
    : m_companies(std::move(companies))
    , m_bodies(std::move(bodies))
    , m_companyId(std::move(companyId))
    , m_bytes(bytes)
{
}

void WaitingChecks::Place::leave()
{
    // m_left makes a second call, such as the destructor's after an explicit leave(), do nothing.
    if (m_left)
        return;
    m_left = true;
    // The budget is released before the hash is looked up, so it is given back even when the
    // WaitingChecks has gone.
    m_bodies->release(Authenticator::turnsOfCompany(m_companyId), {m_bytes, false});
    // If the WaitingChecks was destroyed first, the lock yields null and the counts are skipped.
    const auto companies = m_companies.lock();
    if (!companies)
        return;
    const auto company = companies->find(m_companyId);
    if (company == companies->end())
        return;
    company->bytes -= m_bytes;
    // The entry is erased at zero, so value() in enter() and bytesOf() sees the default count and
    // bytes of 0.
    if (--company->count == 0)
        companies->erase(company);
}

WaitingChecks::WaitingChecks(std::shared_ptr<BodyBudget> bodies)
    : m_bodies(std::move(bodies))
{
}

std::shared_ptr<WaitingChecks::Place> WaitingChecks::enter(const QString &companyId, qint64 bytes) const
{
    // value() does not insert an entry. With kPerCompany at 4, the fifth waiting file is refused.
    if (m_companies->value(companyId).count >= kPerCompany) {
        throw HttpError::described(HttpError::StatusCode::ServiceUnavailable,
                                   QStringLiteral("%1 of the company's PDF files are being checked already; try "
                                                  "again once they are stored")
                                       .arg(kPerCompany),
                                   QStringLiteral("busy"));
    }
    // The reservation comes before the counts change, so a refused reservation leaves them
    // untouched.
    if (!m_bodies->reserve(Authenticator::turnsOfCompany(companyId), {bytes, false})) {
        throw HttpError::described(HttpError::StatusCode::ServiceUnavailable,
                                   QStringLiteral("Too much is being uploaded at once; try again shortly"),
                                   QStringLiteral("busy"));
    }
    Company &company = (*m_companies)[companyId];
    ++company.count;
    company.bytes += bytes;
    return std::make_shared<Place>(m_companies, m_bodies, companyId, bytes);
}

qint64 WaitingChecks::bytesOf(const QString &companyId) const
{
    return m_companies->value(companyId).bytes;
}
