#pragma once

#include "speech/speech_recognizer.h"
#include "speech/voice_activity_detector.h"

#include <QList>

#include <deque>
#include <vector>

// One message's worth of a turn: its words so far (partial) or its end.
struct TurnUpdate
{
    qint64 turnOrder = 0;
    bool endOfTurn = false;
    QList<RecognizedWord> words; // times in ms from the start of the stream
    QString formatted;           // at the end of a turn: the words as a sentence
    std::optional<double> confidence; // at the end of a turn
};

// Cuts a stream of 16 kHz audio into turns and has each recognised. A turn starts when
// kSpeechStartFrames frames in a row are speech (the kPreRollFrames before them are heard
// too); it ends after the requested silence once the recogniser has words for it, after
// kMaximumSilenceMs of silence otherwise, or when it has lasted kMaximumTurnMs. While a turn
// goes on, its words are reported every kPartialIntervalMs when they have changed.
class TurnTracker
{
public:
    static constexpr int kSampleRate = 16000;
    static constexpr int kFrameSamples = kSampleRate / 100; // 10 ms
    static constexpr int kFrameMs = 10;
    static constexpr int kSpeechStartFrames = 3;
    static constexpr int kPreRollFrames = 30;
    static constexpr qint64 kMaximumSilenceMs = 1280;
    static constexpr qint64 kMaximumTurnMs = 30000;
    static constexpr qint64 kPartialIntervalMs = 100;

    struct Settings
    {
        qint64 minSilenceWhenConfidentMs = 400;
        bool partials = true;
    };

    TurnTracker(SpeechRecognizer &recognizer, Settings settings);

    // Takes the next samples of the stream; returns the updates they bring, in order.
    QList<TurnUpdate> process(const qint16 *samples, qsizetype count);
    // Ends the open turn, if any, as it stands.
    QList<TurnUpdate> finish();

    qint64 samplesProcessed() const { return m_samplesProcessed; }

private:
    void processFrame(const qint16 *frame, QList<TurnUpdate> &updates);
    void startTurn();
    void reportPartial(QList<TurnUpdate> &updates);
    void endTurn(QList<TurnUpdate> &updates);
    QList<RecognizedWord> inStreamTime(QList<RecognizedWord> words) const;

    SpeechRecognizer &m_recognizer;
    Settings m_settings;
    VoiceActivityDetector m_detector;
    std::vector<qint16> m_pending;             // samples short of a whole frame
    std::deque<std::vector<qint16>> m_preRoll; // the latest frames outside a turn
    qint64 m_samplesProcessed = 0;
    qint64 m_framesProcessed = 0;
    int m_speechRun = 0;
    bool m_inTurn = false;
    qint64 m_turnStartMs = 0;
    qint64 m_turnFrames = 0;
    qint64 m_silentFrames = 0;
    qint64 m_framesSincePartial = 0;
    qint64 m_turnOrder = 0;
    bool m_turnReported = false;
    QString m_lastPartial;
};
