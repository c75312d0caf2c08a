/*
 * Maps an index to a seven-letter word and strings such words into ten-word sentences, repeating
 * random ones until a length is reached.
 */
#include "support/made_up_text.h"

namespace MadeUpText {

QString word(quint64 index)
{
    constexpr quint64 kSpace = 26ULL * 26 * 26 * 26 * 26 * 26 * 26;
    quint64 value = (index * 2'654'435'761ULL + 12'345) % kSpace; // distinct for indexes below kSpace
    QString spelling(7, QLatin1Char('a'));
    for (QChar &letter : spelling) {
        // The value's base-26 digits, lowest first, become the letters: index 0 gives 12345 = 21 +
        // 26·(6 + 26·18), so "vgsaaaa".
        letter = QLatin1Char(char('a' + value % 26));
        value /= 26;
    }
    return spelling;
}

QString sentences(quint64 first, quint64 count, qsizetype characters, QRandomGenerator &random)
{
    QString text;
    qsizetype words = 0;
    const auto append = [&](quint64 index) {
        text += word(index);
        text += ++words % 10 == 0 ? QStringLiteral(". ") : QStringLiteral(" ");
    };
    for (quint64 index = first; index < first + count; ++index)
        append(index);
    // Each word adds eight characters, or nine when it ends a sentence, so the text can overshoot
    // the length asked for.
    while (text.size() < characters)
        append(first + random.bounded(count));
    return text;
}

} // namespace MadeUpText
