#include "company_language_models.h"

#include "common_words.h"
#include "domain_language_model.h"

#include <QCryptographicHash>

#include <cstdio>

CompanyLanguageModels::CompanyLanguageModels(TextSource texts, QString commonWordsDirectory)
    : m_texts(std::move(texts))
{
    m_rebuilds.setMaxThreadCount(1);
    // Reading the generic model's words and writing the dictionary take a few tenths of a
    // second: the backend serves meanwhile. The one thread runs it before any rebuild.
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
        const auto built = m_built.constFind(companyId);
        if (built != m_built.constEnd())
            return built->model;
    }
    return m_salesOnly.get();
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
        Built built{textHash, DomainLanguageModel::build(texts, m_common ? &*m_common : nullptr)};
        const QMutexLocker lock(&m_mutex);
        m_built.insert(companyId, std::move(built));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Company language model not rebuilt: %s\n", error.what());
    }
}
