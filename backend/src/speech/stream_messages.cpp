/*
 * Builds the service's text frames as compact JSON objects: Begin with the session and expiry,
 * Turn from a TurnUpdate with its words, and Termination with the audio duration.
 */
#include "speech/stream_messages.h"

#include "speech/turn_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString compact(const QJsonObject &object)
{
    // Compact leaves out all whitespace between keys and values.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

QString StreamMessages::begin(const QString &sessionId, qint64 expiresAtMs)
{
    return compact({{QStringLiteral("type"), QStringLiteral("Begin")},
                    {QStringLiteral("session_id"), sessionId},
                    {QStringLiteral("expires_at"), expiresAtMs}});
}

QString StreamMessages::turn(const TurnUpdate &update, bool formatted)
{
    QJsonArray words;
    for (const RecognizedWord &word : update.words) {
        QJsonObject object{{QStringLiteral("text"), word.text},
                           {QStringLiteral("start"), word.startMs},
                           {QStringLiteral("end"), word.endMs},
                           {QStringLiteral("word_is_final"), update.endOfTurn}};
        // A word without a known confidence gets no "confidence" key at all rather than null.
        if (word.confidence)
            object.insert(QStringLiteral("confidence"), *word.confidence);
        words.append(object);
    }
    QJsonObject message{{QStringLiteral("type"), QStringLiteral("Turn")},
                        {QStringLiteral("turn_order"), update.turnOrder},
                        {QStringLiteral("turn_is_formatted"), formatted},
                        {QStringLiteral("end_of_turn"), update.endOfTurn},
                        {QStringLiteral("transcript"), formatted ? update.formatted : TurnText::plain(update.words)},
                        {QStringLiteral("words"), words}};
    if (update.confidence)
        message.insert(QStringLiteral("confidence"), *update.confidence);
    return compact(message);
}

QString StreamMessages::termination(double audioDurationSeconds)
{
    return compact({{QStringLiteral("type"), QStringLiteral("Termination")},
                    {QStringLiteral("audio_duration_seconds"), audioDurationSeconds}});
}
