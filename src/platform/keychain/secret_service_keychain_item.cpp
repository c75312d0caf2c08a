/*
 * Keeps one secret in the Secret Service through QtKeychain jobs, one job per operation. Each
 * operation builds a job on the service name, and run() keys it by the account, starts it, waits
 * and maps its error onto the KeychainItem statuses. Adding and updating first read the item and
 * write only when it is absent or present, so each takes two jobs in turn.
 */
#include "platform/keychain/secret_service_keychain_item.h"

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

namespace {

int statusOf(const QKeychain::Job &job)
{
    // QtKeychain's missing entry becomes kItemNotFound; every other error passes through as its
    // own number.
    switch (job.error()) {
    case QKeychain::NoError:
        return KeychainItem::kSuccess;
    case QKeychain::EntryNotFound:
        return KeychainItem::kItemNotFound;
    default:
        return int(job.error());
    }
}

template<typename Job>
using JobPointer = QScopedPointer<Job, QScopedPointerDeleteLater>;

// Starts the job on the item and waits for it to finish; the caller owns the job.
QCoro::Task<int> run(QKeychain::Job *job, QString account)
{
    job->setKey(account);
    // The job must outlive its finished signal: statusOf and read's binaryData look at it after
    // the wait, and JobPointer deletes it later.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    // A job that fails at once (no Secret Service) may finish inside start().
    const auto finished = std::make_shared<bool>(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [finished] { *finished = true; });
    job->start();
    if (!*finished)
        co_await qCoro(job, &QKeychain::Job::finished);
    co_return statusOf(*job);
}

} // namespace

SecretServiceKeychainItem::SecretServiceKeychainItem(QString service, QString account)
    : m_service(std::move(service))
    , m_account(std::move(account))
{
}

QCoro::Task<KeychainItem::ReadResult> SecretServiceKeychainItem::read()
{
    JobPointer<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(m_service));
    ReadResult result{co_await run(job.get(), m_account), std::nullopt};
    // A secret that is stored but empty reads as success with no data.
    if (result.status == kSuccess && !job->binaryData().isEmpty())
        result.data = job->binaryData();
    co_return result;
}

QCoro::Task<int> SecretServiceKeychainItem::add(QByteArray data)
{
    const ReadResult existing = co_await read();
    // Any successful read means the item exists, so nothing is written.
    if (existing.status == kSuccess)
        co_return kDuplicateItem;
    co_return co_await write(std::move(data));
}

QCoro::Task<int> SecretServiceKeychainItem::update(QByteArray data)
{
    const ReadResult existing = co_await read();
    // Updating a missing item answers kItemNotFound from the read and writes nothing.
    if (existing.status != kSuccess)
        co_return existing.status;
    co_return co_await write(std::move(data));
}

QCoro::Task<int> SecretServiceKeychainItem::remove()
{
    JobPointer<QKeychain::DeletePasswordJob> job(new QKeychain::DeletePasswordJob(m_service));
    co_return co_await run(job.get(), m_account);
}

QCoro::Task<int> SecretServiceKeychainItem::write(QByteArray data)
{
    JobPointer<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(m_service));
    job->setBinaryData(data);
    co_return co_await run(job.get(), m_account);
}
