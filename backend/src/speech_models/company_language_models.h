#pragma once

#include "speech_models/common_words.h"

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
#include <stop_token>
#include <vector>

class DomainLanguageModel;

// The domain language model of each company whose users stream: the sales talk together with
// the company's own text (knowledge, meeting notes). The company's text is read again on a
// background thread, and its model rebuilt when that text has changed, whenever its knowledge or
// notes are written (refresh()) and whenever one of its streams starts (model()). Both answer at
// once: a stream gets what has been built, the sales-only model until the company's own is
// ready, and never waits for a model to be built; only a stream that starts while the sales-only
// model is still being built, first of all in the background, waits for it. Companies' models
// are built side by side, kBuildThreads at a time, one build of each company at a time: a
// company asked for again while its model builds has it built again after, behind the others
// waiting. Models are kept while a stream holds them, and of the others only those of the
// kIdleModelsKept companies whose streams or writes came last: a company that no longer streams
// (gone, or one of many that came and went) has its model freed, folder and all, and built again
// with its next stream. Thread-safe.
class CompanyLanguageModels
{
public:
    // Reads a company's text; called on the background thread, may throw std::exception.
    using TextSource = std::function<QStringList(const QString &companyId)>;

    static constexpr int kBuildThreads = 4;
    static constexpr int kIdleModelsKept = 8;

    // Has the sales-only model built in the background. Without a text source every
    // company gets the sales-only model. With a model directory, its generic model's common
    // words are read first, and each model brings the dictionary of its words and those.
    explicit CompanyLanguageModels(TextSource texts = {}, QString commonWordsDirectory = {});
    // Stops the builds running at once and waits for them.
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
    struct Company
    {
        QByteArray textHash; // of the text the model was built from
        std::shared_ptr<const DomainLanguageModel> model;
        bool building = false; // a rebuild is queued or running
        bool again = false;    // and another was asked for since it read the text
        quint64 lastAsked = 0; // when a stream or a write last asked for the model
    };

    std::shared_ptr<const DomainLanguageModel> buildSalesOnly(const QString &commonWordsDirectory);
    void rebuild(const QString &companyId);
    // Forgets the companies asked for longest ago beyond kIdleModelsKept whose model no stream
    // holds and that are not being built; called with m_mutex held. Returns their models, for the
    // caller to free (removing their folders) once it has let the mutex go.
    std::vector<std::shared_ptr<const DomainLanguageModel>> forgetIdleBeyondKept();

    TextSource m_texts;
    // Set in the background before the sales-only model is built, and read by the builds after.
    std::optional<CommonWords> m_common;
    std::shared_future<std::shared_ptr<const DomainLanguageModel>> m_salesOnly;
    std::stop_source m_stop; // requested when the models are destroyed
    QMutex m_mutex;
    QHash<QString, Company> m_companies;
    quint64 m_asked = 0; // counts the asks, ordering the companies' lastAsked
    QThreadPool m_rebuilds;
};
