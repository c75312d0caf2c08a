#include "speech/pocketsphinx_decoder_pool.h"

#include "speech/pocketsphinx_recognizer.h"
#include "speech_models/domain_language_model.h"
#include "speech_models/recognizer_log.h"

#include <pocketsphinx.h>

#include <QDir>

#include <algorithm>
#include <stdexcept>

PocketsphinxDecoderPool::PocketsphinxDecoderPool(QString modelDirectory, CompanyLanguageModels &domains)
    : m_modelDirectory(std::move(modelDirectory))
    , m_domains(domains)
{
    RecognizerLog::silence();
}

PocketsphinxDecoderPool::~PocketsphinxDecoderPool()
{
    for (const IdleDecoder &idle : m_idle)
        ps_free(idle.decoder);
}

QString PocketsphinxDecoderPool::installedModel()
{
    return QStringLiteral(VERBALO_POCKETSPHINX_MODEL_DIR "/en-us");
}

std::unique_ptr<SpeechRecognizer> PocketsphinxDecoderPool::create(const QString &companyId)
{
    return std::make_unique<PocketsphinxRecognizer>(*this, m_domains.model(companyId));
}

ps_decoder_t *PocketsphinxDecoderPool::acquire(const std::shared_ptr<const DomainLanguageModel> &domain)
{
    {
        const QMutexLocker lock(&m_mutex);
        const auto idle = std::find_if(m_idle.rbegin(), m_idle.rend(),
                                       [&domain](const IdleDecoder &entry) { return entry.domain == domain; });
        if (idle != m_idle.rend()) {
            ps_decoder_t *decoder = idle->decoder;
            m_idle.erase(std::next(idle).base());
            return decoder;
        }
    }
    return load(*domain);
}

void PocketsphinxDecoderPool::release(const std::shared_ptr<const DomainLanguageModel> &domain, ps_decoder_t *decoder)
{
    ps_decoder_t *evicted = nullptr;
    {
        const QMutexLocker lock(&m_mutex);
        m_idle.push_back({domain, decoder});
        if (m_idle.size() > kIdleDecoders) {
            evicted = m_idle.front().decoder;
            m_idle.erase(m_idle.begin());
        }
    }
    if (evicted != nullptr)
        ps_free(evicted);
}

ps_decoder_t *PocketsphinxDecoderPool::load(const DomainLanguageModel &domain) const
{
    const QDir model(m_modelDirectory);
    const QByteArray acousticModel = QFile::encodeName(model.filePath(QStringLiteral("en-us")));
    const QByteArray genericModel = QFile::encodeName(model.filePath(QStringLiteral("en-us.lm.bin")));
    const QByteArray dictionary =
        QFile::encodeName(domain.dictionaryPath().isEmpty() ? model.filePath(QStringLiteral("cmudict-en-us.dict"))
                                                            : domain.dictionaryPath());
    const QByteArray domainModel = QFile::encodeName(domain.arpaPath());
    // Spectral noise subtraction is off: it takes the quiet between synthesised words for noise
    // and cuts into the speech itself. Silence removal is off too: the turn tracker has already
    // chosen the audio, and a decoder that hears every frame of a turn times its words where they
    // are in the turn (it dropped the quiet start of a turn and counted from the first frame it
    // kept, so its words came out early by what it dropped). Each frame is scored with the 16
    // closest Gaussians of the acoustic model rather than 4: voices far from its training speakers
    // (synthesised ones, accents) are recognised much better for a little more processor time. At
    // most 6000 HMMs are searched a frame rather than 30000: with the British alternates of the
    // domain words many more stay within the beams, and the pruning to the best of them decodes
    // about twice as fast and recognises British voices better, US ones about as well.
    cmd_ln_t *config =
        cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acousticModel.constData(), "-dict", dictionary.constData(),
                    "-remove_noise", "no", "-remove_silence", "no", "-topn", "16", "-maxhmmpf", "6000", nullptr);
    if (config == nullptr)
        throw std::runtime_error("Cannot configure the speech recogniser");
    ps_decoder_t *decoder = ps_init(config);
    if (decoder == nullptr) {
        cmd_ln_free_r(config);
        throw std::runtime_error(("Cannot load the speech model in " + m_modelDirectory).toStdString());
    }
    logmath_t *logmath = ps_get_logmath(decoder);
    ngram_model_t *models[] = {ngram_model_read(config, genericModel.constData(), NGRAM_AUTO, logmath),
                               ngram_model_read(config, domainModel.constData(), NGRAM_ARPA, logmath)};
    ngram_model_t *mixed = nullptr;
    if (models[0] != nullptr && models[1] != nullptr) {
        const char *names[] = {"generic", "sales"};
        const float32 weights[] = {float32(1.0 - kDomainWeight), float32(kDomainWeight)};
        mixed = ngram_model_set_init(config, models, const_cast<char **>(names), weights, 2);
    }
    cmd_ln_free_r(config);
    // The mixed model holds references of its own to its parts (and the decoder's search one to
    // it): these are released whatever happens, or each decoder loaded would leave its parts,
    // the generic model's 27 MB among them, behind when it is freed.
    for (ngram_model_t *part : models)
        ngram_model_free(part);
    const bool searching =
        mixed != nullptr && ps_set_lm(decoder, "sales", mixed) >= 0 && ps_set_search(decoder, "sales") >= 0;
    ngram_model_free(mixed);
    if (!searching) {
        ps_free(decoder);
        throw std::runtime_error(("Cannot load the language models in " + m_modelDirectory).toStdString());
    }
    return decoder;
}
