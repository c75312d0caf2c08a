#pragma once

#include "speech_recognizer.h"

#include <QMutex>
#include <QString>

#include <vector>

struct ps_decoder_s;

// Recognition with pocketsphinx and its US-English model. Loading a decoder takes a second or
// two, so decoders that streams have finished with are kept (up to kIdleDecoders) for the
// next streams.
class PocketsphinxDecoderPool final : public SpeechRecognizerFactory
{
public:
    static constexpr std::size_t kIdleDecoders = 2;

    // modelDirectory holds the acoustic model "en-us", the language model "en-us.lm.bin" and
    // the dictionary "cmudict-en-us.dict". Nothing is loaded yet.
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

    QString m_modelDirectory;
    QMutex m_mutex;
    std::vector<ps_decoder_s *> m_idle;
};
