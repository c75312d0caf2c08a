/*
 * Cuts incoming samples into 10 ms frames, classifies each with the voice detector, and drives the
 * recogniser one turn at a time. Outside a turn, frames wait in a 30-frame pre-roll. Three speech
 * frames in a row start a turn, which replays the pre-roll into the recogniser and dates the turn
 * from its first frame. Inside a turn, every frame goes to the recogniser until silence or length
 * ends the turn, with partials reported along the way; word times are shifted from turn time to
 * stream time.
 */
#include "speech/turn_tracker.h"

#include "speech/turn_text.h"

TurnTracker::TurnTracker(SpeechRecognizer &recognizer, Settings settings)
    : m_recognizer(recognizer)
    , m_settings(settings)
{
}

QList<TurnUpdate> TurnTracker::process(const qint16 *samples, qsizetype count)
{
    QList<TurnUpdate> updates;
    m_samplesProcessed += count;
    qsizetype offset = 0;
    if (!m_pending.empty()) {
        // Leftover samples are completed into a frame first. With 90 pending and 100 arriving, 70
        // finish the frame, and the other 30 become the new pending after the loop finds no whole
        // frame.
        const qsizetype taken = std::min<qsizetype>(count, kFrameSamples - qsizetype(m_pending.size()));
        m_pending.insert(m_pending.end(), samples, samples + taken);
        offset = taken;
        if (m_pending.size() < std::size_t(kFrameSamples))
            return updates;
        processFrame(m_pending.data(), updates);
        m_pending.clear();
    }
    for (; offset + kFrameSamples <= count; offset += kFrameSamples)
        processFrame(samples + offset, updates);
    m_pending.insert(m_pending.end(), samples + offset, samples + count);
    return updates;
}

QList<TurnUpdate> TurnTracker::finish()
{
    QList<TurnUpdate> updates;
    if (m_inTurn)
        endTurn(updates);
    return updates;
}

void TurnTracker::processFrame(const qint16 *frame, QList<TurnUpdate> &updates)
{
    const bool speech = m_detector.isSpeech(frame, kFrameSamples);
    ++m_framesProcessed;
    if (!m_inTurn) {
        m_preRoll.emplace_back(frame, frame + kFrameSamples);
        if (m_preRoll.size() > std::size_t(kPreRollFrames))
            m_preRoll.pop_front();
        m_speechRun = speech ? m_speechRun + 1 : 0;
        if (m_speechRun >= kSpeechStartFrames)
            startTurn();
        return;
    }
    m_recognizer.process(frame, kFrameSamples);
    ++m_turnFrames;
    m_silentFrames = speech ? 0 : m_silentFrames + 1;
    const qint64 silenceMs = m_silentFrames * kFrameMs;
    const bool silent = m_silentFrames > 0;
    // With the default 400 ms, 40 silent frames end a turn that has partial words and 128 end one
    // without; a turn stops at 3000 frames, pre-roll included.
    if ((silent && silenceMs >= m_settings.minSilenceWhenConfidentMs && !m_recognizer.partialWords().isEmpty())
        || (silent && silenceMs >= std::max(kMaximumSilenceMs, m_settings.minSilenceWhenConfidentMs))
        || m_turnFrames * kFrameMs >= kMaximumTurnMs) {
        endTurn(updates);
        return;
    }
    // The counter advances only when partials are on, so a partial goes out every 10 frames at
    // most.
    if (m_settings.partials && ++m_framesSincePartial * kFrameMs >= kPartialIntervalMs) {
        m_framesSincePartial = 0;
        reportPartial(updates);
    }
}

void TurnTracker::startTurn()
{
    m_inTurn = true;
    // The pre-roll already holds the current frame. After 100 frames with 30 in the pre-roll, the
    // turn starts at 700 ms.
    m_turnStartMs = (m_framesProcessed - qint64(m_preRoll.size())) * kFrameMs;
    m_turnFrames = qint64(m_preRoll.size());
    m_silentFrames = 0;
    m_framesSincePartial = 0;
    m_turnReported = false;
    m_lastPartial.clear();
    m_recognizer.startUtterance();
    for (const std::vector<qint16> &frame : m_preRoll)
        m_recognizer.process(frame.data(), qsizetype(frame.size()));
    m_preRoll.clear();
}

void TurnTracker::reportPartial(QList<TurnUpdate> &updates)
{
    QList<RecognizedWord> words = m_recognizer.partialWords();
    const QString text = TurnText::plain(words);
    if (text.isEmpty() || text == m_lastPartial)
        return;
    m_lastPartial = text;
    m_turnReported = true;
    updates.append({m_turnOrder, false, inStreamTime(std::move(words)), {}, std::nullopt});
}

// A turn in which nothing was recognised and nothing was reported leaves no trace.
void TurnTracker::endTurn(QList<TurnUpdate> &updates)
{
    m_inTurn = false;
    m_speechRun = 0;
    RecognizedUtterance utterance = m_recognizer.finishUtterance();
    // A turn that reported partials still gets an end update even with no final words; the turn
    // order advances only when an end update is sent.
    if (utterance.words.isEmpty() && !m_turnReported)
        return;
    updates.append({m_turnOrder, true, inStreamTime(std::move(utterance.words)), utterance.formatted,
                    utterance.confidence});
    ++m_turnOrder;
}

QList<RecognizedWord> TurnTracker::inStreamTime(QList<RecognizedWord> words) const
{
    for (RecognizedWord &word : words) {
        word.startMs += m_turnStartMs;
        word.endMs += m_turnStartMs;
    }
    return words;
}
