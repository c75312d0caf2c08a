#pragma once

#include "speech/speech_recognizer.h"
#include "speech_models/company_language_models.h"

#include <QMutex>
#include <QString>

#include <memory>
#include <vector>

class DomainLanguageModel;
struct ps_decoder_s;

// Recognition with pocketsphinx: its US-English acoustic model and dictionary, and a language
// model that mixes the generic US-English one with the domain model of the stream's company
// (kDomainWeight of the probability from the domain model), and the domain model's dictionary
// (its words pronounced as the model was built: guessed where the US-English dictionary lacks
// them, with British alternates). Loading a decoder takes about a second, so decoders that
// streams have finished with are kept (the newest kIdleDecoders) for the next streams of the
// same model.
class PocketsphinxDecoderPool final : public SpeechRecognizerFactory
{
public:
    static constexpr std::size_t kIdleDecoders = 2;
    static constexpr double kDomainWeight = 0.7;

    // modelDirectory holds the acoustic model "en-us", the language model "en-us.lm.bin" and
    // the dictionary "cmudict-en-us.dict". Nothing of it is loaded yet. Each stream gets the
    // newest model of its company in domains, which outlives the pool.
    PocketsphinxDecoderPool(QString modelDirectory, CompanyLanguageModels &domains);
    ~PocketsphinxDecoderPool() override;
    PocketsphinxDecoderPool(const PocketsphinxDecoderPool &) = delete;
    PocketsphinxDecoderPool &operator=(const PocketsphinxDecoderPool &) = delete;

    // The directory of the model that the system's pocketsphinx package installs.
    static QString installedModel();

    std::unique_ptr<SpeechRecognizer> create(const QString &companyId) override;

    // A decoder of the domain model for one stream, and its return when the stream is done;
    // both thread-safe.
    ps_decoder_s *acquire(const std::shared_ptr<const DomainLanguageModel> &domain);
    void release(const std::shared_ptr<const DomainLanguageModel> &domain, ps_decoder_s *decoder);

private:
    struct IdleDecoder
    {
        std::shared_ptr<const DomainLanguageModel> domain;
        ps_decoder_s *decoder;
    };

    ps_decoder_s *load(const DomainLanguageModel &domain) const;

    QString m_modelDirectory;
    CompanyLanguageModels &m_domains;
    QMutex m_mutex;
    std::vector<IdleDecoder> m_idle; // oldest first
};
