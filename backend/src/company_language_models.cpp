#include "company_language_models.h"

#include "domain_language_model.h"

#include <QCryptographicHash>

#include <cstdio>

CompanyLanguageModels::CompanyLanguageModels(TextSource texts, const CommonWords *common)
    : m_texts(std::move(texts))
    , m_common(common)
    , m_salesOnly(DomainLanguageModel::build({}, common))
{
    m_rebuilds.setMaxThreadCount(1);
}

CompanyLanguageModels::~CompanyLanguageModels()
{
    m_rebuilds.clear();
    m_rebuilds.waitForDone();
}

std::shared_ptr<const DomainLanguageModel> CompanyLanguageModels::model(const QString &companyId)
{
    refresh(companyId);
    return current(companyId);
}

std::shared_ptr<const DomainLanguageModel> CompanyLanguageModels::current(const QString &companyId)
{
    const QMutexLocker lock(&m_mutex);
    const auto built = m_built.constFind(companyId);
    return built != m_built.constEnd() ? built->model : m_salesOnly;
}

void CompanyLanguageModels::refresh(const QString &companyId)
{
    if (companyId.isEmpty() || !m_texts)
        return;
    const QMutexLocker lock(&m_mutex);
    if (!m_queued.contains(companyId)) {
        m_queued.insert(companyId);
        m_rebuilds.start([this, companyId] { rebuild(companyId); });
    }
}

void CompanyLanguageModels::waitForRebuilds()
{
    m_rebuilds.waitForDone();
}

void CompanyLanguageModels::rebuild(const QString &companyId)
{
    QByteArray previousHash;
    {
        // Off the queue before the text is read: a change made while this build runs is seen
        // by the next one.
        const QMutexLocker lock(&m_mutex);
        m_queued.remove(companyId);
        previousHash = m_built.value(companyId).textHash;
    }
    try {
        const QStringList texts = m_texts(companyId);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QString &text : texts) {
            hash.addData(text.toUtf8());
            hash.addData(QByteArrayView("\0", 1));
        }
        const QByteArray textHash = hash.result();
        if (textHash == previousHash)
            return;
        Built built{textHash, DomainLanguageModel::build(texts, m_common)};
        const QMutexLocker lock(&m_mutex);
        m_built.insert(companyId, std::move(built));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Company language model not rebuilt: %s\n", error.what());
    }
}
