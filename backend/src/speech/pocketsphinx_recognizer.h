#pragma once

#include "speech/noise_floor.h"
#include "speech/speech_recognizer.h"

#include <memory>

class DomainLanguageModel;
class PocketsphinxDecoderPool;
struct ps_decoder_s;

// Recognition of one stream's utterances with a decoder borrowed from the pool. Words come
// without fillers (silence, noise) and without pronunciation variants; their confidence is
// the posterior probability that pocketsphinx computes at the end of an utterance. The audio
// is heard over a noise floor that starts over with each utterance, with a cepstral mean that
// follows the audio as it is heard.
class PocketsphinxRecognizer final : public SpeechRecognizer
{
public:
    PocketsphinxRecognizer(PocketsphinxDecoderPool &pool, std::shared_ptr<const DomainLanguageModel> domain);
    ~PocketsphinxRecognizer() override;
    PocketsphinxRecognizer(const PocketsphinxRecognizer &) = delete;
    PocketsphinxRecognizer &operator=(const PocketsphinxRecognizer &) = delete;

    void startUtterance() override;
    void process(const qint16 *samples, qsizetype count) override;
    QList<RecognizedWord> partialWords() override;
    RecognizedUtterance finishUtterance() override;

private:
    QList<RecognizedWord> words(bool withConfidence) const;

    PocketsphinxDecoderPool &m_pool;
    std::shared_ptr<const DomainLanguageModel> m_domain;
    ps_decoder_s *m_decoder;
    NoiseFloor m_noise;
    bool m_inUtterance = false;
};
