/*
 * Splits a transcript into sentences, each tagged with its line, trimmed speaker and side, and
 * counts content terms across the whole transcript. The constructor does all the work once, and
 * the accessors only read the lists it built. m_firstSentenceOfLine holds the index of each line's
 * first sentence plus one trailing end entry; sentencesOfLine slices between neighbouring entries.
 */
#include "language/transcript_text.h"

#include "language/text_terms.h"
#include "wire/wire_format.h"

#include <QJsonObject>

#include <QRegularExpression>

namespace {

// Trimmed and case-folded, so " SARAH " and "sarah" give the same key.
QString speakerKey(const QString &speaker)
{
    return speaker.trimmed().toCaseFolded();
}

// A full stop, "!", "?" or the ellipsis character anywhere in the text counts; a line with none is
// taken as raw speech.
bool hasSentencePunctuation(const QString &text)
{
    static const QRegularExpression kPunctuation(QStringLiteral("[.!?\\x{2026}]"));
    return kPunctuation.match(text).hasMatch();
}

} // namespace

// Items are not validated: a non-object item gives empty strings, and an absent or unparseable
// timestamp becomes 0.
QList<TranscriptLine> TranscriptLine::listFromJson(const QJsonArray &items)
{
    QList<TranscriptLine> lines;
    for (const QJsonValue &value : items) {
        const QJsonObject item = value.toObject();
        lines.append({item.value(QStringLiteral("speaker")).toString(), item.value(QStringLiteral("text")).toString(),
                      WireFormat::parseTimestamp(item.value(QStringLiteral("timestamp")).toString()).value_or(0)});
    }
    return lines;
}

TranscriptText::TranscriptText(QList<TranscriptLine> lines, const QStringList &ourSpeakers)
    : m_lines(std::move(lines))
{
    // Blank names are skipped, so lines with an empty speaker are not counted as ours.
    QSet<QString> ours{speakerKey(QStringLiteral("You"))};
    for (const QString &speaker : ourSpeakers) {
        if (!speaker.trimmed().isEmpty())
            ours.insert(speakerKey(speaker));
    }
    for (int index = 0; index < m_lines.size(); ++index) {
        const TranscriptLine &line = m_lines.at(index);
        const bool isOurs = ours.contains(speakerKey(line.speaker));
        m_lineIsOurs.append(isOurs);
        // Recorded before the line's sentences are appended, so it is the index of the line's
        // first sentence. A line with no sentences gets the same value as the next line.
        m_firstSentenceOfLine.append(int(m_sentences.size()));
        // Computed once per line, so every sentence of a line shares the flag.
        const bool unpunctuated = !hasSentencePunctuation(line.text);
        for (const QString &text : TextTerms::sentences(line.text)) {
            Sentence sentence{index,          line.speaker.trimmed(),         isOurs, text, TextTerms::words(text),
                              TextTerms::contentTerms(text), unpunctuated};
            for (const QString &term : sentence.terms)
                m_maxTermFrequency = qMax(m_maxTermFrequency, ++m_termFrequency[term]);
            m_sentences.append(std::move(sentence));
        }
    }
    // The end entry gives the last line an upper bound in sentencesOfLine.
    m_firstSentenceOfLine.append(int(m_sentences.size()));
}

// Returns the half-open range from entry line to entry line + 1; line must lie between 0 and
// lines().size() - 1.
QList<int> TranscriptText::sentencesOfLine(int line) const
{
    QList<int> indexes;
    for (int index = m_firstSentenceOfLine.at(line); index < m_firstSentenceOfLine.at(line + 1); ++index)
        indexes.append(index);
    return indexes;
}

// Names are trimmed, blanks are dropped, and repeats are removed by exact, case-sensitive
// comparison.
QStringList TranscriptText::customerSpeakers() const
{
    QStringList speakers;
    for (int index = 0; index < m_lines.size(); ++index) {
        const QString speaker = m_lines.at(index).speaker.trimmed();
        if (!m_lineIsOurs.at(index) && !speaker.isEmpty() && !speakers.contains(speaker))
            speakers.append(speaker);
    }
    return speakers;
}

// Sums the word lists of the sentences on the given side.
qint64 TranscriptText::wordCount(bool ours) const
{
    qint64 count = 0;
    for (const Sentence &sentence : m_sentences) {
        if (sentence.ours == ours)
            count += sentence.words.size();
    }
    return count;
}
