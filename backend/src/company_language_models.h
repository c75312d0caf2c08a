#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <memory>

class DomainLanguageModel;

// The domain language model of each company whose users stream: the sales talk together with
// the company's own text (knowledge, meeting notes). model() answers at once with what has been
// built, the sales-only model until the company's own is ready, and has the company's text read
// again on a background thread, rebuilding the company's model when that text has changed. So a
// stream never waits for a model to be built, and the model follows the company's knowledge.
// Thread-safe.
class CompanyLanguageModels
{
public:
    // Reads a company's text; called on the background thread, may throw std::exception.
    using TextSource = std::function<QStringList(const QString &companyId)>;

    // Builds the sales-only model; throws std::runtime_error when it cannot. Without a text
    // source every company gets the sales-only model.
    explicit CompanyLanguageModels(TextSource texts = {});
    // Waits for the rebuild running.
    ~CompanyLanguageModels();
    CompanyLanguageModels(const CompanyLanguageModels &) = delete;
    CompanyLanguageModels &operator=(const CompanyLanguageModels &) = delete;

    // The newest model of the company (no company: the sales-only model).
    std::shared_ptr<const DomainLanguageModel> model(const QString &companyId);
    // Waits until the rebuilds asked for so far have finished.
    void waitForRebuilds();

private:
    struct Built
    {
        QByteArray textHash;
        std::shared_ptr<const DomainLanguageModel> model;
    };

    void rebuild(const QString &companyId);

    TextSource m_texts;
    std::shared_ptr<const DomainLanguageModel> m_salesOnly;
    QMutex m_mutex;
    QHash<QString, Built> m_built;
    QSet<QString> m_queued; // companies whose rebuild waits for the thread
    QThreadPool m_rebuilds; // one thread: a build takes a core for a while
};
