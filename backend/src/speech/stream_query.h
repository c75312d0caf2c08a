#pragma once

#include <QString>

#include <variant>

// The query items that open a speech-to-text stream: exactly these six, once each.
struct StreamQuery
{
    static constexpr int kSampleRate = 16000;
    static constexpr qint64 kMaximumSilence = 10000; // ms

    bool formatTurns = true;
    bool speakerLabels = false;
    qint64 minEndOfTurnSilenceWhenConfident = 400; // ms
    bool extraSessionInformation = false;
    bool disablePartialTranscripts = false;

    // The items of a raw (percent-encoded) query, or the reason it is refused, which names the
    // item at fault.
    static std::variant<StreamQuery, QString> parse(const QString &encodedQuery);
};
