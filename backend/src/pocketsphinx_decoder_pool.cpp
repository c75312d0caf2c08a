/*
 * Keeps a small stack of loaded pocketsphinx decoders for recognisers, guarded by one mutex.
 * acquire pops an idle decoder, or loads a new one outside the lock when none is idle. release
 * pushes a decoder back, unless kIdleDecoders are already idle, in which case it frees it. The
 * destructor frees only the idle ones; a decoder still handed out is not freed by the pool.
 */
#include "pocketsphinx_decoder_pool.h"

#include "pocketsphinx_recognizer.h"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <QDir>

#include <mutex>
#include <stdexcept>

PocketsphinxDecoderPool::PocketsphinxDecoderPool(QString modelDirectory)
    : m_modelDirectory(std::move(modelDirectory))
{
    // The recogniser's log would flood the backend's request log. It is switched off once for
    // the whole process: a log file set per decoder is process-wide too, and a second decoder
    // loading at the same time would close it under the first.
    static std::once_flag silenced;
    // call_once runs this exactly once even when several pools are built at the same time on
    // different threads.
    std::call_once(silenced, [] { err_set_logfp(nullptr); });
}

PocketsphinxDecoderPool::~PocketsphinxDecoderPool()
{
    for (ps_decoder_t *decoder : m_idle)
        ps_free(decoder);
}

QString PocketsphinxDecoderPool::installedModel()
{
    // The directory is fixed when the backend is built, by a compile-time macro.
    return QStringLiteral(VERBALO_POCKETSPHINX_MODEL_DIR "/en-us");
}

std::unique_ptr<SpeechRecognizer> PocketsphinxDecoderPool::create()
{
    // Each recogniser is given a reference to this pool, so the pool must outlive the recognisers
    // it creates.
    return std::make_unique<PocketsphinxRecognizer>(*this);
}

ps_decoder_t *PocketsphinxDecoderPool::acquire()
{
    {
        const QMutexLocker lock(&m_mutex);
        if (!m_idle.empty()) {
            ps_decoder_t *decoder = m_idle.back();
            m_idle.pop_back();
            return decoder;
        }
    }
    // Loading happens outside the lock so other threads can acquire or release meanwhile; two
    // threads that find the stack empty each load their own decoder.
    return load();
}

void PocketsphinxDecoderPool::release(ps_decoder_t *decoder)
{
    {
        const QMutexLocker lock(&m_mutex);
        if (m_idle.size() < kIdleDecoders) {
            m_idle.push_back(decoder);
            return;
        }
    }
    // A surplus decoder is freed outside the lock, so other threads are not held up while it is
    // torn down.
    ps_free(decoder);
}

ps_decoder_t *PocketsphinxDecoderPool::load() const
{
    const QDir model(m_modelDirectory);
    const QByteArray acousticModel = QFile::encodeName(model.filePath(QStringLiteral("en-us")));
    const QByteArray languageModel = QFile::encodeName(model.filePath(QStringLiteral("en-us.lm.bin")));
    const QByteArray dictionary = QFile::encodeName(model.filePath(QStringLiteral("cmudict-en-us.dict")));
    // The name and value pairs end with nullptr.
    cmd_ln_t *config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acousticModel.constData(), "-lm",
                                   languageModel.constData(), "-dict", dictionary.constData(), nullptr);
    if (config == nullptr)
        throw std::runtime_error("Cannot configure the speech recogniser");
    ps_decoder_t *decoder = ps_init(config);
    // The configuration is released on both paths, whether ps_init succeeded or not.
    cmd_ln_free_r(config);
    // A failure throws instead of returning null, so acquire either yields a usable decoder or
    // throws.
    if (decoder == nullptr)
        throw std::runtime_error(("Cannot load the speech model in " + m_modelDirectory).toStdString());
    return decoder;
}
