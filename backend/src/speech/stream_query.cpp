/*
 * Parses the query of a stream's URL into a StreamQuery or the text of its first error. Items are
 * split on "&" and their names percent-decoded; each name must be one of six known ones, given
 * once, and all six must be present. Then the sample rate must be 16000, the silence a bounded
 * whole number, and the four flags "true" or "false".
 */
#include "speech/stream_query.h"

#include "wire/bounded_text.h"

#include <QHash>
#include <QUrl>

#include <array>

namespace {

// A close reason has room for 123 bytes.
constexpr qsizetype kEchoedNameLength = 40;

const QString kSampleRateItem = QStringLiteral("sample_rate");
const QString kFormatTurns = QStringLiteral("format_turns");
const QString kSpeakerLabels = QStringLiteral("speaker_labels");
const QString kMinSilence = QStringLiteral("min_end_of_turn_silence_when_confident");
const QString kExtraInformation = QStringLiteral("enable_extra_session_information");
const QString kDisablePartials = QStringLiteral("disable_partial_transcripts");

std::optional<bool> boolean(const QString &text)
{
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

// A whole decimal number of plain digits within [minimum, maximum].
std::optional<qint64> number(const QString &text, qint64 minimum, qint64 maximum)
{
    // Nine ASCII digits at most keep the value within qint64 and refuse signs, spaces and other
    // scripts' digits, so "+5" and "1e3" are both refused.
    if (text.isEmpty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
        return std::nullopt;
    const qint64 value = text.toLongLong();
    if (value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

} // namespace

std::variant<StreamQuery, QString> StreamQuery::parse(const QString &encodedQuery)
{
    static const std::array kRequired{kSampleRateItem, kFormatTurns, kSpeakerLabels, kMinSilence, kExtraInformation,
                                      kDisablePartials};
    QHash<QString, QString> values;
    for (const QString &item : encodedQuery.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        // An item without "=" has equals of -1, and left(-1) gives the whole item as its name; its
        // value is then empty, which every check below refuses.
        const QString name = QUrl::fromPercentEncoding(item.left(equals).toUtf8());
        if (std::find(kRequired.begin(), kRequired.end(), name) == kRequired.end())
            return QStringLiteral("Unknown query item: ") + BoundedText::cut(name, kEchoedNameLength);
        if (values.contains(name))
            return QStringLiteral("Repeated query item: ") + name;
        values.insert(name, equals < 0 ? QString() : QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8()));
    }
    for (const QString &name : kRequired) {
        if (!values.contains(name))
            return QStringLiteral("Missing query item: ") + name;
    }
    const auto invalid = [](const QString &name) { return QStringLiteral("Invalid query item: ") + name; };

    StreamQuery query;
    // A minimum and maximum both of kSampleRate accept that one value; a bad number gives an empty
    // optional, which compares unequal.
    if (number(values.value(kSampleRateItem), kSampleRate, kSampleRate) != kSampleRate)
        return QStringLiteral("Invalid query item: sample_rate (only 16000 is served)");
    const auto silence = number(values.value(kMinSilence), 0, kMaximumSilence);
    if (!silence)
        return invalid(kMinSilence);
    query.minEndOfTurnSilenceWhenConfident = *silence;
    // The pointers aim at the fields of query, so the loop below fills them in; the first flag
    // that is not "true" or "false" ends parsing with its name.
    const std::array<std::pair<const QString &, bool *>, 4> flags{{
        {kFormatTurns, &query.formatTurns},
        {kSpeakerLabels, &query.speakerLabels},
        {kExtraInformation, &query.extraSessionInformation},
        {kDisablePartials, &query.disablePartialTranscripts},
    }};
    for (const auto &[name, field] : flags) {
        const auto value = boolean(values.value(name));
        if (!value)
            return invalid(name);
        *field = *value;
    }
    return query;
}
