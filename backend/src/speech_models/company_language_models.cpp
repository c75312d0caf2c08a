#include "speech_models/company_language_models.h"

#include "speech_models/common_words.h"
#include "speech_models/domain_language_model.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cstdio>

#include <malloc.h>

CompanyLanguageModels::CompanyLanguageModels(TextSource texts, QString commonWordsDirectory)
    : m_texts(std::move(texts))
{
    m_rebuilds.setMaxThreadCount(kBuildThreads);
    // Reading the generic model's words and writing the dictionary take a few tenths of a
    // second: the backend serves meanwhile. The companies' builds wait for it.
    auto salesOnly = std::make_shared<std::promise<std::shared_ptr<const DomainLanguageModel>>>();
    m_salesOnly = salesOnly->get_future().share();
    m_rebuilds.start([this, salesOnly, commonWordsDirectory] {
        try {
            salesOnly->set_value(buildSalesOnly(commonWordsDirectory));
        } catch (...) {
            salesOnly->set_exception(std::current_exception());
        }
    });
}

CompanyLanguageModels::~CompanyLanguageModels()
{
    m_stop.request_stop();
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
    {
        const QMutexLocker lock(&m_mutex);
        const auto company = m_companies.constFind(companyId);
        if (company != m_companies.constEnd() && company->model)
            return company->model;
    }
    return m_salesOnly.get();
}

void CompanyLanguageModels::refresh(const QString &companyId)
{
    if (companyId.isEmpty() || !m_texts)
        return;
    const QMutexLocker lock(&m_mutex);
    Company &company = m_companies[companyId];
    company.lastAsked = ++m_asked;
    if (company.building) {
        company.again = true;
        return;
    }
    company.building = true;
    m_rebuilds.start([this, companyId] { rebuild(companyId); });
}

void CompanyLanguageModels::waitForRebuilds()
{
    m_rebuilds.waitForDone();
}

std::shared_ptr<const DomainLanguageModel> CompanyLanguageModels::buildSalesOnly(const QString &commonWordsDirectory)
{
    if (!commonWordsDirectory.isEmpty()) {
        try {
            m_common = CommonWords::load(commonWordsDirectory);
        } catch (const std::exception &error) {
            // Streams then fail to load the model themselves, each with its own close.
            std::fprintf(stderr, "%s\n", error.what());
        }
    }
    return DomainLanguageModel::build({}, m_common ? &*m_common : nullptr);
}

void CompanyLanguageModels::rebuild(const QString &companyId)
{
    QByteArray previousHash;
    {
        // A change made from now on is seen by the next build.
        const QMutexLocker lock(&m_mutex);
        Company &company = m_companies[companyId];
        company.again = false;
        previousHash = company.textHash;
    }
    Company built;
    try {
        m_salesOnly.wait(); // reads the common words
        const QStringList texts = m_texts(companyId);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QString &text : texts) {
            hash.addData(text.toUtf8());
            hash.addData(QByteArrayView("\0", 1));
        }
        built.textHash = hash.result();
        if (built.textHash != previousHash)
            built.model = DomainLanguageModel::build(texts, m_common ? &*m_common : nullptr, m_stop.get_token());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Company language model not rebuilt: %s\n", error.what());
    }
    // Counting the text's n-grams took tens of megabytes, freed by now.
    bool heldMemoryFreed = built.model != nullptr;
    {
        std::vector<std::shared_ptr<const DomainLanguageModel>> forgotten; // freed after the mutex is let go
        const QMutexLocker lock(&m_mutex);
        Company &company = m_companies[companyId];
        if (built.model) {
            company.textHash = built.textHash;
            company.model = std::move(built.model);
        }
        // Asked for again meanwhile: behind the companies waiting.
        if (company.again && !m_stop.stop_requested())
            m_rebuilds.start([this, companyId] { rebuild(companyId); });
        else
            company.building = false;
        forgotten = forgetIdleBeyondKept();
        heldMemoryFreed = heldMemoryFreed || !forgotten.empty();
    }
    // The allocator would keep what a build or a forgotten model freed in its heaps, each build
    // thread's as much as its largest build took: given back. A build that found the text
    // unchanged freed nothing worth it.
    if (heldMemoryFreed)
        ::malloc_trim(0);
}

std::vector<std::shared_ptr<const DomainLanguageModel>> CompanyLanguageModels::forgetIdleBeyondKept()
{
    // A model held by a stream (or a decoder kept for its next ones) is shared beyond this map.
    const auto isIdle = [](const Company &company) { return !company.building && company.model.use_count() <= 1; };
    std::vector<std::pair<quint64, QString>> idle;
    for (auto company = m_companies.cbegin(); company != m_companies.cend(); ++company) {
        if (isIdle(company.value()))
            idle.emplace_back(company->lastAsked, company.key());
    }
    std::vector<std::shared_ptr<const DomainLanguageModel>> forgotten;
    if (idle.size() <= size_t(kIdleModelsKept))
        return forgotten;
    const auto firstKept = idle.begin() + qsizetype(idle.size() - size_t(kIdleModelsKept));
    std::nth_element(idle.begin(), firstKept, idle.end());
    for (auto company = idle.begin(); company != firstKept; ++company)
        forgotten.push_back(m_companies.take(company->second).model);
    return forgotten;
}
