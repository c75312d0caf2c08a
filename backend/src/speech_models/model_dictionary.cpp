/*
 * Assembles the dictionary text by copying the given entries, then appending a guessed line for
 * each vocabulary word they lack, then the British variants. A hash of each base word's
 * pronunciations, in entry order, links the three steps. It feeds the guesser, tells which words
 * need guessing, and numbers every variant after the word's existing lines.
 */
#include "speech_models/model_dictionary.h"

#include "speech_models/british_pronunciation.h"
#include "speech_models/pronunciation_guesser.h"

#include <QHash>

namespace {

// An entry's word without its pronunciation number: "read(2)" is "read".
QString baseWord(const QByteArray &entryWord)
{
    const qsizetype parenthesis = entryWord.indexOf('(');
    // A word starting with "(" is kept whole.
    return QString::fromUtf8(parenthesis > 0 ? entryWord.left(parenthesis) : entryWord);
}

QByteArray line(const QString &word, qsizetype number, const QString &phones)
{
    // The first pronunciation has no number; a third is written as "word(3)".
    const QByteArray spelling = number > 1 ? QStringLiteral("%1(%2)").arg(word).arg(number).toUtf8() : word.toUtf8();
    return spelling + ' ' + phones.toLatin1() + '\n';
}

} // namespace

QByteArray ModelDictionary::of(const QByteArray &entries, const QStringList &vocabulary, const QSet<QString> &acronyms)
{
    // Every word's pronunciations, in the order of the entries.
    QHash<QString, QStringList> pronunciations;
    for (const QByteArray &entry : entries.split('\n')) {
        const qsizetype blank = entry.indexOf(' ');
        // Lines without a blank, such as the empty piece after the final newline, are skipped.
        if (blank > 0)
            pronunciations[baseWord(entry.left(blank))].append(QString::fromLatin1(entry.mid(blank + 1).trimmed()));
    }
    QByteArray dictionary = entries;
    // Without it the first appended line would join the last entry.
    if (!dictionary.isEmpty() && !dictionary.endsWith('\n'))
        dictionary += '\n';

    // A guess may build on a word guessed before it, as a compound of two.
    const PronunciationGuesser guesser([&pronunciations](const QString &word) {
        const auto found = pronunciations.constFind(word);
        // A guess sees only a word's first pronunciation, and an empty string when the word has
        // none.
        return found == pronunciations.cend() || found->isEmpty() ? QString() : found->constFirst();
    });
    for (const QString &word : vocabulary) {
        if (pronunciations.contains(word))
            continue;
        const QString phones = guesser.guess(word, acronyms.contains(word));
        // A word left unguessed has no lines at all, and so no British variant below.
        if (phones.isEmpty())
            continue;
        pronunciations.insert(word, {phones});
        dictionary += line(word, 1, phones);
    }

    for (const QString &word : vocabulary) {
        QStringList &known = pronunciations[word];
        // Fixed before the loop, so that variants appended to known are not themselves given
        // variants.
        const qsizetype us = known.size();
        for (qsizetype i = 0; i < us; ++i) {
            const QString british = BritishPronunciation::variant(word, known.at(i));
            if (british.isEmpty() || known.contains(british))
                continue;
            known.append(british);
            // The number follows the lines already there: "read" with "read" and "read(2)" gets
            // "read(3)".
            dictionary += line(word, known.size(), british);
        }
    }
    return dictionary;
}
