#pragma once

#include "speech_recognizer.h"

#include <QMutex>
#include <QString>

#include <memory>
#include <vector>

class DomainLanguageModel;
struct ps_decoder_s;

// Recognition with pocketsphinx: its US-English acoustic model and dictionary, and a language
// model that mixes the generic US-English one with the domain model of sales conversations
// (kDomainWeight of the probability from the domain model). Words of the domain model that
// the dictionary lacks are given guessed pronunciations. Loading a decoder takes a second or
// two, so decoders that streams have finished with are kept (up to kIdleDecoders) for the
// next streams.
class PocketsphinxDecoderPool final : public SpeechRecognizerFactory
{
public:
    static constexpr std::size_t kIdleDecoders = 2;
    static constexpr double kDomainWeight = 0.7;

    // modelDirectory holds the acoustic model "en-us", the language model "en-us.lm.bin" and
    // the dictionary "cmudict-en-us.dict". Nothing of it is loaded yet; the domain model is
    // built from the sales talk that ships with the backend.
    explicit PocketsphinxDecoderPool(QString modelDirectory);
    ~PocketsphinxDecoderPool() override;
    PocketsphinxDecoderPool(const PocketsphinxDecoderPool &) = delete;
    PocketsphinxDecoderPool &operator=(const PocketsphinxDecoderPool &) = delete;

    // The directory of the model that the system's pocketsphinx package installs.
    static QString installedModel();

    std::unique_ptr<SpeechRecognizer> create() override;

    // A decoder for one stream, and its return when the stream is done; both thread-safe.
    ps_decoder_s *acquire();
    void release(ps_decoder_s *decoder);

private:
    ps_decoder_s *load() const;

    void addMissingWords(ps_decoder_s *decoder, const DomainLanguageModel &domain) const;

    QString m_modelDirectory;
    std::shared_ptr<const DomainLanguageModel> m_domain;
    QMutex m_mutex;
    std::vector<ps_decoder_s *> m_idle;
};
