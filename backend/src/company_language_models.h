#pragma once

#include "common_words.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <future>
#include <memory>
#include <optional>

class DomainLanguageModel;

// The domain language model of each company whose users stream: the sales talk together with
// the company's own text (knowledge, meeting notes). The company's text is read again on a
// background thread, and its model rebuilt when that text has changed, whenever its knowledge or
// notes are written (refresh()) and whenever one of its streams starts (model()). Both answer at
// once: a stream gets what has been built, the sales-only model until the company's own is
// ready, and never waits for a model to be built; only a stream that starts while the sales-only
// model is still being built, first of all on the background thread, waits for it. Thread-safe.
class CompanyLanguageModels
{
public:
    // Reads a company's text; called on the background thread, may throw std::exception.
    using TextSource = std::function<QStringList(const QString &companyId)>;

    // Has the sales-only model built on the background thread. Without a text source every
    // company gets the sales-only model. With a model directory, its generic model's common
    // words are read first, and each model brings the dictionary of its words and those.
    explicit CompanyLanguageModels(TextSource texts = {}, QString commonWordsDirectory = {});
    // Waits for the rebuild running.
    ~CompanyLanguageModels();
    CompanyLanguageModels(const CompanyLanguageModels &) = delete;
    CompanyLanguageModels &operator=(const CompanyLanguageModels &) = delete;

    // The newest model of the company (no company: the sales-only model), for a stream that
    // starts; the company's text is read again meanwhile. Throws std::runtime_error when the
    // sales-only model could not be built.
    std::shared_ptr<const DomainLanguageModel> model(const QString &companyId);
    // The model built last for the company, the sales-only one until then; reads nothing.
    // Throws as model() does.
    std::shared_ptr<const DomainLanguageModel> current(const QString &companyId);
    // Has the company's text read again on the background thread, and its model rebuilt when
    // that text has changed; returns at once.
    void refresh(const QString &companyId);
    // Waits until the rebuilds asked for so far have finished.
    void waitForRebuilds();

private:
    struct Built
    {
        QByteArray textHash;
        std::shared_ptr<const DomainLanguageModel> model;
    };

    std::shared_ptr<const DomainLanguageModel> buildSalesOnly(const QString &commonWordsDirectory);
    void rebuild(const QString &companyId);

    TextSource m_texts;
    // Set on the background thread before the sales-only model is built, and read there only.
    std::optional<CommonWords> m_common;
    std::shared_future<std::shared_ptr<const DomainLanguageModel>> m_salesOnly;
    QMutex m_mutex;
    QHash<QString, Built> m_built;
    QSet<QString> m_queued; // companies whose rebuild waits for the thread
    QThreadPool m_rebuilds; // one thread: a build takes a core for a while
};
