/*
 * Runs one stream's utterances through a decoder that the constructor borrows from the pool and
 * the destructor hands back, ending any open utterance first. startUtterance opens an utterance,
 * closing one that is still open, and restarts the noise floor. process adds the noise floor to
 * each chunk before the decoder hears it. partialWords reads the best path so far; finishUtterance
 * ends the utterance, has pocketsphinx compute posteriors and averages them into the utterance's
 * confidence. m_inUtterance gates every call, so audio outside an utterance is dropped.
 */
#include "speech/pocketsphinx_recognizer.h"

#include "speech/live_cepstral_mean.h"
#include "speech/pocketsphinx_decoder_pool.h"
#include "speech/turn_text.h"

#include <pocketsphinx.h>

namespace {

constexpr qint64 kFrameMs = 10; // the decoder's frame rate is 100 per second

bool isFiller(const char *word)
{
    // Pocketsphinx's markers and fillers, such as "<s>", "</s>", "<sil>" and "[NOISE]", begin with
    // one of these brackets.
    return word[0] == '<' || word[0] == '[';
}

// "read(2)" is the second pronunciation of "read".
QString withoutVariant(const char *word)
{
    QString text = QString::fromUtf8(word);
    const qsizetype parenthesis = text.indexOf(QLatin1Char('('));
    // Only a parenthesis after the first character counts: "read(2)" gives "read", and a word with
    // no parenthesis (indexOf gives -1) comes back whole.
    return parenthesis > 0 ? text.left(parenthesis) : text;
}

} // namespace

PocketsphinxRecognizer::PocketsphinxRecognizer(PocketsphinxDecoderPool &pool,
                                               std::shared_ptr<const DomainLanguageModel> domain)
    : m_pool(pool)
    , m_domain(std::move(domain))
    , m_decoder(pool.acquire(m_domain))
{
}

PocketsphinxRecognizer::~PocketsphinxRecognizer()
{
    // The decoder goes back to the pool with no utterance open, so the next stream that borrows it
    // can start one.
    if (m_inUtterance)
        ps_end_utt(m_decoder);
    m_pool.release(m_domain, m_decoder);
}

void PocketsphinxRecognizer::startUtterance()
{
    if (m_inUtterance)
        ps_end_utt(m_decoder);
    ps_start_utt(m_decoder);
    m_noise.restart();
    m_inUtterance = true;
}

void PocketsphinxRecognizer::process(const qint16 *samples, qsizetype count)
{
    if (!m_inUtterance || count <= 0)
        return;
    const std::vector<qint16> &heard = m_noise.added(samples, count);
    // The first FALSE lets the search run on these frames now; the second says more audio of this
    // utterance may follow.
    ps_process_raw(m_decoder, heard.data(), heard.size(), FALSE, FALSE);
    LiveCepstralMean::follow(m_decoder);
}

QList<RecognizedWord> PocketsphinxRecognizer::partialWords()
{
    return m_inUtterance ? words(false) : QList<RecognizedWord>();
}

RecognizedUtterance PocketsphinxRecognizer::finishUtterance()
{
    RecognizedUtterance utterance;
    if (!m_inUtterance)
        return utterance;
    ps_end_utt(m_decoder);
    m_inUtterance = false;
    ps_get_prob(m_decoder); // computes the word posteriors
    utterance.words = words(true);
    // Words without a posterior count as 0; with no words the confidence stays empty rather than
    // dividing by zero. Posteriors 0.9 and 0.5 give 0.7.
    double sum = 0.0;
    for (const RecognizedWord &word : std::as_const(utterance.words))
        sum += word.confidence.value_or(0.0);
    if (!utterance.words.isEmpty())
        utterance.confidence = sum / double(utterance.words.size());
    utterance.formatted = TurnText::sentence(utterance.words);
    return utterance;
}

// The words of the best path so far. Segment frames count from an offset that the decoder
// keeps across utterances; the utterance's first segment (its start marker, on the turn's first
// frame: the decoder hears every frame) gives it.
QList<RecognizedWord> PocketsphinxRecognizer::words(bool withConfidence) const
{
    QList<RecognizedWord> result;
    logmath_t *logmath = ps_get_logmath(m_decoder);
    bool first = true;
    int origin = 0;
    for (ps_seg_t *segment = ps_seg_iter(m_decoder); segment != nullptr; segment = ps_seg_next(segment)) {
        int startFrame = 0;
        int endFrame = 0;
        ps_seg_frames(segment, &startFrame, &endFrame);
        // The first segment fixes the origin even when it is a filler, which is why this comes
        // before the filler check.
        if (first) {
            origin = startFrame;
            first = false;
        }
        const char *word = ps_seg_word(segment);
        if (isFiller(word))
            continue;
        // The end frame is taken as the segment's last frame, so one is added to reach its end:
        // origin 30, frames 37 to 52 give 70 ms to 230 ms.
        RecognizedWord recognized{withoutVariant(word), (startFrame - origin) * kFrameMs,
                                  (endFrame + 1 - origin) * kFrameMs, std::nullopt};
        if (withConfidence) {
            int32 acoustic = 0;
            int32 language = 0;
            int32 backoff = 0;
            // ps_seg_prob returns the log posterior in the decoder's logmath base, and logmath_exp
            // turns it into a probability; the acoustic, language and backoff scores it also
            // returns are not used.
            recognized.confidence = logmath_exp(logmath, ps_seg_prob(segment, &acoustic, &language, &backoff));
        }
        result.append(recognized);
    }
    return result;
}
