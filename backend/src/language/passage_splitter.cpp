/*
 * Cuts extracted documents into passages and splits text into sentences. split joins each
 * section's paragraphs line by line into passages that never cross a section boundary. Beforehand,
 * pieces cuts an over-long paragraph at its sentences and, where a single sentence is still too
 * long, at its words.
 */
#include "language/passage_splitter.h"

#include <QRegularExpression>

namespace {

// Cuts text that is longer than the target into pieces, between sentences where possible.
QStringList pieces(const QString &paragraph)
{
    if (paragraph.size() <= PassageSplitter::kTargetLength)
        return {paragraph};
    QStringList result;
    QString current;
    const auto add = [&](const QString &unit, const QString &separator) {
        // Flushes only a non-empty piece, and only when the next unit would push it past the
        // target. A unit that fits on its own therefore always starts a new piece, and no piece
        // comes out empty.
        if (!current.isEmpty() && current.size() + separator.size() + unit.size() > PassageSplitter::kTargetLength) {
            result.append(current);
            current.clear();
        }
        current += current.isEmpty() ? unit : separator + unit;
    };
    for (const QString &sentence : PassageSplitter::sentences(paragraph)) {
        if (sentence.size() <= PassageSplitter::kTargetLength) {
            add(sentence, QStringLiteral(" "));
            continue;
        }
        for (const QString &word : sentence.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            add(word.left(PassageSplitter::kTargetLength), QStringLiteral(" "));
    }
    if (!current.isEmpty())
        result.append(current);
    return result;
}

} // namespace

QList<PassageSplitter::Passage> PassageSplitter::split(const ExtractedDocument &document)
{
    QList<Passage> passages;
    for (const ExtractedDocument::Section &section : document.sections()) {
        QString current;
        for (const QString &paragraph : section.paragraphs) {
            for (const QString &piece : pieces(paragraph)) {
                // Paragraphs are joined with "\n", and the 1 counts that separator. A
                // 400-character passage plus a 350-character piece gives 751 > 700, so the passage
                // is closed and the piece starts the next one.
                if (!current.isEmpty() && current.size() + 1 + piece.size() > kTargetLength) {
                    passages.append({section.heading, current});
                    current.clear();
                }
                current += current.isEmpty() ? piece : QLatin1Char('\n') + piece;
            }
        }
        if (!current.isEmpty())
            passages.append({section.heading, current});
    }
    return passages;
}

QStringList PassageSplitter::sentences(const QString &text)
{
    // Splits at blanks after ".", "!", "?" or "…" and at any run of line breaks. "2.5" stays whole
    // because no blank follows its full stop.
    static const QRegularExpression kBoundary(QStringLiteral("(?<=[.!?…])\\s+|\\n+"));
    QStringList result;
    for (const QString &sentence : text.split(kBoundary, Qt::SkipEmptyParts)) {
        const QString trimmed = sentence.trimmed();
        if (!trimmed.isEmpty())
            result.append(trimmed);
    }
    return result;
}
